#include "platform/DeviceAccess.h"

#include "platform/Datei.h"

#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qxr {

namespace {

constexpr mode_t kGruppeLiestUndSchreibt = S_IRGRP | S_IWGRP;

// Names from the system may hold any byte; the core's texts are
// Windows-1252, so only printable ASCII passes.
std::string lesbar(std::string s)
{
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '?';
    return s;
}

bool istZahl(const char* s)
{
    if (*s == '\0')
        return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

// Whether st is the same device as ziel: a character device by its number,
// anything else (a file in a test) by its inode.
bool gleichesGeraet(const struct stat& st, const struct stat& ziel)
{
    if (S_ISCHR(ziel.st_mode))
        return S_ISCHR(st.st_mode) && st.st_rdev == ziel.st_rdev;
    return st.st_dev == ziel.st_dev && st.st_ino == ziel.st_ino;
}

bool haeltGeraet(const std::string& fdOrdner, const struct stat& ziel)
{
    DIR* d = ::opendir(fdOrdner.c_str());
    if (d == nullptr)
        return false; // another user's process, or gone meanwhile
    bool gefunden = false;
    while (const dirent* e = ::readdir(d)) {
        if (!istZahl(e->d_name))
            continue;
        struct stat st {};
        if (::stat((fdOrdner + "/" + e->d_name).c_str(), &st) == 0 && gleichesGeraet(st, ziel)) {
            gefunden = true;
            break;
        }
    }
    ::closedir(d);
    return gefunden;
}

std::string programmName(const std::string& proc, const std::string& pid)
{
    std::ifstream f(proc + "/" + pid + "/comm");
    std::string name;
    std::getline(f, name);
    // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) about
    // assigning a literal here and about a chain of + on a temporary.
    if (name.empty())
        name.push_back('?');
    std::string text = lesbar(std::move(name));
    text.append(" (PID ").append(pid).append(")");
    return text;
}

} // namespace

std::string deviceGroup(const std::string& device)
{
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || st.st_gid == 0 ||
        (st.st_mode & kGruppeLiestUndSchreibt) != kGruppeLiestUndSchreibt)
        return {};
    std::vector<char> puffer(16384);
    group g{};
    group* gefunden = nullptr;
    if (::getgrgid_r(st.st_gid, &g, puffer.data(), puffer.size(), &gefunden) != 0 || gefunden == nullptr)
        return std::to_string(st.st_gid); // a group without a name still has its number
    return lesbar(g.gr_name);
}

std::string deviceHolder(const std::string& device, const std::string& proc)
{
    struct stat ziel {};
    if (::stat(device.c_str(), &ziel) != 0)
        return {};
    DIR* d = ::opendir(proc.c_str());
    if (d == nullptr)
        return {};
    const std::string selbst = std::to_string(::getpid());
    std::string halter;
    bool selbstHaelt = false;
    while (const dirent* e = ::readdir(d)) {
        if (!istZahl(e->d_name) || !haeltGeraet(proc + "/" + e->d_name + "/fd", ziel))
            continue;
        if (e->d_name == selbst) {
            selbstHaelt = true;
            continue;
        }
        halter = programmName(proc, e->d_name);
        break;
    }
    ::closedir(d);
    if (halter.empty() && selbstHaelt)
        halter = programmName(proc, selbst);
    return halter;
}

OpenFailure openFailure(int err, const std::string& device, const std::string& proc)
{
    using R = OpenFailure::Reason;
    switch (err) {
    case EACCES:
    case EPERM:
        return {R::NoPermission, deviceGroup(device)};
    case EBUSY:
    case EWOULDBLOCK:
        return {R::InUse, deviceHolder(device, proc)};
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
        return {R::Gone, {}};
    case ENOTTY:
        return {R::Unknown, "keine serielle Schnittstelle"};
    default:
        return {R::Unknown, DateiFehlerGrund(err)};
    }
}

} // namespace qxr
