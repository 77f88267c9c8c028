#pragma once

#include "platform/VirtualClock.h"
#include "support/FakeLeitung.h"
#include "support/FakeLink.h"
#include "terminal/Oberflaeche.h"
#include "terminal/Terminal.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qxr::test {

// Records what the message window was asked to show.
class FakeMeldungen : public Meldungsfenster {
public:
    struct Eintrag {
        std::string art; // "Meldung", "ProzessMsgIni", "ProzessMsgAkt"
        std::string titel;
        std::string text;
        int position = 0;
    };
    void Meldung(std::string_view titel, std::string_view text) override;
    void ProzessMsgIni(std::string_view titel) override;
    void ProzessMsgAkt(int position) override;

    // The message now visible, as "Titel: Text"; empty when none.
    std::string letzteMeldung() const;
    int meldungen() const;

    std::vector<Eintrag> verlauf;
    bool fortschrittSichtbar = false;
    int fortschritt = 0;
};

// Records what the core asked of the main window.
class FakeHauptfenster : public Hauptfenster {
public:
    void TabControl1ChangeAuto(int seite) override;
    void MenuInitFreigeben(bool frei) override { menuInit = frei; }
    void SetCaption(std::string_view text) override { caption = text; }
    int TabIndex() const override { return seite; }

    int seite = 1;
    std::vector<int> seitenwechsel; // only real switches
    bool menuInit = false;
    std::string caption = "qxr-Terminal";
};

// Records every request for a file name and gives the scripted answers in
// order; with none left, the user cancels.
class FakeDateidialoge : public Dateidialoge {
public:
    struct Anfrage {
        std::string art; // "Oeffnen" or "Speichern"
        std::string titel;
        std::string filter;
        std::string vorschlag;
        std::string endung;
    };
    std::optional<std::filesystem::path> DateiOeffnen(std::string_view titel, std::string_view filter,
                                                      std::string_view vorschlag,
                                                      std::string_view endung) override;
    std::optional<std::filesystem::path> DateiSpeichern(std::string_view titel, std::string_view filter,
                                                        std::string_view vorschlag,
                                                        std::string_view endung) override;

    // The next dialog chooses this file.
    void waehlt(std::filesystem::path pfad) { antworten.emplace_back(std::move(pfad)); }
    // The next dialog is cancelled.
    void bricht() { antworten.emplace_back(std::nullopt); }

    std::vector<Anfrage> anfragen;
    std::deque<std::optional<std::filesystem::path>> antworten;

private:
    std::optional<std::filesystem::path> antwort(Anfrage a);
};

// Records what TForm3 was asked to show.
class FakeDekodierfenster : public Dekodierfenster {
public:
    void On(std::string_view caption) override;
    std::vector<std::string> captions; // one per showing
};

// The recording dialogs. "Fahrten aufzeichnen" gives the scripted answers
// in order (cancelled when none is left). The recording dialog stays open
// while waehrendAufzeichnung runs (it may run the virtual clock), then the
// user closes it.
class FakeAufzeichnungsdialoge : public Aufzeichnungsdialoge {
public:
    std::optional<Fahrtenauswahl> FahrtenAufzeichnen() override;
    void MesswerteAufzeichnen() override;
    void PositionInc() override;
    // Counts the closings asked for while the recording dialog was open;
    // the dialog itself stays "open" until waehrendAufzeichnung returns.
    bool AufzeichnungBeenden() override;

    std::deque<std::optional<Fahrtenauswahl>> auswahlen;
    std::function<void()> waehrendAufzeichnung;
    int einstellungenGezeigt = 0;
    int aufzeichnungGezeigt = 0;
    bool aufzeichnungOffen = false;
    int positionIncs = 0; // while the recording dialog was open
    int position = 0;     // TForm10's bar: 0 at showing, +5, 0 when full
    int beendet = 0;      // closings asked for by the core
};

// Records every device text dialog and gives the scripted answers in order;
// with none left, the user cancels.
class FakeTexteingabe : public Texteingabe {
public:
    struct Anfrage {
        std::string beschriftung;
        std::string vorschlag;
    };
    Ergebnis TextEingeben(std::string_view beschriftung, std::string_view vorschlag) override;

    // The next dialog closes with OK holding text, changed by the user.
    void tippt(std::string text) { antworten.push_back({true, std::move(text), true}); }
    // The next dialog closes with OK, the proposed text left as it was.
    void bestaetigt() { antworten.push_back({true, std::nullopt, false}); }
    // The next dialog is cancelled (after typing, if text is given).
    void bricht(std::optional<std::string> text = std::nullopt)
    {
        const bool getippt = text.has_value();
        antworten.push_back({false, std::move(text), getippt});
    }

    // Runs while a dialog is open: the timers go on meanwhile.
    std::function<void()> waehrend;
    std::vector<Anfrage> anfragen;

private:
    struct Antwort {
        bool ok;
        std::optional<std::string> text; // none: the proposal
        bool geaendert;
    };
    std::deque<Antwort> antworten;
};

// TForm6: records each preset and gives the scripted answers in order; with
// none left, the user cancels.
class FakeDiagrammkonfiguration : public Diagrammkonfiguration {
public:
    std::optional<Auswahl> Konfigurieren(const Auswahl& vorgabe) override;

    std::vector<Auswahl> vorgaben;
    std::deque<std::optional<Auswahl>> antworten;
};

// The list of differences: what it was last asked to show.
class FakeUnterschiedsfenster : public Unterschiedsfenster {
public:
    void UnterschiedeZeigen(std::string_view ueberschrift,
                            const std::vector<Parameterunterschied>& unterschiede) override
    {
        ++gezeigt;
        this->ueberschrift = ueberschrift;
        liste = unterschiede;
    }
    int gezeigt = 0;
    std::string ueberschrift;
    std::vector<Parameterunterschied> liste;
};

// Records every question and gives the scripted answers in order; with
// none left, the user answers "Nein".
class FakeRueckfrage : public Rueckfrage {
public:
    bool JaNeinFragen(std::string_view titel, std::string_view text) override
    {
        fragen.push_back(std::string(titel) + ": " + std::string(text));
        if (beimFragen)
            beimFragen();
        if (antworten.empty())
            return false;
        const bool ja = antworten.front();
        antworten.pop_front();
        return ja;
    }
    std::deque<bool> antworten;
    std::vector<std::string> fragen;
    // Runs while the question is open.
    std::function<void()> beimFragen;
};

// The picture of the diagram: the scripted sizes in order (cancelled when
// none is left), and every picture asked for with the scripted outcome.
class FakeDiagrammbild : public Diagrammbild {
public:
    std::optional<Groesse> GroesseWaehlen() override
    {
        ++groesseGefragt;
        if (groessen.empty())
            return std::nullopt;
        auto g = groessen.front();
        groessen.pop_front();
        return g;
    }
    DateiGeschrieben BildSpeichern(const std::filesystem::path& pfad, Groesse groesse) override
    {
        bilder.push_back({pfad, groesse});
        return ergebnis;
    }
    struct Bild {
        std::filesystem::path pfad;
        Groesse groesse;
    };
    std::deque<std::optional<Groesse>> groessen;
    int groesseGefragt = 0;
    std::vector<Bild> bilder;
    DateiGeschrieben ergebnis{true, {}};
};

// Where visits are kept: a folder of the test's own (removed at the end)
// unless basis is set; records what was shown and the reports asked for.
class FakeBesuchsablage : public Besuchsablage {
public:
    FakeBesuchsablage();
    ~FakeBesuchsablage() override;
    FakeBesuchsablage(const FakeBesuchsablage&) = delete;
    FakeBesuchsablage& operator=(const FakeBesuchsablage&) = delete;

    std::filesystem::path Basisordner() override { return basis; }
    std::string_view Wer() const override { return wer; }
    void ProtokollZeigen() override { ++gezeigt; }
    DateiGeschrieben BerichtSchreiben(const std::filesystem::path& ordner,
                                      const std::filesystem::path& pdf) override
    {
        berichte.push_back({ordner, pdf});
        return ergebnis;
    }
    // The files of the visit folder below the base, by name.
    std::vector<std::string> dateien(const std::filesystem::path& ordner) const;

    std::filesystem::path basis;
    std::string wer = "Terminal";
    int gezeigt = 0;
    struct Bericht {
        std::filesystem::path ordner, pdf;
    };
    std::vector<Bericht> berichte;
    DateiGeschrieben ergebnis{true, {}};

private:
    std::filesystem::path eigen_;
};

// A terminal core in virtual time with fake windows and a fake platform:
// the scriptable port `port` is COM1 of the device map ("fake:COM1"); list
// more with plattform.portEintragen() before FormCreate.
struct TerminalUmgebung {
    VirtualClock uhr;
    FakeMeldungen meldungen;
    FakeHauptfenster hauptfenster;
    FakeSerialPort port;
    FakePlattform plattform{port};
    FakeEmpfangswaechter waechter;
    FakeDateidialoge dialoge;
    FakeDekodierfenster dekodierfenster;
    FakeAufzeichnungsdialoge aufzeichnung;
    FakeTexteingabe texteingabe;
    FakeDiagrammkonfiguration diagrammkonfiguration;
    FakeUnterschiedsfenster unterschiede;
    FakeRueckfrage rueckfrage;
    FakeDiagrammbild diagrammbild;
    Umgebung umgebung{uhr,      meldungen,    hauptfenster,     plattform,    waechter,
                      &dialoge, &texteingabe, &dekodierfenster, &aufzeichnung};
    std::unique_ptr<Terminal> terminal;

    TerminalUmgebung();
    Terminal& t() { return *terminal; }

    // Selects the port box item of that text and runs the port choice;
    // false when there is no such item.
    bool portWaehlen(std::string_view text);
    // FormCreate, then COM1 chosen; stops the connection check the choice
    // started and clears the protocol log and what was written, so a test
    // starts with an open port and nothing else.
    void mitOffenemPort();
    // Bytes arrive from the device: queued, and the watch runs the receive
    // loop when it is armed.
    void empfangen(const std::vector<uint8_t>& bytes);
    const std::vector<std::string>& protokoll() const { return terminal->Protokoll.Lines(); }
    // Index of the first protocol line equal to text from start on, or -1.
    int zeileIndex(std::string_view text, int ab = 0) const;
    int zeilenAnzahl(std::string_view text) const;
};

} // namespace qxr::test
