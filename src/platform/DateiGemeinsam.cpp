/*
 * Turns errno values into German messages in Windows-1252 and gathers lines into portions for a
 * write callback, which decides where the bytes go.
 */
#include "platform/Datei.h"
#include "platform/DateiPortionen.h"

#include <cerrno>

namespace qxr {

std::string DateiFehlerGrund(int e)
{
    switch (e) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "Kein Platz auf dem Datentr\xE4ger";
    case EACCES:
    case EPERM:
        return "Keine Berechtigung";
    case EROFS:
        return "Datentr\xE4ger ist schreibgesch\xFCtzt";
    case ENOENT:
    case ENOTDIR:
        return "Ordner nicht gefunden";
    case EISDIR:
        return "Der Name bezeichnet einen Ordner";
    case EFBIG:
        return "Datei zu gro\xDF";
    case ENAMETOOLONG:
        return "Dateiname zu lang";
    case EIO:
        return "Ein-/Ausgabefehler";
    case EMFILE:
    case ENFILE:
        return "Zu viele offene Dateien";
    default:
        return "Systemfehler " + std::to_string(e);
    }
}

namespace datei {

bool zeilenSchreiben(const std::vector<std::string>& zeilen, std::string_view ende,
                     const std::function<bool(std::string_view)>& schreiben)
{
    std::string portion;
    portion.reserve(kPortion);
    for (const std::string& z : zeilen) {
        // A portion may be exactly full: with 65530 bytes held, a line of 10 and an ending of 2
        // make 65542, over 65536, so the 65530 go out first.
        if (portion.size() + z.size() + ende.size() > kPortion) {
            if (!schreiben(portion))
                return false;
            portion.clear();
        }
        // Such a line has already forced out the portion above, so the order is kept when it
        // bypasses the buffer.
        if (z.size() + ende.size() > kPortion) {
            if (!schreiben(z) || !schreiben(ende))
                return false;
            continue;
        }
        portion += z;
        portion += ende;
    }
    // The rest, possibly empty: without lines, schreiben still gets one empty piece.
    return schreiben(portion);
}

} // namespace datei

} // namespace qxr
