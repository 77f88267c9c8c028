// A slow disk for the benchmark, loaded with LD_PRELOAD: every fsync waits
// QXR_FSYNC_VERZUG_MS milliseconds before it does its work, as on a slow
// USB stick or network share.
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const Fsync echt = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (const char* ms = std::getenv("QXR_FSYNC_VERZUG_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    return echt ? echt(fd) : -1;
}
