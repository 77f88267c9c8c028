/*
 * Writes and reads whole files through the Windows API, with failed writes explained in German
 * text. Both writing functions hand a callback to schreibenMit, which fills a temporary file
 * beside the target, flushes and closes it, and then puts it in the target's place, so a failure
 * while writing leaves the old file as it was. Both readers open through lesendOeffnen, which
 * turns away device names and directories, and stop at the caller's limit, reporting through mehr
 * that the file holds more.
 */
#include "platform/Datei.h"
#include "platform/DateiPortionen.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cwctype>
#include <functional>
#include <limits>
#include <windows.h>

namespace fs = std::filesystem;

namespace qxr {

namespace {

constexpr int kTempVersuche = 100;
constexpr size_t kNameMax = 255; // UTF-16 units of one name, on every file system Windows writes
constexpr size_t kLesePortion = datei::kPortion;
constexpr DWORD kTeilen = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string systemGrund(DWORD e)
{
    switch (e) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "Kein Platz auf dem Datentr\xE4ger";
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return "Keine Berechtigung";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        // The literal is split because a hex escape takes every hex digit that follows: the two f
        // would otherwise become part of it.
        return "Die Datei ist in einem anderen Programm ge\xF6"
               "ffnet";
    case ERROR_WRITE_PROTECT:
        return "Datentr\xE4ger ist schreibgesch\xFCtzt";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return "Ordner nicht gefunden";
    case ERROR_FILENAME_EXCED_RANGE:
        return "Dateiname zu lang";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return "Ung\xFCltiger Dateiname";
    case ERROR_FILE_TOO_LARGE:
        return "Datei zu gro\xDF";
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND:
        return "Ein-/Ausgabefehler";
    case ERROR_TOO_MANY_OPEN_FILES:
        return "Zu viele offene Dateien";
    default:
        return "Systemfehler " + std::to_string(e);
    }
}

DateiGeschrieben fehler(DWORD e)
{
    return {false, systemGrund(e)};
}

// A handle closed when it goes.
class Datei {
public:
    explicit Datei(HANDLE h) : h_(h) {}
    ~Datei() { schliessen(); }
    Datei(const Datei&) = delete;
    Datei& operator=(const Datei&) = delete;
    Datei(Datei&& d) noexcept : h_(d.h_) { d.h_ = INVALID_HANDLE_VALUE; }
    Datei& operator=(Datei&&) = delete;
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    // Can be called more than once, as the handle is forgotten even when closing failed. The
    // result lets a writer notice an error that the destructor would swallow.
    bool schliessen()
    {
        if (h_ == INVALID_HANDLE_VALUE)
            return true;
        const bool ok = ::CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

// Names that the system takes for a device wherever they stand (NUL, COM1,
// CON.txt ...) and paths into its device namespace: opening them would
// touch a port or wait on a pipe.
bool geraetepfad(const fs::path& pfad)
{
    const std::wstring& p = pfad.native();
    auto beginnt = [&](std::wstring_view mit) {
        return p.size() >= mit.size() && p.compare(0, mit.size(), mit) == 0;
    };
    if (beginnt(L"\\\\.\\") || beginnt(L"//./"))
        return true;
    // After this prefix a drive or a UNC share is let through: in \\?\C:\a.txt the rest has its
    // colon at index 1. Other names there count as devices.
    if (beginnt(L"\\\\?\\")) {
        const std::wstring_view rest = std::wstring_view(p).substr(4);
        const bool laufwerk = rest.size() >= 2 && rest[1] == L':';
        const bool unc = rest.size() >= 4 && std::wstring_view(rest.substr(0, 4)) == L"UNC\\";
        if (!laufwerk && !unc)
            return true;
    }
    // The check takes the part before the first dot, without trailing spaces or colons, in upper
    // case: com1.log is tested as COM1.
    std::wstring name = pfad.filename().native();
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && (name.back() == L' ' || name.back() == L':'))
        name.pop_back();
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(std::towupper(c));
    for (const wchar_t* g : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (name == g)
            return true;
    // COM or LPT counts with exactly one digit, superscript 1 to 3 included; COM10 has five
    // characters and passes.
    if (name.size() == 4 && (name.compare(0, 3, L"COM") == 0 || name.compare(0, 3, L"LPT") == 0) &&
        ((name[3] >= L'0' && name[3] <= L'9') || name[3] == L'\u00B9' || name[3] == L'\u00B2' ||
         name[3] == L'\u00B3'))
        return true;
    return false;
}

// The file a link points at; the path itself when it is no link or the
// link leads nowhere.
fs::path linkZiel(const fs::path& pfad)
{
    // Resolving matters to the writer, which replaces its target: done on the link's own path,
    // that would put a plain file where the link was.
    const DWORD attribute = ::GetFileAttributesW(pfad.c_str());
    if (attribute == INVALID_FILE_ATTRIBUTES || !(attribute & FILE_ATTRIBUTE_REPARSE_POINT))
        return pfad;
    // Opened without asking for the reparse point itself, so the system follows the link. Access 0
    // is enough to query the name, and the backup flag allows directories too.
    const Datei d(
        ::CreateFileW(pfad.c_str(), 0, kTeilen, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!d)
        return pfad;
    std::wstring ziel(32768, L'\0');
    const DWORD n = ::GetFinalPathNameByHandleW(d.get(), ziel.data(), static_cast<DWORD>(ziel.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // On success n excludes the terminator; with too small a buffer it is the size needed. So n at
    // or above the size means no usable name.
    if (n == 0 || n >= ziel.size())
        return pfad;
    ziel.resize(n);
    return fs::path(ziel);
}

bool allesSchreiben(HANDLE h, std::string_view inhalt)
{
    const char* p = inhalt.data();
    size_t rest = inhalt.size();
    while (rest > 0) {
        // WriteFile counts in 32 bits, so larger content goes out in steps of at most 1 GiB: 2.5
        // GiB takes at least three calls.
        const DWORD portion = static_cast<DWORD>(std::min<size_t>(rest, 1u << 30));
        DWORD geschrieben = 0;
        if (!::WriteFile(h, p, portion, &geschrieben, nullptr))
            return false;
        // Without progress the loop would not end. The error is set by hand because the call
        // itself succeeded and schreibenMit asks GetLastError for the reason.
        if (geschrieben == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        p += geschrieben;
        rest -= geschrieben;
    }
    return true;
}

// A file on a disk opened for reading; nothing for anything else, which is
// not even opened.
Datei lesendOeffnen(const fs::path& pfad)
{
    if (geraetepfad(pfad))
        return Datei(INVALID_HANDLE_VALUE);
    const DWORD attribute = ::GetFileAttributesW(pfad.c_str());
    if (attribute == INVALID_FILE_ATTRIBUTES ||
        (attribute & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return Datei(INVALID_HANDLE_VALUE);
    Datei d(::CreateFileW(pfad.c_str(), GENERIC_READ, kTeilen, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (d && ::GetFileType(d.get()) != FILE_TYPE_DISK)
        return Datei(INVALID_HANDLE_VALUE);
    return d;
}

// A name in the folder that nothing has yet.
fs::path freierName(const fs::path& ordner, const wchar_t* endung)
{
    // Files are also written from a thread of their own.
    static std::atomic<unsigned> zaehler{0};
    // The process id separates programs and the counter separates threads and calls, as in
    // .qxr-4711-7.tmp. The name is not reserved, so whoever creates the file must still expect it
    // to exist. An empty path means that all attempts failed.
    for (int versuch = 0; versuch < kTempVersuche; ++versuch) {
        fs::path p = ordner / (L".qxr-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                               std::to_wstring(zaehler++) + endung);
        if (::GetFileAttributesW(p.c_str()) == INVALID_FILE_ATTRIBUTES)
            return p;
    }
    return {};
}

} // namespace

namespace {

// Shared body of both writers. inhaltSchreiben puts the content into the handle it is given; when
// it returns false the last error must still be set, since it becomes the reason returned.
DateiGeschrieben schreibenMit(const fs::path& pfad, const std::function<bool(HANDLE)>& inhaltSchreiben)
{
    if (geraetepfad(pfad))
        return {false, "Der Name bezeichnet keine gew\xF6hnliche Datei"};
    // Not every system says so itself; some report the file as missing.
    if (pfad.filename().native().size() > kNameMax)
        return fehler(ERROR_FILENAME_EXCED_RANGE);
    const fs::path ziel = linkZiel(pfad);

    const DWORD attribute = ::GetFileAttributesW(ziel.c_str());
    const bool vorhanden = attribute != INVALID_FILE_ATTRIBUTES;
    if (!vorhanden) {
        // Only a missing file may be created. A missing folder or denied access ends here, before
        // anything is written.
        const DWORD e = ::GetLastError();
        if (e != ERROR_FILE_NOT_FOUND)
            return fehler(e);
    } else {
        if (attribute & FILE_ATTRIBUTE_DIRECTORY)
            return {false, "Der Name bezeichnet einen Ordner"};
        if (attribute & FILE_ATTRIBUTE_DEVICE)
            return {false, "Der Name bezeichnet keine gew\xF6hnliche Datei"};
        // Replacing the file would get round its write protection.
        if (attribute & FILE_ATTRIBUTE_READONLY)
            return fehler(ERROR_ACCESS_DENIED);
        // Nor may it be replaced when the user may not write it, or another
        // program holds it without letting others write.
        const Datei probe(::CreateFileW(ziel.c_str(), GENERIC_WRITE, kTeilen, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe)
            return fehler(::GetLastError());
    }

    // The temporary file must share the target's folder, and so its volume, for the final step to
    // be a rename. A bare name has no parent and gets the current folder.
    fs::path ordner = ziel.parent_path();
    if (ordner.empty())
        ordner = L".";

    fs::path temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int versuch = 0; versuch < kTempVersuche && h == INVALID_HANDLE_VALUE; ++versuch) {
        temp = freierName(ordner, L".tmp");
        if (temp.empty())
            break;
        // CREATE_NEW fails when another writer took the name after freierName looked, and the loop
        // tries the next. Share mode 0 keeps other programs out until the file is closed.
        h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD e = ::GetLastError();
            if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS)
                return fehler(e);
        }
    }
    if (h == INVALID_HANDLE_VALUE)
        return fehler(ERROR_FILE_EXISTS);

    Datei neu(h);
    // The error code comes in by value, read before closing and deleting can overwrite it. Closing
    // comes first because the handle shares nothing, and the file could not be deleted while it is
    // open.
    const auto abbrechen = [&](DWORD e) {
        neu.schliessen();
        ::DeleteFileW(temp.c_str());
        return fehler(e);
    };
    if (!inhaltSchreiben(neu.get()))
        return abbrechen(::GetLastError());
    // The content must be on the disk before the target's name points to it; otherwise a power cut
    // after the rename could leave an incomplete file.
    if (!::FlushFileBuffers(neu.get()))
        return abbrechen(::GetLastError());
    if (!neu.schliessen())
        return abbrechen(::GetLastError());

    if (vorhanden) {
        // The old file hands its attributes and permissions on to the new
        // one. Through a backup name the old file can always be put back.
        const fs::path sicherung = freierName(ordner, L".bak");
        if (!sicherung.empty() && ::ReplaceFileW(ziel.c_str(), temp.c_str(), sicherung.c_str(),
                                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            ::DeleteFileW(sicherung.c_str());
            // Not every implementation hands the attributes on.
            constexpr DWORD kBleibend =
                FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
            const DWORD jetzt = ::GetFileAttributesW(ziel.c_str());
            // Carries over just the kept bits: with the old file hidden (0x22) and the new one not
            // (0x20), the result is 0x22.
            if (jetzt != INVALID_FILE_ATTRIBUTES && (jetzt & kBleibend) != (attribute & kBleibend))
                ::SetFileAttributesW(ziel.c_str(), (jetzt & ~kBleibend) | (attribute & kBleibend));
            return {true, {}};
        }
        // With no backup name ReplaceFileW was not called, so the last error would say nothing
        // about it. The code is saved before the cleanup calls can change it.
        const DWORD e = sicherung.empty() ? ERROR_FILE_EXISTS : ::GetLastError();
        // The old file was moved to the backup name, the new one not in place.
        if (e == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
            ::MoveFileExW(sicherung.c_str(), ziel.c_str(), MOVEFILE_WRITE_THROUGH);
        ::DeleteFileW(temp.c_str());
        return fehler(e);
    }
    if (!::MoveFileExW(temp.c_str(), ziel.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD e = ::GetLastError();
        ::DeleteFileW(temp.c_str());
        return fehler(e);
    }
    return {true, {}};
}

} // namespace

DateiGeschrieben DateiSchreiben(const fs::path& pfad, std::string_view inhalt)
{
    return schreibenMit(pfad, [&](HANDLE h) { return allesSchreiben(h, inhalt); });
}

DateiGeschrieben DateiZeilenSchreiben(const fs::path& pfad, const std::vector<std::string>& zeilen,
                                      std::string_view zeilenende)
{
    return schreibenMit(pfad, [&](HANDLE h) {
        return datei::zeilenSchreiben(zeilen, zeilenende,
                                      [&](std::string_view s) { return allesSchreiben(h, s); });
    });
}

// Hands over the content in one reused buffer, so a view holds only during its call. When teil
// returns false reading stops, still with ok true. A read error leaves ok false although parts may
// have been delivered.
DateiGelesen DateiLesenInTeilen(const fs::path& pfad, std::size_t hoechstens,
                                const std::function<bool(std::string_view)>& teil)
{
    DateiGelesen g;
    const Datei d = lesendOeffnen(pfad);
    if (!d)
        return g;
    std::string portion(kLesePortion, '\0');
    size_t gelesen = 0;
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(d.get(), portion.data(), static_cast<DWORD>(portion.size()), &n, nullptr))
            return g;
        if (n == 0)
            break;
        // With a limit of 10 and 8 bytes delivered, a portion of 5 passes on 2 and sets mehr.
        if (gelesen + n > hoechstens) {
            // One byte beyond the limit tells that there is more.
            g.mehr = true;
            if (gelesen < hoechstens)
                teil(std::string_view(portion.data(), hoechstens - gelesen));
            break;
        }
        gelesen += n;
        if (!teil(std::string_view(portion.data(), n)))
            break;
    }
    g.ok = true;
    return g;
}

DateiGelesen DateiLesen(const fs::path& pfad, std::size_t hoechstens)
{
    DateiGelesen g;
    const Datei d = lesendOeffnen(pfad);
    if (!d)
        return g;

    // One byte more than asked tells whether there is more. The size is
    // only a hint: the file may grow meanwhile.
    LARGE_INTEGER groesse{};
    // One byte above the size leaves room for the read that returns 0 and ends the loop: a 10-byte
    // file under a larger limit starts with 11 bytes and needs no growth. The cap at max - 1 keeps
    // that addition from overflowing.
    const size_t hinweis = ::GetFileSizeEx(d.get(), &groesse) && groesse.QuadPart >= 0
                               ? static_cast<size_t>(std::min<long long>(
                                     groesse.QuadPart, std::numeric_limits<long long>::max() - 1)) +
                                     1
                               : kLesePortion;
    const size_t grenze = hoechstens + 1;
    g.inhalt.resize(std::min({grenze, hinweis, kLesePortion}));
    size_t gelesen = 0;
    for (;;) {
        if (gelesen == g.inhalt.size()) {
            if (gelesen == grenze)
                break;
            // Doubles the buffer, or adds one portion if that is more, up to the limit plus one.
            g.inhalt.resize(std::min(grenze, gelesen + std::max(gelesen, kLesePortion)));
        }
        const DWORD portion = static_cast<DWORD>(std::min<size_t>(g.inhalt.size() - gelesen, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(d.get(), g.inhalt.data() + gelesen, portion, &n, nullptr))
            return DateiGelesen{};
        if (n == 0)
            break;
        gelesen += n;
    }
    // The extra byte is counted here and then cut off: with a limit of 10, 11 bytes read give 10
    // and set mehr.
    g.mehr = gelesen > hoechstens;
    g.inhalt.resize(std::min(gelesen, hoechstens));
    g.ok = true;
    return g;
}

} // namespace qxr
