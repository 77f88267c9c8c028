/*
 * Looks up serial port names in the registry, tries each one and offers those that open in the
 * port box. Both entry points run durchsuchen, which walks the device map or the enum tree and
 * hands each name to pruefen; that records a Fund with its trace lines. The first search writes
 * box and log as it goes. A later one only collects, then nachsucheUebernehmen compares the result
 * with letzte_, logs the differences and replaces the box's list. Ports refused for lack of
 * permission are gathered on the way and reported after the search.
 */
#include "link/Schnittstellensuche.h"

#include "link/Leitung.h"
#include "link/Oeffnungsfehler.h"
#include "platform/NetworkPort.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace qxr {

namespace {

constexpr std::string_view kGeraetetabelle = "\\hardware\\devicemap\\serialcomm";
constexpr std::string_view kEnum = "\\enum";
constexpr std::string_view kKlassen = "\\System\\CurrentControlSet\\Services\\Class\\";
constexpr uint8_t kPortSubClassSeriell = 1;
constexpr uint8_t kPortSubClassModem = 2;

std::string klein(std::string s)
{
    // The cast matters: tolower is undefined for negative char values other than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool enthaelt(const std::vector<std::string>& liste, const std::string& s)
{
    return std::find(liste.begin(), liste.end(), s) != liste.end();
}

} // namespace

Schnittstellensuche::Schnittstellensuche(Leitung& l) : l_(l) {}

void Schnittstellensuche::SchnittstellenSuche()
{
    // Names already in the box count as listed, so pruefen does not add them a second time.
    liste_ = l_.ComboBoxPort.Items();
    funde_.clear();
    durchsuchen();
    // The baseline against which the next opening of the list looks for changes.
    letzte_ = std::move(funde_);
    funde_.clear();
    berechtigungMelden();
}

void Schnittstellensuche::ComboBoxPortDropDown()
{
    if (l_.ComboBoxPort.Items().empty())
        return; // not started yet
    // Starts from "OFFLINE" alone, so every port has to prove itself again and a vanished one
    // drops out.
    liste_ = {l_.ComboBoxPort.Items().front()};
    funde_.clear();
    nachsuche_ = true;
    const bool gesucht = durchsuchen();
    nachsuche_ = false;
    // A system that lists no ports now tells nothing new: the list stays.
    if (gesucht)
        nachsucheUebernehmen();
    funde_.clear();
    berechtigungMelden();
}

void Schnittstellensuche::berechtigungMelden()
{
    std::vector<std::pair<std::string, OpenFailure>> neu;
    // insert().second is true only for a name not yet in the set, so a port refused again by a
    // later search stays quiet.
    for (auto& [name, fehler] : ohneRecht_)
        if (ohneRechtGemeldet_.insert(name).second)
            neu.emplace_back(name, fehler);
    ohneRecht_.clear();
    if (!neu.empty())
        l_.nutzer().Meldung("Fehler", OeffnungsfehlerMeldung(neu.front().first, neu.front().second));
}

bool Schnittstellensuche::durchsuchen()
{
    OsVersion v;
    if (!l_.plattform().osVersion(v)) {
        zeile("OS Unknown");
        zeile("");
        return false;
    }
    // The service pack text is cut at its first NUL and then to 128 characters.
    zeile("OS:" + std::to_string(v.major) + ":" + std::to_string(v.minor) + ":" + std::to_string(v.build) +
          ":" + std::to_string(v.platformId) + ":" +
          v.servicePack.substr(0, v.servicePack.find('\0')).substr(0, 128));
    zeile("");

    registry_ = &l_.plattform().registry();
    // A registry key that cannot be opened still counts as searched: a later search then leaves
    // only "OFFLINE" and the open port in the box.
    bool gesucht = true;
    // Version 4.0 and everything from 5 up read the device map, 4.10 walks the enum tree, and 3.51
    // lists nothing unless deviceMapOnly() holds.
    if (l_.plattform().deviceMapOnly() || v.major > 4 || (v.major == 4 && v.minor == 0))
        SchnittstellenSucheNT();
    else if (v.major == 4)
        SchnittstellenSuche9x(std::string(kEnum));
    else
        gesucht = false; // older systems list no ports: only "OFFLINE" is offered
    registry_ = nullptr;
    return gesucht;
}

void Schnittstellensuche::zeile(std::string text)
{
    if (!nachsuche_)
        l_.Protokoll.Add(text);
}

void Schnittstellensuche::SchnittstellenSucheNT()
{
    const Registry& reg = registry_ ? *registry_ : l_.plattform().registry();
    if (!reg.openKey(kGeraetetabelle)) {
        zeile("13:NotOpenKey:Hardware");
        return;
    }
    // The port name is the value's data, not the value's name; data that is no string is traced
    // and skipped.
    for (const std::string& wert : reg.valueNames(kGeraetetabelle)) {
        const auto name = reg.readString(kGeraetetabelle, wert);
        if (!name) {
            zeile("12:PortnameNotString:" + wert);
            continue;
        }
        pruefen(*name, "10:PortnameFound:", "11:PortnameOK: ", true);
    }
}

// Walks the tree depth first, calling itself for each subkey. A key that cannot be opened ends its
// branch, while the others go on.
void Schnittstellensuche::SchnittstellenSuche9x(const std::string& key)
{
    const Registry& reg = registry_ ? *registry_ : l_.plattform().registry();
    if (!reg.openKey(key)) {
        zeile("01:NotOpenKey:" + key);
        return;
    }
    const auto klasse = reg.readString(key, "class");
    if (klasse && (klein(*klasse) == "ports" || klein(*klasse) == "modem")) {
        zeile("02:KeyClassFound" + key);
        const auto treiber = reg.readString(key, "driver");
        const auto port = reg.readString(key, "portname");
        if (treiber && port) {
            const std::string& d = *treiber;
            const std::string& p = *port;
            zeile("03:Portnamedriver:" + d + ":" + p);
            // An empty port name is only traced here; the later check turns it down because it has
            // no number.
            zeile(p.empty() ? "05:KeyPortnameNotFound:" : "04:KeyPortnameFound:");
            const std::string treiberKey = std::string(kKlassen) + d;
            if (!reg.openKey(treiberKey)) {
                zeile("08:ClassDriverKeyNotFound:" + d);
            } else {
                zeile("06:ClassDriverKeyFound");
                const auto unterklasse = reg.readBinary(treiberKey, "PortSubClass");
                if (unterklasse && unterklasse->size() == 1 &&
                    ((*unterklasse)[0] == kPortSubClassSeriell || (*unterklasse)[0] == kPortSubClassModem))
                    pruefen(p, "07:PortnameFound:", "07:PortnameOK:", false);
            }
        } else {
            zeile("09:DriverAndPortnameNotFound");
        }
    }
    for (const std::string& unter : reg.subKeyNames(key))
        SchnittstellenSuche9x(key + "\\" + unter);
}

void Schnittstellensuche::pruefen(const std::string& p, std::string_view gefunden, std::string_view ok,
                                  bool leerzeile)
{
    Fund f{p, {}, false, {std::string(gefunden) + p}};
    // Cleared first because PortPruefen does not run for a listed name or one without a usable
    // number; the previous port's device and reason would otherwise be taken for this one's.
    probeGeraet_.clear();
    probeFehler_ = {OpenFailure::Reason::None, {}};
    // The list is asked before the port, so a name met twice is opened once; the second meeting is
    // traced as not available, without a reason.
    f.ok = !gelistet(p) && PortVerfuegbar(p);
    if (f.ok) {
        f.geraet = probeGeraet_;
        f.spur.push_back(std::string(ok) + p);
    } else {
        f.spur.push_back("12:nicht verfuegbar: " + p);
        // Why the probe failed, where the port tells.
        std::string grund = OeffnungsfehlerZeile(p, probeFehler_);
        if (!grund.empty())
            f.spur.push_back(std::move(grund));
        if (probeFehler_.reason == OpenFailure::Reason::NoPermission)
            ohneRecht_.emplace_back(p, probeFehler_);
    }
    if (leerzeile)
        f.spur.emplace_back();

    if (!nachsuche_) {
        for (const std::string& z : f.spur)
            l_.Protokoll.Add(z);
        if (f.ok) {
            l_.ComboBoxPort.Add(p);
            // The hint belongs to the item just added, which is the last one.
            l_.ComboBoxPort.SetHinweis(static_cast<int>(l_.ComboBoxPort.Items().size()) - 1, f.geraet);
        }
    }
    if (f.ok)
        liste_.push_back(p);
    funde_.push_back(std::move(f));
}

bool Schnittstellensuche::gelistet(const std::string& p) const
{
    return enthaelt(liste_, p);
}

// Builds the new list and its hints side by side, puts the open port back if it is missing, logs
// what changed and keeps the chosen item selected by name.
void Schnittstellensuche::nachsucheUebernehmen()
{
    ComboBox& box = l_.ComboBoxPort;
    const std::vector<std::string> alt = box.Items();
    const std::string gewaehlt = box.Text();

    std::vector<std::string> neu = liste_;
    // The empty first hint belongs to "OFFLINE". pruefen adds to liste_ and funde_ in the same
    // order, so each further hint lines up with its name; an insertion must go into both lists at
    // the same place.
    std::vector<std::string> hinweise{std::string()};
    for (const Fund& f : funde_)
        if (f.ok)
            hinweise.push_back(f.geraet);

    // The open port stays, after the item it followed, even when the
    // system no longer lists it: it is in use.
    if (l_.Port.PortOffen && !gewaehlt.empty() && !enthaelt(neu, gewaehlt)) {
        size_t nach = 0;
        // Goes back from the open port to the nearest earlier item that is still listed. With
        // OFFLINE, COM1, COM3, COM5 before, COM5 open, and OFFLINE, COM1, COM7 now, COM3 is passed
        // over, COM1 is found at 1 and COM5 goes in at 2, before COM7.
        for (auto a = std::find(alt.begin(), alt.end(), gewaehlt); a != alt.begin();) {
            --a;
            const auto k = std::find(neu.begin(), neu.end(), *a);
            if (k != neu.end()) {
                nach = static_cast<size_t>(k - neu.begin());
                break;
            }
        }
        neu.insert(neu.begin() + static_cast<long>(nach) + 1, gewaehlt);
        hinweise.insert(hinweise.begin() + static_cast<long>(nach) + 1, l_.Port.PortGeraet());
    }

    // Traced is what changed: a port met with other lines than last time
    // (it appeared, vanished from the usable ones, or came back), and an
    // item the system no longer lists at all.
    std::vector<Fund> vorher = std::move(letzte_);
    for (const Fund& f : funde_) {
        const auto gleich = std::find_if(vorher.begin(), vorher.end(),
                                         [&](const Fund& v) { return v.name == f.name && v.spur == f.spur; });
        if (gleich != vorher.end()) {
            // Each earlier find matches once, so a name met twice needs two equal earlier finds to
            // stay silent.
            vorher.erase(gleich);
            continue;
        }
        for (const std::string& z : f.spur)
            l_.Protokoll.Add(z);
    }
    // Starts at 1 to pass over "OFFLINE". A port the search met is left out, as the loop above has
    // dealt with its lines.
    for (size_t i = 1; i < alt.size(); ++i) {
        const std::string& p = alt[i];
        const bool getroffen =
            std::any_of(funde_.begin(), funde_.end(), [&](const Fund& f) { return f.name == p; });
        if (enthaelt(neu, p) || getroffen)
            continue;
        l_.Protokoll.Add("12:nicht verfuegbar: " + p);
        l_.Protokoll.Add("");
    }

    const auto gefunden = std::find(neu.begin(), neu.end(), gewaehlt);
    // Looked up after the insertion, which may have shifted the items; a chosen port that is gone
    // falls back to 0, "OFFLINE".
    const int index = gefunden == neu.end() ? 0 : static_cast<int>(gefunden - neu.begin());
    box.SetItems(std::move(neu), std::move(hinweise), index);
    letzte_ = std::move(funde_);
}

bool Schnittstellensuche::PortVerfuegbar(std::string_view name)
{
    // "COM5" gives 5; a name without a trailing number, or with one above 255 such as "COM300",
    // gives 0 and is not available.
    const uint8_t n = Portzugriff::PortNummerAusText(name);
    return n != 0 && PortPruefen(n);
}

bool Schnittstellensuche::PortPruefen(uint8_t n)
{
    probeFehler_ = {OpenFailure::Reason::None, {}};
    const Portzugriff& port = l_.Port;
    if (port.PortOffen && n == port.PortNummer) {
        probeGeraet_ = port.PortGeraet();
        return true;
    }
    probeGeraet_ = l_.plattform().portDevice(n);
    // No device behind the number: the reason stays None, so the trace gets no "14:" line.
    if (probeGeraet_.empty())
        return false;
    // A device server takes one connection at a time and needs a moment
    // to let one go: a probe's connection made the open right after it
    // find the server busy. Opening the port tells what a probe would.
    if (NetworkPort::istNetzname(probeGeraet_))
        return true;
    auto probe = l_.plattform().newPort();
    const bool ok = probe->open(probeGeraet_);
    if (!ok)
        probeFehler_ = probe->lastOpenFailure();
    // The probe lets the device go at once, so that choosing the port can open it.
    probe->close();
    return ok;
}

} // namespace qxr
