#include "platform/Datei.h"

#include "platform/DateiPortionen.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qxr {

namespace {

constexpr int kTempVersuche = 100;
constexpr mode_t kNeueDatei = 0666; // less the user's umask
constexpr size_t kLesePortion = datei::kPortion;

DateiGeschrieben fehler(int e)
{
    return {false, DateiFehlerGrund(e)};
}

// Retries a call interrupted by a signal.
template <typename F> auto ohneUnterbrechung(F f)
{
    decltype(f()) r;
    do
        r = f();
    while (r < 0 && errno == EINTR);
    return r;
}

bool allesSchreiben(int fd, std::string_view inhalt)
{
    const char* p = inhalt.data();
    size_t rest = inhalt.size();
    while (rest > 0) {
        const ssize_t n = ohneUnterbrechung([&] { return ::write(fd, p, rest); });
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        rest -= static_cast<size_t>(n);
    }
    return true;
}

// The file a link points at; the path itself when it is no link or the
// link leads nowhere.
std::filesystem::path linkZiel(const std::filesystem::path& pfad)
{
    struct stat st {};
    if (::lstat(pfad.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return pfad;
    char* echt = ::realpath(pfad.c_str(), nullptr);
    if (echt == nullptr)
        return pfad;
    std::filesystem::path ziel(echt);
    std::free(echt);
    return ziel;
}

DateiGeschrieben schreibenMit(const std::filesystem::path& pfad,
                              const std::function<bool(int)>& inhaltSchreiben)
{
    const std::filesystem::path ziel = linkZiel(pfad);

    struct stat alt {};
    const bool vorhanden = ::stat(ziel.c_str(), &alt) == 0;
    if (vorhanden) {
        if (S_ISDIR(alt.st_mode))
            return fehler(EISDIR);
        if (!S_ISREG(alt.st_mode))
            return {false, "Der Name bezeichnet keine gew\xF6hnliche Datei"};
        // Replacing the file would get round its write protection.
        if (::access(ziel.c_str(), W_OK) != 0)
            return fehler(errno);
    }

    std::filesystem::path ordner = ziel.parent_path();
    if (ordner.empty())
        ordner = ".";

    // Files are written from a thread of their own and, in qxr-tool's
    // backup, from cores on several threads at once.
    static std::atomic<unsigned> zaehler{0};
    std::filesystem::path temp;
    int fd = -1;
    for (int versuch = 0; versuch < kTempVersuche && fd < 0; ++versuch) {
        temp = ordner / (".qxr-" + std::to_string(::getpid()) + "-" + std::to_string(zaehler++) + ".tmp");
        fd = ohneUnterbrechung(
            [&] { return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNeueDatei); });
        if (fd < 0 && errno != EEXIST)
            return fehler(errno);
    }
    if (fd < 0)
        return fehler(EEXIST);

    if (vorhanden)
        (void)::fchmod(fd, alt.st_mode & 07777); // the file keeps its permissions

    const auto abbrechen = [&](int e) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fehler(e);
    };
    if (!inhaltSchreiben(fd))
        return abbrechen(errno);
    if (ohneUnterbrechung([&] { return ::fsync(fd); }) != 0)
        return abbrechen(errno);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return fehler(e);
    }
    if (::rename(temp.c_str(), ziel.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return fehler(e);
    }

    // The new name itself is on the disk only once the folder is.
    const int dir = ::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return {true, {}};
}

} // namespace

DateiGeschrieben DateiSchreiben(const std::filesystem::path& pfad, std::string_view inhalt)
{
    return schreibenMit(pfad, [&](int fd) { return allesSchreiben(fd, inhalt); });
}

DateiGeschrieben DateiZeilenSchreiben(const std::filesystem::path& pfad,
                                      const std::vector<std::string>& zeilen, std::string_view zeilenende)
{
    return schreibenMit(pfad, [&](int fd) {
        return datei::zeilenSchreiben(zeilen, zeilenende,
                                      [&](std::string_view s) { return allesSchreiben(fd, s); });
    });
}

namespace {

// A regular file opened for reading; -1 for anything else, which is not
// even opened.
int regulaerOeffnen(const std::filesystem::path& pfad, struct stat& st)
{
    if (::stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int fd =
        ohneUnterbrechung([&] { return ::open(pfad.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0)
        return -1;
    // Replaced by something else between the look and the open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

DateiGelesen DateiLesen(const std::filesystem::path& pfad, std::size_t hoechstens)
{
    DateiGelesen g;
    struct stat st {};
    const int fd = regulaerOeffnen(pfad, st);
    if (fd < 0)
        return g;

    // One byte more than asked tells whether there is more. The size the
    // system tells is only a hint (it may grow meanwhile, or be 0 for
    // generated files), but mostly right: the buffer takes it at once,
    // since growing it step by step copies and clears the content several
    // times over.
    const size_t grenze = hoechstens + 1;
    const auto hinweis = static_cast<size_t>(std::max<off_t>(st.st_size, 0)) + 1;
    g.inhalt.resize(std::min(grenze, std::max(hinweis, kLesePortion)));
    size_t gelesen = 0;
    for (;;) {
        if (gelesen == g.inhalt.size()) {
            if (gelesen == grenze)
                break;
            g.inhalt.resize(std::min(grenze, gelesen + std::max(gelesen, kLesePortion)));
        }
        const ssize_t n = ohneUnterbrechung(
            [&] { return ::read(fd, g.inhalt.data() + gelesen, g.inhalt.size() - gelesen); });
        if (n < 0) {
            ::close(fd);
            return DateiGelesen{};
        }
        if (n == 0)
            break;
        gelesen += static_cast<size_t>(n);
    }
    ::close(fd);
    g.mehr = gelesen > hoechstens;
    g.inhalt.resize(std::min(gelesen, hoechstens));
    g.ok = true;
    return g;
}

DateiGelesen DateiLesenInTeilen(const std::filesystem::path& pfad, std::size_t hoechstens,
                                const std::function<bool(std::string_view)>& teil)
{
    DateiGelesen g;
    struct stat st {};
    const int fd = regulaerOeffnen(pfad, st);
    if (fd < 0)
        return g;
    std::string portion(kLesePortion, '\0');
    size_t gelesen = 0;
    for (;;) {
        const ssize_t n = ohneUnterbrechung([&] { return ::read(fd, portion.data(), portion.size()); });
        if (n < 0) {
            ::close(fd);
            return g;
        }
        if (n == 0)
            break;
        const size_t neu = static_cast<size_t>(n);
        if (gelesen + neu > hoechstens) {
            // One byte beyond the limit tells that there is more.
            g.mehr = true;
            if (gelesen < hoechstens)
                teil(std::string_view(portion.data(), hoechstens - gelesen));
            break;
        }
        gelesen += neu;
        if (!teil(std::string_view(portion.data(), neu)))
            break;
    }
    ::close(fd);
    g.ok = true;
    return g;
}

} // namespace qxr
