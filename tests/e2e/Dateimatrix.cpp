/*
 * Builds the file column from golden files read byte for byte, from cuts of them at named points
 * and from generated junk, and pairs each text with the outcome its readers must show. A golden
 * file or cut point that is not found throws std::runtime_error, so a changed source cannot
 * quietly turn a case into another one. The finished list is built on first use and then shared by
 * its callers.
 */
#include "e2e/Dateimatrix.h"

#include <fstream>
#include <ostream>
#include <random>
#include <stdexcept>

namespace qxr::test::dateimatrix {

namespace {

std::string lesen(const std::filesystem::path& p)
{
    // Binary mode keeps each CR LF pair as it stands in the file; the cut points contain "\r\n"
    // and would not be found after a text-mode translation.
    std::ifstream f(p, std::ios::binary);
    if (!f)
        throw std::runtime_error("test file missing: " + p.string());
    return {std::istreambuf_iterator<char>(f), {}};
}

// The text up to where `nach` ends (its first occurrence), plus `mehr`
// bytes: a file cut at that point.
std::string bis(const std::string& text, const std::string& nach, std::ptrdiff_t mehr = 0)
{
    const std::size_t p = text.find(nach);
    if (p == std::string::npos)
        throw std::runtime_error("cut point missing: " + nach);
    // With `nach` = "cd" in "abcdef", p is 2 and the cut falls at 2 + 2 + 0 = 4, which leaves
    // "abcd". The sum is signed so that `mehr` may be negative.
    return text.substr(0, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(p + nach.size()) + mehr));
}

std::string zufall(std::size_t n, unsigned saat)
{
    // The standard fixes this generator's sequence for a given seed, so the case holds the same
    // bytes on each run and platform.
    std::mt19937 z(saat);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(z());
    return s;
}

std::vector<Datei> aufbauen(const std::filesystem::path& quellen)
{
    using P = Parameterausgang;
    const std::string satz = lesen(quellen / "tool" / "daten" / "sim.qxp");
    const std::string fahrt = lesen(quellen / "measurement" / "golden.qxw");
    const std::string log = lesen(quellen / "eventlog" / "golden.qxe");
    const std::string bild = lesen(quellen / "tool" / "daten" / "alt.ap");
    const std::string v2 =
        "   Geschw. v2      : P____34 =    1600  mm/s    Atr=0x8900  Min=     0  Max=  6000  "
        "Def=  1600";
    const std::string fahrtKopf = bis(fahrt, "// Geraete-Nummer: 4711            \r\n");

    return {
        // Nothing, or nothing of use.
        {"leer", "", P::Abgelehnt},
        {"nur_zeilenenden", "\r\n\r\n \r\n\t\r\n", P::Abgelehnt},
        {"nullbytes", std::string(4096, '\0'), P::Abgelehnt},
        {"zufallsbytes", zufall(20000, 20130517), P::Abgelehnt},
        {"riesenzeile", std::string(600000, 'x'), P::Abgelehnt},
        {"riesenzeile_nach_fahrtkopf", fahrtKopf + std::string(600000, '7') + "x\r\n", P::Abgelehnt},
        {"qzl_abbild", bild, P::Abgelehnt},
        // The whole files, each of its own kind.
        {"parameterdatei", satz, P::Ganz},
        {"parameterzeilen_ohne_tags",
         "   P_Nenn          : P_____0 =    1100  kW\r\n" + v2 + "\r\n   U_Nenn: P_2 = 400 // Netz\r\n",
         P::Ganz},
        {"fahrtdatei", fahrt, P::Abgelehnt, true},
        {"ereignisdatei", log, P::Abgelehnt, false, true},
        // Parameter files cut short.
        {"parameter_ab_geraet", bis(satz, "<Geraet>\r\nBedienprogramm"), P::Abgeschnitten},
        {"parameter_vor_parameter", bis(satz, "</Info>\r\n"), P::Abgeschnitten},
        {"parameter_mitten_im_abschnitt", bis(satz, "   Rs              : P_____7 =  "), P::Abgeschnitten},
        {"parameter_vor_ende", bis(satz, "Def= 23100\r\n"), P::Abgeschnitten},
        {"parameter_im_endetag", bis(satz, "</Param"), P::Abgeschnitten},
        // Trip files cut short.
        {"fahrt_im_kopf", fahrt.substr(0, 12), P::Abgelehnt},
        {"fahrt_ohne_messwerte", fahrtKopf, P::Abgelehnt},
        {"fahrt_mitten_in_zeile", fahrt.substr(0, fahrt.size() - 120), P::Abgelehnt},
        {"fahrt_in_letzter_zeile", fahrt.substr(0, fahrt.size() - 3), P::Abgelehnt},
        // Event log files cut short.
        {"ereignis_im_geraet", bis(log, "<Geraet>\r\nBedien"), P::Abgeschnitten},
        {"ereignis_mitten_in_eintrag", bis(log, "PIC nicht"), P::Abgelehnt},
        {"ereignis_vor_ende", bis(log, "Alte Notiz: Anlage umgebaut\r\n"), P::Abgelehnt},
        {"ereignis_im_endetag", bis(log, "</Ereignis"), P::Abgelehnt},
    };
}

} // namespace

bool importNimmt(const Datei& d)
{
    // Any size from 512 up fills the read and counts alike: 4096 zero bytes are taken, while 0, 12
    // or 511 bytes are not.
    return d.inhalt.size() == 256 || d.inhalt.size() >= 512;
}

const std::vector<Datei>& alleDateien(const std::filesystem::path& quellen)
{
    // Built once, so the folder given in the first successful call decides; a later call with
    // another folder still gets the first list.
    static const std::vector<Datei> dateien = aufbauen(quellen);
    return dateien;
}

void PrintTo(const Datei& d, std::ostream* os)
{
    *os << d.name;
}

std::string mitGeaendertemWert(const Datei& d)
{
    // A file that is refused or cut need not hold the P34 line at all, so the search below is kept
    // to whole files.
    if (d.parameter != Parameterausgang::Ganz)
        return d.inhalt;
    std::string text = d.inhalt;
    const std::string alt = "P____34 =    1600";
    const std::size_t p = text.find(alt);
    if (p == std::string::npos)
        throw std::runtime_error(d.name + " holds no line for P34");
    // Both values have four digits, so the columns behind the value keep their place.
    text.replace(p, alt.size(), "P____34 =    " + std::to_string(kGeaenderterWert));
    return text;
}

} // namespace qxr::test::dateimatrix
