#include "link/Schnittstellensuche.h"

#include "link/Leitung.h"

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
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

Schnittstellensuche::Schnittstellensuche(Leitung& l) : l_(l) {}

void Schnittstellensuche::SchnittstellenSuche()
{
    OsVersion v;
    if (!l_.plattform().osVersion(v)) {
        l_.Protokoll.Add("OS Unknown");
        l_.Protokoll.Add("");
        return;
    }
    l_.Protokoll.Add("OS:" + std::to_string(v.major) + ":" + std::to_string(v.minor) + ":" +
                     std::to_string(v.build) + ":" + std::to_string(v.platformId) + ":" +
                     v.servicePack.substr(0, v.servicePack.find('\0')).substr(0, 128));
    l_.Protokoll.Add("");

    registry_ = &l_.plattform().registry();
    if (l_.plattform().deviceMapOnly() || v.major > 4 || (v.major == 4 && v.minor == 0))
        SchnittstellenSucheNT();
    else if (v.major == 4)
        SchnittstellenSuche9x(std::string(kEnum));
    // Older systems list no ports: only "OFFLINE" is offered.
    registry_ = nullptr;
}

void Schnittstellensuche::SchnittstellenSucheNT()
{
    const Registry& reg = registry_ ? *registry_ : l_.plattform().registry();
    if (!reg.openKey(kGeraetetabelle)) {
        l_.Protokoll.Add("13:NotOpenKey:Hardware");
        return;
    }
    for (const std::string& wert : reg.valueNames(kGeraetetabelle)) {
        const auto name = reg.readString(kGeraetetabelle, wert);
        if (!name) {
            l_.Protokoll.Add("12:PortnameNotString:" + wert);
            continue;
        }
        l_.Protokoll.Add("10:PortnameFound:" + *name);
        if (!l_.ComboBoxPort.Contains(*name) && PortVerfuegbar(*name)) {
            l_.Protokoll.Add("11:PortnameOK: " + *name);
            aufnehmen(*name);
        } else {
            l_.Protokoll.Add("12:nicht verfuegbar: " + *name);
        }
        l_.Protokoll.Add("");
    }
}

void Schnittstellensuche::SchnittstellenSuche9x(const std::string& key)
{
    const Registry& reg = registry_ ? *registry_ : l_.plattform().registry();
    if (!reg.openKey(key)) {
        l_.Protokoll.Add("01:NotOpenKey:" + key);
        return;
    }
    const auto klasse = reg.readString(key, "class");
    if (klasse && (klein(*klasse) == "ports" || klein(*klasse) == "modem")) {
        l_.Protokoll.Add("02:KeyClassFound" + key);
        const auto treiber = reg.readString(key, "driver");
        const auto port = reg.readString(key, "portname");
        if (treiber && port) {
            const std::string& d = *treiber;
            const std::string& p = *port;
            l_.Protokoll.Add("03:Portnamedriver:" + d + ":" + p);
            l_.Protokoll.Add(p.empty() ? "05:KeyPortnameNotFound:" : "04:KeyPortnameFound:");
            const std::string treiberKey = std::string(kKlassen) + d;
            if (!reg.openKey(treiberKey)) {
                l_.Protokoll.Add("08:ClassDriverKeyNotFound:" + d);
            } else {
                l_.Protokoll.Add("06:ClassDriverKeyFound");
                const auto unterklasse = reg.readBinary(treiberKey, "PortSubClass");
                if (unterklasse && unterklasse->size() == 1 &&
                    ((*unterklasse)[0] == kPortSubClassSeriell || (*unterklasse)[0] == kPortSubClassModem)) {
                    l_.Protokoll.Add("07:PortnameFound:" + p);
                    if (!l_.ComboBoxPort.Contains(p) && PortVerfuegbar(p)) {
                        l_.Protokoll.Add("07:PortnameOK:" + p);
                        aufnehmen(p);
                    } else {
                        l_.Protokoll.Add("12:nicht verfuegbar: " + p);
                    }
                }
            }
        } else {
            l_.Protokoll.Add("09:DriverAndPortnameNotFound");
        }
    }
    for (const std::string& unter : reg.subKeyNames(key))
        SchnittstellenSuche9x(key + "\\" + unter);
}

bool Schnittstellensuche::PortVerfuegbar(std::string_view name)
{
    const uint8_t n = Portzugriff::PortNummerAusText(name);
    return n != 0 && PortPruefen(n);
}

bool Schnittstellensuche::PortPruefen(uint8_t n)
{
    const std::string geraet = l_.plattform().portDevice(n);
    if (geraet.empty())
        return false;
    auto probe = l_.plattform().newPort();
    const bool ok = probe->open(geraet);
    probe->close();
    return ok;
}

void Schnittstellensuche::aufnehmen(const std::string& name)
{
    l_.ComboBoxPort.Add(name);
    const int index = static_cast<int>(l_.ComboBoxPort.Items().size()) - 1;
    l_.ComboBoxPort.SetHinweis(index, l_.plattform().portDevice(Portzugriff::PortNummerAusText(name)));
}

} // namespace qxr
