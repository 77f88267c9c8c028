/*
 * Plays the windows and dialogs around the terminal and wires a whole terminal to them. The
 * dialogs that return an answer work alike: the call is recorded or counted, then answered from
 * the front of a queue the test filled, and an empty queue counts as cancelled. For the recording
 * window and the text input a hook runs while the dialog would be open, so a test can act
 * meanwhile. TerminalUmgebung adds the scripted port and virtual clock, and FakeBesuchsablage a
 * temporary folder that is removed with it.
 */
#include "support/Fakes.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace qxr::test {

void FakeMeldungen::Meldung(std::string_view titel, std::string_view text)
{
    verlauf.push_back({"Meldung", std::string(titel), std::string(text), 0});
    fortschrittSichtbar = false;
}

void FakeMeldungen::ProzessMsgIni(std::string_view titel)
{
    verlauf.push_back({"ProzessMsgIni", std::string(titel), {}, 0});
    fortschrittSichtbar = true;
    fortschritt = 0;
}

void FakeMeldungen::ProzessMsgAkt(int position)
{
    verlauf.push_back({"ProzessMsgAkt", {}, {}, position});
    fortschritt = position;
}

std::string FakeMeldungen::letzteMeldung() const
{
    // Walks back from the newest entry and stops at a progress start, so a message from before it
    // does not count: Meldung, ProzessMsgIni, ProzessMsgAkt gives an empty string. meldungen()
    // still counts that message.
    for (auto it = verlauf.rbegin(); it != verlauf.rend(); ++it) {
        if (it->art == "ProzessMsgIni")
            return {};
        if (it->art == "Meldung")
            return it->titel + ": " + it->text;
    }
    return {};
}

int FakeMeldungen::meldungen() const
{
    return static_cast<int>(
        std::count_if(verlauf.begin(), verlauf.end(), [](const Eintrag& e) { return e.art == "Meldung"; }));
}

void FakeHauptfenster::TabControl1ChangeAuto(int neu)
{
    if (neu == seite)
        return;
    seite = neu;
    seitenwechsel.push_back(neu);
}

std::optional<std::filesystem::path> FakeDateidialoge::DateiOeffnen(std::string_view titel,
                                                                    std::string_view filter,
                                                                    std::string_view vorschlag,
                                                                    std::string_view endung)
{
    return antwort(
        {"Oeffnen", std::string(titel), std::string(filter), std::string(vorschlag), std::string(endung)});
}

std::optional<std::filesystem::path> FakeDateidialoge::DateiSpeichern(std::string_view titel,
                                                                      std::string_view filter,
                                                                      std::string_view vorschlag,
                                                                      std::string_view endung)
{
    return antwort(
        {"Speichern", std::string(titel), std::string(filter), std::string(vorschlag), std::string(endung)});
}

std::optional<std::filesystem::path> FakeDateidialoge::antwort(Anfrage a)
{
    // Recorded before the queue is looked at, so cancelled requests are listed too.
    anfragen.push_back(std::move(a));
    if (antworten.empty())
        return std::nullopt;
    auto erste = std::move(antworten.front());
    antworten.pop_front();
    return erste;
}

void FakeDekodierfenster::On(std::string_view caption)
{
    captions.emplace_back(caption);
}

std::optional<Fahrtenauswahl> FakeAufzeichnungsdialoge::FahrtenAufzeichnen()
{
    ++einstellungenGezeigt;
    if (auswahlen.empty())
        return std::nullopt;
    auto erste = std::move(auswahlen.front());
    auswahlen.pop_front();
    return erste;
}

void FakeAufzeichnungsdialoge::MesswerteAufzeichnen()
{
    ++aufzeichnungGezeigt;
    aufzeichnungOffen = true;
    position = 0;
    // The flag is up while this hook runs: AufzeichnungBeenden() called from inside it returns
    // true, and after the return below false.
    if (waehrendAufzeichnung)
        waehrendAufzeichnung();
    aufzeichnungOffen = false;
}

bool FakeAufzeichnungsdialoge::AufzeichnungBeenden()
{
    if (!aufzeichnungOffen)
        return false;
    // Leaves the flag up; it falls when MesswerteAufzeichnen() returns.
    ++beendet;
    return true;
}

void FakeAufzeichnungsdialoge::PositionInc()
{
    if (aufzeichnungOffen)
        ++positionIncs;
    // Moves even when no recording is open, though the count above does not. Twenty steps go
    // round: 0, 5, up to 95, then 100 becomes 0.
    position += 5;
    if (position >= 100)
        position = 0;
}

Texteingabe::Ergebnis FakeTexteingabe::TextEingeben(std::string_view beschriftung, std::string_view vorschlag)
{
    anfragen.push_back({std::string(beschriftung), std::string(vorschlag)});
    // Copied before the hook runs, since the hook may change the text that vorschlag points to.
    const std::string zuerst(vorschlag);
    if (waehrend)
        waehrend();
    if (antworten.empty())
        return {false, zuerst, false};
    Antwort a = std::move(antworten.front());
    antworten.pop_front();
    // An answer without a text of its own returns the suggestion.
    return {a.ok, a.text ? *a.text : zuerst, a.geaendert};
}

std::optional<Diagrammkonfiguration::Auswahl> FakeDiagrammkonfiguration::Konfigurieren(const Auswahl& vorgabe)
{
    vorgaben.push_back(vorgabe);
    if (antworten.empty())
        return std::nullopt;
    auto a = antworten.front();
    antworten.pop_front();
    return a;
}

TerminalUmgebung::TerminalUmgebung()
{
    // The terminal is built last, from an umgebung whose pointers, clock and COM1 entry are
    // already in place.
    umgebung.diagrammkonfiguration = &diagrammkonfiguration;
    umgebung.unterschiedsfenster = &unterschiede;
    umgebung.rueckfrage = &rueckfrage;
    umgebung.diagrammbild = &diagrammbild;
    plattform.uhr = &uhr;
    port.oeffenbar = [this](const std::string& g) { return plattform.oeffenbar(g); };
    port.warumNicht = [this](const std::string& g) { return plattform.warumNicht(g); };
    plattform.portEintragen(1, "fake:COM1");
    terminal = std::make_unique<Terminal>(umgebung);
}

bool TerminalUmgebung::portWaehlen(std::string_view text)
{
    return test::portWaehlen(t().Link, text);
}

void TerminalUmgebung::mitOffenemPort()
{
    t().FormCreate();
    portWaehlen("COM1");
    nurOffenerPort(t().Link, uhr, plattform, port);
}

void TerminalUmgebung::empfangen(const std::vector<uint8_t>& bytes)
{
    port.empfangen(bytes);
    waechter.melden();
}

int TerminalUmgebung::zeileIndex(std::string_view text, int ab) const
{
    return test::zeileIndex(terminal->Protokoll, text, ab);
}

int TerminalUmgebung::zeilenAnzahl(std::string_view text) const
{
    return test::zeilenAnzahl(terminal->Protokoll, text);
}

FakeBesuchsablage::FakeBesuchsablage()
{
    std::error_code f;
    const auto tmp = std::filesystem::temp_directory_path(f);
    for (int i = 0; i < 1000; ++i) {
        auto p = tmp / ("qxr-besuch-" + std::to_string(std::rand()) + "-" + std::to_string(i));
        // False both for a name already taken and for an error, so a folder that existed before is
        // never adopted, and later deleted, as this object's own.
        if (std::filesystem::create_directory(p, f)) {
            eigen_ = p;
            break;
        }
    }
    basis = eigen_;
}

FakeBesuchsablage::~FakeBesuchsablage()
{
    std::error_code f;
    // Deletes eigen_, not basis, so pointing basis elsewhere does not cost that folder its files.
    // The error code keeps file system errors from being thrown out of the destructor.
    if (!eigen_.empty())
        std::filesystem::remove_all(eigen_, f);
}

std::vector<std::string> FakeBesuchsablage::dateien(const std::filesystem::path& ordner) const
{
    std::vector<std::string> namen;
    std::error_code f;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(ordner, f))
        namen.push_back(e.path().filename().string());
    // The order of a directory_iterator is unspecified, so the names are sorted to give the same
    // list each time.
    std::sort(namen.begin(), namen.end());
    return namen;
}

} // namespace qxr::test
