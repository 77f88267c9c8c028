// fuzz_saat: the seed corpora of the fuzz targets, made of what the
// terminal and qxr-sim really write and send. The terminal core runs
// against the in-process simulator as a user would drive it: it reads the
// set, the identification and the event log, saves its files, and every
// exchange of fuzz_empfang is recorded on the line, the answers as that
// target's script, the requests as fuzz_sim's.
//
// Usage: fuzz_saat <folder>. Writes the folders parameter (.qxp, for both
// parameter targets), import (.ap), fahrt (.qxw), ereignis (.qxe), empfang
// and sim, each a few KB.

#include "SimPort.h"
#include "Umrichter.h"
#include "dictionary/ImportTabelle.h"
#include "fuzz/Skripte.h"
#include "support/FakeLeitung.h"
#include "support/Fakes.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qxr;
namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Scripts longer than this are cut (the fuzzers' longest input is 4 KB).
constexpr size_t kSkriptMax = 4096;
// Data lines of a trip file seed (236 bytes each; the longest input of
// fuzz_fahrtdatei is 4 KB).
constexpr int kFahrtZeilen = 15;
// Parameter lines of a parameter file seed.
constexpr int kParameterJeDatei = 12;

void schreiben(const fs::path& pfad, const std::string& inhalt)
{
    std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
    f.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
    if (!f) {
        std::fprintf(stderr, "fuzz_saat: %s nicht geschrieben\n", pfad.string().c_str());
        std::exit(1);
    }
}

void schreiben(const fs::path& pfad, const Bytes& inhalt)
{
    schreiben(pfad, std::string(inhalt.begin(), inhalt.end()));
}

std::string lesen(const fs::path& pfad)
{
    std::ifstream f(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The simulator's link with every read and write noted at the clock's time.
class Mitschnitt : public SerialPort {
public:
    struct Ereignis {
        bool gelesen; // else written
        int64_t ms;
        Bytes bytes;
    };

    Mitschnitt(SerialPort& port, const VirtualClock& uhr) : port_(port), uhr_(uhr) {}

    bool open(const std::string& geraet) override { return port_.open(geraet); }
    bool isOpen() const override { return port_.isOpen(); }
    bool configure(uint32_t baud) override { return port_.configure(baud); }
    bool write(const uint8_t* daten, size_t n) override
    {
        ereignisse.push_back({false, uhr_.now(), Bytes(daten, daten + n)});
        return port_.write(daten, n);
    }
    uint32_t clearErrors(size_t& wartend) override { return port_.clearErrors(wartend); }
    long read(uint8_t* ziel, size_t n) override
    {
        const long k = port_.read(ziel, n);
        if (k > 0)
            ereignisse.push_back({true, uhr_.now(), Bytes(ziel, ziel + k)});
        return k;
    }
    void close() override { port_.close(); }
    bool verloren() const override { return port_.verloren(); }

    std::vector<Ereignis> ereignisse;

private:
    SerialPort& port_;
    const VirtualClock& uhr_;
};

// A terminal core against the in-process simulator, started as the fuzz
// targets start: COM1 open, no exchange run yet.
struct Sitzung {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    sim::Umrichter geraet;
    sim::SimPort link{u.uhr, geraet};
    sim::SimEmpfangswaechter linkWaechter;
    Mitschnitt mitschnitt{link, u.uhr};
    int64_t beginn = 0; // the clock when the port was ready

    Sitzung()
    {
        u.plattform.portErsetzen(mitschnitt);
        u.waechter.weiter = &linkWaechter;
        t.FormCreate();
        test::portWaehlen(t.Link, "COM1");
        test::nurOffenerPort(t.Link, u.uhr, u.plattform, u.port);
        mitschnitt.ereignisse.clear();
        beginn = u.uhr.now();
    }
    // The terminal lets go of the link's watch before the link goes.
    ~Sitzung() { u.terminal.reset(); }

    bool laeuft() const
    {
        for (const IdleTimer* z :
             {&t.IdleTimer_System, &t.IdleTimer_EEPROM, &t.IdleTimer_ParameterRx,
              &t.IdleTimer_ParametersatzTx, &t.IdleTimer_ParameterChanged, &t.IdleTimer_EreignisAbfrage,
              &t.IdleTimer_Ack, &t.IdleTimer_AckNrChk, &t.IdleTimer_MesswertTimeOut})
            if (z->enabled())
                return true;
        return false;
    }
    // Until the exchanges started are over.
    void abwarten()
    {
        u.uhr.advanceUntil([this] { return !laeuft(); }, 60'000);
        u.uhr.advance(50);
    }
};

// fuzz_empfang's script of a session: the start of exchange `start` (with
// its bytes), then what the terminal read, when it read it.
Bytes empfangsskript(const Bytes& start, const Sitzung& sitzung)
{
    using namespace test::empfangsskript;
    Bytes s{Starten};
    s.insert(s.end(), start.begin(), start.end());
    int64_t jetzt = sitzung.beginn;
    for (const auto& e : sitzung.mitschnitt.ereignisse) {
        if (!e.gelesen)
            continue;
        while (jetzt < e.ms) {
            const int64_t n = std::min<int64_t>(255, (e.ms - jetzt + WartenMs - 1) / WartenMs);
            s.push_back(Warten);
            s.push_back(static_cast<uint8_t>(n));
            jetzt += n * WartenMs;
        }
        for (size_t i = 0; i < e.bytes.size(); i += RohMax) {
            const size_t n = std::min(RohMax, e.bytes.size() - i);
            s.push_back(Roh);
            s.push_back(static_cast<uint8_t>(n - 1));
            s.insert(s.end(), e.bytes.begin() + static_cast<long>(i),
                     e.bytes.begin() + static_cast<long>(i + n));
        }
        if (s.size() >= kSkriptMax)
            break;
    }
    s.resize(std::min(s.size(), kSkriptMax));
    return s;
}

// fuzz_sim's script of a session: what the terminal sent, when it sent it,
// with time for the answers after each request.
Bytes simskript(uint8_t kopf, const Bytes& stoerung, const Sitzung& sitzung)
{
    using namespace test::simskript;
    Bytes s{kopf};
    s.insert(s.end(), stoerung.begin(), stoerung.end());
    int64_t jetzt = sitzung.beginn;
    for (const auto& e : sitzung.mitschnitt.ereignisse) {
        if (e.gelesen)
            continue;
        while (jetzt < e.ms) {
            const int64_t n = std::min<int64_t>(255, e.ms - jetzt);
            s.push_back(Warten);
            s.push_back(static_cast<uint8_t>(n));
            jetzt += n;
        }
        for (size_t i = 0; i < e.bytes.size(); i += RohMax) {
            const size_t n = std::min(RohMax, e.bytes.size() - i);
            s.push_back(Roh);
            s.push_back(static_cast<uint8_t>(n - 1));
            s.insert(s.end(), e.bytes.begin() + static_cast<long>(i),
                     e.bytes.begin() + static_cast<long>(i + n));
        }
        if (s.size() >= kSkriptMax)
            break;
    }
    s.push_back(Warten);
    s.push_back(255);
    s.resize(std::min(s.size(), kSkriptMax));
    return s;
}

// Every exchange of fuzz_empfang against the simulator.
void austausche(const fs::path& empfang, const fs::path& simOrdner)
{
    // Exchange 8 writes one parameter: number, address, value.
    const Bytes parameter{8, 5, 0x05, 0x00, 0x2C, 0x01};
    // A few of the faults fuzz_sim knows, with their bytes.
    const std::vector<Bytes> stoerungen{{test::simskript::OhneStoerung}, {4, 7, 2}, {8, 1}};
    for (uint8_t a = 0; a < test::empfangsskript::kAustausche; ++a) {
        const Bytes start = a == 8 ? parameter : Bytes{a};
        Sitzung s;
        test::satzZumSenden(s.t.Parameter);
        test::Eingabe e(start.data(), start.size());
        test::austauschStarten(s.t, e);
        s.abwarten();
        const std::string name = "austausch-" + std::to_string(a);
        schreiben(empfang / name, empfangsskript(start, s));
        const Bytes& stoerung = stoerungen[a % stoerungen.size()];
        schreiben(simOrdner / name, simskript(a & 1, stoerung, s));
    }
}

// Parameter files as the terminal saves them: the set, the device and a
// note, read from the simulator. Each seed holds a slice of the lines, so
// that every attribute form is in some seed and no seed is long.
void parameterdateien(const fs::path& ordner, const fs::path& arbeit)
{
    Sitzung s;
    s.t.MenuItem_RdGerClick();
    s.abwarten();
    s.t.MenuItem_ParRxAlClick();
    s.abwarten();
    s.t.Info.SetText("Anlage Gr\xFCnstra\xDF"
                     "e 5\r\n\r\n\xC4nderung: Motor getauscht, 450 \xB5Vs");
    const fs::path voll = arbeit / "voll.qxp";
    s.u.dialoge.waehlt(voll);
    s.t.MenuItem_ParSichernClick();

    Memo m;
    m.SetText(lesen(voll));
    const std::vector<std::string>& z = m.Lines();
    const auto anfang = std::find(z.begin(), z.end(), "<Parameter>");
    const auto ende = std::find(z.begin(), z.end(), "</Parameter>");
    if (anfang == z.end() || ende == z.end()) {
        std::fputs("fuzz_saat: die Parameterdatei hat keinen Parameterteil\n", stderr);
        std::exit(1);
    }
    const std::vector<std::string> kopf(z.begin(), anfang + 1);
    const std::vector<std::string> zeilen(anfang + 1, ende);
    for (size_t i = 0; i < zeilen.size(); i += kParameterJeDatei) {
        std::string text;
        for (const std::string& k : kopf)
            text += k + "\r\n";
        for (size_t k = i; k < std::min(zeilen.size(), i + kParameterJeDatei); ++k)
            text += zeilen[k] + "\r\n";
        text += "</Parameter>\r\n";
        char name[32];
        std::snprintf(name, sizeof name, "teil-%03zu.qxp", i);
        schreiben(ordner / name, text);
    }
    // The looser forms the reader takes: tags in small letters, no end tag,
    // a mark, a bit code, comments, items in another order.
    schreiben(ordner / "lose.qxp", "<parameter>\n"
                                   " * P_Nenn : P0 = 550 kW // getauscht\n"
                                   "   Freigaben : B5P103 = 1\n"
                                   "*  Drehzahl : P___1 = -125 U/min Def=0 Atr=0x8901 Max=1000 Min=-1000\n"
                                   "   : P__127 = 65535 Atr=0xA100\n"
                                   "   Flu\xDF : P____3 =  300 \xB5Vs  Atr=$B100\n");
}

// Images of the older family, both sizes, with values that each entry kind
// reads in a way of its own: ordinary ones, the edges of the types, and
// every bit set. The import's lines are parameter file seeds too.
void importbilder(const fs::path& ordner, const fs::path& parameter)
{
    auto fuellen = [](auto& tabelle, Bytes& bild, int variante) {
        auto wort = [&](size_t a, uint32_t w, size_t n) {
            for (size_t i = 0; i < n && a + i < bild.size(); ++i)
                bild[a + i] = static_cast<uint8_t>(w >> (8 * i));
        };
        for (const ImportEintrag& e : tabelle) {
            if (e.Adresse < 0)
                continue;
            const auto a = static_cast<size_t>(e.Adresse);
            const bool grenze = variante == 1;
            switch (e.Art) {
            case ImportArt::Byte:
                wort(a, grenze ? 255 : 3, 1);
                break;
            case ImportArt::Bit:
                if (!grenze)
                    bild[a] = static_cast<uint8_t>(bild[a] | 1u << (e.Attribut & 0x0F));
                break;
            case ImportArt::Ganzzahl32:
                wort(a, grenze ? 0x80000000u : 70000u, 4);
                break;
            case ImportArt::Zehntel:
                wort(a, grenze ? static_cast<uint16_t>(-5) : 125, 2);
                break;
            case ImportArt::ZehntelGerundet:
            case ImportArt::Bild256Zehntel:
                wort(a, grenze ? static_cast<uint16_t>(-15) : 55, 2);
                break;
            case ImportArt::EinsZweiGetauscht:
                wort(a, grenze ? 2 : 1, 2);
                break;
            case ImportArt::MalZehn:
                wort(a, grenze ? 0x8000 : 42, 2);
                break;
            case ImportArt::Text: {
                const std::string text =
                    grenze ? std::string("\x01\xFF\x80\x7F\x81 ;=://", 11) : "Anlage A1 ";
                for (size_t i = 0; i < (e.Attribut & 0xFFu); ++i)
                    wort(a + i, static_cast<uint8_t>(text[i % text.size()]), 1);
                break;
            }
            default: // the 16-bit kinds
                wort(a, grenze ? 0x8000 : 1234, 2);
                break;
            }
        }
        if (variante == 2)
            std::fill(bild.begin(), bild.end(), 0xFF);
    };
    for (int variante = 0; variante < 3; ++variante) {
        Bytes gross(kImportBild512, 0);
        fuellen(ImportTabelle512, gross, variante);
        Bytes klein(kImportBild256, 0);
        fuellen(ImportTabelle256, klein, variante);
        const std::string v = std::to_string(variante);
        for (const auto& [name, bild] :
             {std::pair{"512-" + v + ".ap", gross}, std::pair{"256-" + v + ".ap", klein}}) {
            schreiben(ordner / name, bild);
            test::TerminalUmgebung u;
            u.t().FormCreate();
            u.dialoge.waehlt(ordner / name);
            u.t().MenuItem_ImportClick();
            schreiben(parameter / ("import-" + name + ".qxp"), u.t().Parameter2.Text());
        }
    }
}

// Trip files as the terminal writes them, by hand and automatically, of
// the recording the simulator holds: its start and the middle of the trip.
void fahrtdateien(const fs::path& ordner)
{
    sim::Geraeteoptionen g;
    g.fehlerfahrtAlle = 1;
    sim::Umrichter geraet(g);
    const std::vector<sim::Messwertsatz>& fahrt = geraet.fahrt().aufzeichnung();
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    t.FormCreate();
    t.Geraetedaten[Geraetetexte::kGeraeteNr] = "11-04711        ";
    int nummer = 0;
    for (const size_t von : {size_t{0}, fahrt.size() / 2}) {
        Fahrtaufzeichnung& a = t.Aufzeichnung;
        a.MesswertAnzahl = 0;
        for (size_t i = von; i < std::min(fahrt.size(), von + kFahrtZeilen); ++i)
            a.ZeileAnfuegen() = fahrt[i];
        const std::string n = std::to_string(nummer++);
        u.dialoge.waehlt(ordner / ("hand-" + n + ".qxw"));
        t.MenuItem_MesswerteSpeichernClick();

        a.AutoVerzeichnis = ordner;
        a.FahrtZeitstempel = "2013.05.17--08:15:42";
        const uint8_t fehler =
            static_cast<uint8_t>(a.MesswertPuffer[a.MesswertAnzahl][sim::Wort::ErrStat] >> 8);
        t.Fahrtdateien.AutoDateiSchreiben(von == 0 ? fehler : 0x23);
        fs::rename(ordner / Fahrtdatei::AutoDateiname(t.Geraetedaten.GeraeteNr(), a.FahrtZeitstempel),
                   ordner / ("auto-" + n + ".qxw"));
    }
}

// Event logs as the terminal saves them, read from the simulator with and
// without the deleted entries, after the identification filled the device
// part.
void ereignisdateien(const fs::path& ordner)
{
    for (const bool alle : {true, false}) {
        Sitzung s;
        s.t.MenuItem_RdGerClick();
        s.abwarten();
        if (alle)
            s.t.MenuItem_EreignlogAlleClick();
        else
            s.t.MenuItem_EreignlogEintraegeClick();
        s.abwarten();
        s.u.dialoge.waehlt(ordner / (alle ? "alle.qxe" : "eintraege.qxe"));
        s.t.MenuItem_EreignlogSpeichernClick();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Aufruf: fuzz_saat <Ordner>\n", stderr);
        return 1;
    }
    const fs::path ziel = argv[1];
    const fs::path arbeit = ziel / "arbeit";
    for (const char* o : {"parameter", "import", "fahrt", "ereignis", "empfang", "sim", "arbeit"})
        fs::create_directories(ziel / o);

    austausche(ziel / "empfang", ziel / "sim");
    parameterdateien(ziel / "parameter", arbeit);
    importbilder(ziel / "import", ziel / "parameter");
    fahrtdateien(ziel / "fahrt");
    ereignisdateien(ziel / "ereignis");
    fs::remove_all(arbeit);
    return 0;
}
