// The trip buffer and the ways of filling it, against a scripted port in
// virtual time: the intake of 'M' frames, "Messdaten abfragen", manual
// recording, the fetch of the stored recording and the finish step.
#include "measurement/MessHilfen.h"

#include <gtest/gtest.h>

namespace qxr {
namespace {

using test::anfragen;
using test::messRahmen;
using test::worte;

// Request types, found at byte 3 of a request. With kMessdaten, data byte 5 carries the order:
// 0x8C starts or renews the stream, 0x01 asks for one record, 0x00 stops it.
constexpr uint8_t kMessdaten = 0x97;
constexpr uint8_t kGespeichert = 0x9A;

// u must stay the first member: t, a and g are references into it, and members are initialised in
// the order of their declaration.
struct Aufzeichnung : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    Fahrtaufzeichnung& a = t.Aufzeichnung;
    StringGrid& g = t.Messwerte.StringGrid_Mess;
    test::FakeDiagramm dia;

    void SetUp() override
    {
        u.mitOffenemPort();
        a.DiagrammAnbinden(&dia);
        // Neither the grid's page (3) nor the diagram's (4), so a page change made by the finish
        // step can be seen.
        u.hauptfenster.seite = 1;
    }

    void rahmen(const std::vector<uint16_t>& w) { u.empfangen(messRahmen(w)); }
    void rahmen(int nr) { rahmen(worte(nr)); }
    // The requests written since the last call, as (type, data byte 5).
    std::vector<std::pair<int, int>> gesendet()
    {
        // Fetching the bytes empties the port, so a call whose result is dropped serves to forget
        // earlier requests. A request of five bytes or fewer has no data byte 5 and shows -1.
        std::vector<std::pair<int, int>> out;
        for (const auto& r : anfragen(u.port.abholen()))
            out.emplace_back(r[3], r.size() > 5 ? r[5] : -1);
        return out;
    }
    // Records are numbered from 1: MesswertAnzahl is both the count and the row of the newest
    // record.
    MesswertSatz zeile(int r) const { return a.MesswertPuffer[static_cast<size_t>(r)]; }
    static MesswertSatz satz(const std::vector<uint16_t>& w)
    {
        MesswertSatz s{};
        std::copy_n(w.begin(), std::min<size_t>(w.size(), s.size()), s.begin());
        return s;
    }
};

using Anfragen = std::vector<std::pair<int, int>>;

TEST_F(Aufzeichnung, EveryFrameLengthIsTakenAsItsWords)
{
    t.Verkehr.IdleTimer_RxEnable();
    // A row an earlier recording left behind.
    a.MesswertPuffer[2].fill(0xEEEE);

    std::vector<uint16_t> lang = worte(1);
    // Eight words more than a record holds. L counts four bytes besides the words: 4 + 2 * 38 =
    // 80.
    for (int k = 30; k < 38; ++k)
        lang.push_back(static_cast<uint16_t>(0xA000 + k)); // L = 80
    rahmen(lang);
    EXPECT_EQ(a.MesswertAnzahl, 1);
    EXPECT_EQ(zeile(1), satz(worte(1)));

    // Row 2 was filled with 0xEEEE above, so words 3 to 29 show whether taking a row also zeroes
    // what the frame does not bring.
    rahmen(std::vector<uint16_t>{0x0081, 0x1234, 0xFFFF}); // L = 10
    EXPECT_EQ(a.MesswertAnzahl, 2);
    MesswertSatz kurz{};
    kurz[0] = 0x0081;
    kurz[1] = 0x1234;
    kurz[2] = 0xFFFF;
    EXPECT_EQ(zeile(2), kurz) << "the earlier row's words must not stay";

    u.empfangen(test::geraeteRahmen(0x4D, 0)); // L = 4: no record
    EXPECT_EQ(a.MesswertAnzahl, 2);
    // One byte makes no whole word: the record is counted, but its words are zero.
    u.empfangen(test::geraeteRahmen(0x4D, 0, {0x11})); // L = 5: a record without words
    EXPECT_EQ(a.MesswertAnzahl, 3);
    EXPECT_EQ(zeile(3), MesswertSatz{});
    EXPECT_EQ(t.Verkehr.MesswertDatensatz[1], 0) << "a frame is taken once";
    // Frames outside a recording go to the buffer only.
    EXPECT_TRUE(gesendet().empty());
    EXPECT_TRUE(dia.aufrufe.empty());
}

// The count starts two rows short of the end: frames 1 and 2 take rows 31998 and 31999, frames 3
// to 5 are dropped with one line in the log and no message box.
TEST_F(Aufzeichnung, AFullBufferKeepsItsRecordsAndSaysSoOnce)
{
    t.Verkehr.IdleTimer_RxEnable();
    a.MesswertAnzahl = Fahrtaufzeichnung::kMesswertMax - 2;
    for (int nr = 1; nr <= 5; ++nr)
        rahmen(nr);
    EXPECT_EQ(a.MesswertAnzahl, 31999);
    EXPECT_EQ(zeile(31998), satz(worte(1)));
    EXPECT_EQ(zeile(31999), satz(worte(2))) << "the last row is not written over";
    EXPECT_EQ(u.zeilenAnzahl("Messwertspeicher voll: weitere Messwerte werden nicht gespeichert"), 1);
    EXPECT_EQ(u.meldungen.meldungen(), 0);

    // Room again: the next full buffer is reported again.
    t.MenuItem_MesswertFensterLoeschenClick();
    rahmen(6);
    EXPECT_EQ(zeile(1), satz(worte(6)));
    // Setting the count replaces 31998 more frames. The clearing above must have re-armed the
    // report, or frame 7 would be dropped without a second line.
    a.MesswertAnzahl = Fahrtaufzeichnung::kMesswertMax;
    rahmen(7);
    EXPECT_EQ(u.zeilenAnzahl("Messwertspeicher voll: weitere Messwerte werden nicht gespeichert"), 2);
}

// The recording dialog of the program: the core may close it.
struct SchliessbareDialoge : test::FakeAufzeichnungsdialoge {
    bool AufzeichnungBeenden() override
    {
        ++beendet;
        return true;
    }
    int beendet = 0;
};

// The frame that takes the last row must stop the recording from inside the reception, while the
// dialog is still open. 31994 rows are in use at the start, so frames 1 to 5 take rows 31995 to
// 31999.
TEST_F(Aufzeichnung, AManualRecordingStopsWhenTheBufferIsFull)
{
    SchliessbareDialoge dialoge;
    u.umgebung.aufzeichnungsdialoge = &dialoge;
    // An earlier recording left all but five rows in use.
    for (int r = 1; r <= Fahrtaufzeichnung::kMesswertMax - 5; ++r)
        a.ZeileAnfuegen()[0] = static_cast<uint16_t>(r);
    Anfragen beimVollwerden, danach;
    int beendetBeimVollwerden = -1;
    dialoge.waehrendAufzeichnung = [&] {
        // Drops the start request, so that beimVollwerden holds just what the filling of the
        // buffer sends.
        gesendet();
        for (int nr = 1; nr <= 5; ++nr)
            rahmen(nr);
        beimVollwerden = gesendet();
        beendetBeimVollwerden = dialoge.beendet;
        // Checked inside the callback, because closing the dialog clears both flags as well and
        // would hide a stop that came too late.
        EXPECT_FALSE(a.MessungAktiv);
        EXPECT_FALSE(a.MessungDauer);
        // The stream stops a little later; those frames find no room.
        for (int nr = 6; nr <= 70; ++nr)
            rahmen(nr);
        // With the first five these make 70 frames, past the 64 after which a running recording
        // renews its stream.
        danach = gesendet();
    };
    t.MenuItem_MessdatenAufzeichnenClick();

    EXPECT_EQ(beimVollwerden, (Anfragen{{kMessdaten, 0x00}})) << "the stream is stopped at once";
    EXPECT_EQ(beendetBeimVollwerden, 1);
    EXPECT_TRUE(danach.empty()) << "no renewal after the end";
    EXPECT_EQ(a.MesswertAnzahl, 31999);
    EXPECT_EQ(zeile(31994)[0], 31994) << "every record held stays";
    EXPECT_EQ(zeile(31995), satz(worte(1)));
    EXPECT_EQ(zeile(31999), satz(worte(5)));
    // The message cuts the time to whole seconds: 639 = 10 * 60 + 39.
    ASSERT_EQ(u.meldungen.meldungen(), 1);
    // 31999 records of 20 ms: 639.98 s.
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Messwertspeicher voll: 10 min 39 s aufgezeichnet (31999 "
                                           "Messwerte), die Aufzeichnung wurde beendet.");
    EXPECT_EQ(u.zeilenAnzahl("Messwertspeicher voll: weitere Messwerte werden nicht gespeichert"), 0)
        << "said once, by the message";
    // Closing the dialog ran the stop as always: grid and diagram.
    EXPECT_EQ(dia.aufrufe, std::vector<std::string>{"Auffrischen"});
    // The grid gets 16 rows more than there are records. The cell checked next is 500, the first
    // word of worte(5): word k of worte(nr) is k + 100 * nr.
    EXPECT_EQ(g.RowCount(), 31999 + 16);
    EXPECT_EQ(g.Cells(1, 31999), "0x01F4");

    // After "Messwert-Fenster loeschen" the next recording runs as ever.
    t.MenuItem_MesswertFensterLoeschenClick();
    dialoge.waehrendAufzeichnung = [&] {
        for (int nr = 1; nr <= 3; ++nr)
            rahmen(nr);
        EXPECT_TRUE(a.MessungAktiv);
    };
    t.MenuItem_MessdatenAufzeichnenClick();
    EXPECT_EQ(a.MesswertAnzahl, 3);
    EXPECT_EQ(u.meldungen.meldungen(), 1);
}

// The start sends 0x8C once, then frames 64 and 128 each renew it and raise positionIncs by one.
// Frame 65 belongs to the first batch to show that the next frame does not repeat the renewal.
TEST_F(Aufzeichnung, ManualRecordingRenewsTheStreamEvery64Frames)
{
    Anfragen waehrend65, waehrend128;
    int incs65 = 0;
    u.aufzeichnung.waehrendAufzeichnung = [&] {
        EXPECT_TRUE(a.MessungAktiv);
        EXPECT_TRUE(a.MessungDauer);
        for (int nr = 1; nr <= 65; ++nr)
            rahmen(nr);
        waehrend65 = gesendet();
        incs65 = u.aufzeichnung.positionIncs;
        for (int nr = 66; nr <= 128; ++nr)
            rahmen(nr);
        waehrend128 = gesendet();
    };
    t.MenuItem_MessdatenAufzeichnenClick();

    EXPECT_EQ(u.aufzeichnung.aufzeichnungGezeigt, 1);
    EXPECT_EQ(waehrend65, (Anfragen{{kMessdaten, 0x8C}, {kMessdaten, 0x8C}}));
    EXPECT_EQ(incs65, 1);
    EXPECT_EQ(waehrend128, (Anfragen{{kMessdaten, 0x8C}}));
    EXPECT_EQ(u.aufzeichnung.positionIncs, 2);
    // Closing the dialog stops the recording.
    EXPECT_EQ(gesendet(), (Anfragen{{kMessdaten, 0x00}}));
    EXPECT_FALSE(a.MessungAktiv);
    EXPECT_FALSE(a.MessungDauer);
    EXPECT_EQ(a.MesswertAnzahl, 128);
    // The finish step: diagram, grid, page.
    EXPECT_EQ(dia.aufrufe, std::vector<std::string>{"Auffrischen"});
    EXPECT_EQ(g.RowCount(), 144);
    EXPECT_EQ(g.Cells(1, 1), "0x0064");
    // Column s shows word s - 1, so column 9 holds word 8 of record 128: 8 + 100 * 128.
    EXPECT_EQ(g.Cells(9, 128), Messwert2Text(8 + 12800, 8));
    EXPECT_EQ(u.hauptfenster.seitenwechsel, std::vector<int>{4});
}

// Renewing the stream must not discard input that waits in the port. Two frames are slipped in
// during the pass for record 64; if the renewal emptied the input, the buffer would end at 64
// instead of 66.
TEST_F(Aufzeichnung, TheRenewalKeepsTheRecordsAlreadyOnTheLine)
{
    u.aufzeichnung.waehrendAufzeichnung = [&] {
        for (int nr = 1; nr < 64; ++nr)
            rahmen(nr);
        // Records 65 and 66 arrive while the loop works on 64, whose pass
        // renews the stream.
        u.port.nachLesen = [&] {
            u.port.nachLesen = nullptr;
            u.port.empfangen(messRahmen(worte(65)));
            u.port.empfangen(messRahmen(worte(66)));
        };
        rahmen(64);
        EXPECT_EQ(gesendet(), (Anfragen{{kMessdaten, 0x8C}, {kMessdaten, 0x8C}}));
        u.uhr.advance(10);
    };
    t.MenuItem_MessdatenAufzeichnenClick();
    ASSERT_EQ(a.MesswertAnzahl, 66);
    for (int r = 63; r <= 66; ++r)
        EXPECT_EQ(zeile(r), satz(worte(r))) << r;
}

TEST_F(Aufzeichnung, ARecordingAppendsUntilTheWindowIsCleared)
{
    auto aufzeichnen = [&](int von, int bis) {
        // von and bis are captured by value because the function stays stored in the fake dialogs
        // after this call has returned.
        u.aufzeichnung.waehrendAufzeichnung = [&, von, bis] {
            for (int nr = von; nr <= bis; ++nr)
                rahmen(nr);
        };
        t.MenuItem_MessdatenAufzeichnenClick();
    };
    aufzeichnen(1, 3);
    aufzeichnen(4, 5);
    EXPECT_EQ(a.MesswertAnzahl, 5);
    EXPECT_EQ(zeile(4), satz(worte(4)));
    EXPECT_EQ(g.Cells(1, 5), "0x01F4");

    t.MenuItem_MesswertFensterLoeschenClick();
    EXPECT_EQ(a.MesswertAnzahl, 0);
    EXPECT_EQ(dia.aufrufe.back(), "Leeren");
    for (int r = 1; r < g.RowCount(); ++r)
        for (int s = 0; s < g.ColCount(); ++s)
            ASSERT_EQ(g.Cells(s, r), "") << s << "," << r;
    EXPECT_EQ(g.Cells(1, 0), "Status") << "titles stay";
    EXPECT_EQ(g.Cells(30, 0), "30");

    aufzeichnen(7, 7);
    EXPECT_EQ(a.MesswertAnzahl, 1);
    EXPECT_EQ(zeile(1), satz(worte(7)));
}

// The stop is clicked with no recording running and still goes through the finish step. Page 3 is
// the grid and is left alone; from the other pages the step goes to the diagram on page 4.
TEST_F(Aufzeichnung, TheFinishStepShowsTheDiagramUnlessTheGridIsInFront)
{
    for (int seite : {0, 1, 2, 3, 4, 5, 6, 7}) {
        u.hauptfenster.seite = seite;
        u.hauptfenster.seitenwechsel.clear();
        t.MenuItem_MessdatenAufzStoppenClick();
        EXPECT_EQ(u.hauptfenster.seite, seite == 3 ? 3 : 4) << seite;
    }
}

TEST_F(Aufzeichnung, GridRowsFollowTheRecordsAndLaterRowsKeepTheirTexts)
{
    t.Verkehr.IdleTimer_RxEnable();
    for (int nr = 1; nr <= 200; ++nr)
        rahmen(nr);
    t.MenuItem_MessdatenAufzStoppenClick();
    EXPECT_EQ(g.RowCount(), 216);
    EXPECT_EQ(g.Cells(7, 200), "2000,6"); // Zeit: 20006 tenths

    // Only five rows held now: rows 6..127 keep what they showed.
    a.MesswertAnzahl = 5;
    t.MenuItem_MessdatenAufzStoppenClick();
    // 5 + 16 would be 21 rows, but the grid is not made smaller than 128. Row 127 is therefore
    // still there, with word 6 of record 127: 6 + 12700 tenths.
    EXPECT_EQ(g.RowCount(), 128);
    EXPECT_EQ(g.Cells(7, 127), "1270,6");
}

// The request turns the reception on but starts no recording. No finish step follows, and it is
// that step which rebuilds the grid.
TEST_F(Aufzeichnung, ASingleRecordIsAskedForAndStoredButNotShownYet)
{
    t.MenuItem_MessdatenRdClick();
    EXPECT_EQ(gesendet(), (Anfragen{{kMessdaten, 0x01}}));
    EXPECT_TRUE(t.IdleTimer_Rx.enabled());
    rahmen(3);
    EXPECT_EQ(a.MesswertAnzahl, 1);
    EXPECT_EQ(g.Cells(1, 1), "") << "shown at the next rebuild";
    EXPECT_FALSE(a.MessungAktiv);
}

TEST_F(Aufzeichnung, ARunningRecordingRefusesTheSingleRecordAndTheFetch)
{
    Anfragen waehrend;
    u.aufzeichnung.waehrendAufzeichnung = [&] {
        gesendet();
        t.MenuItem_MessdatenRdClick();
        t.MenuItem_MesswerteGespeichertReqClick();
        waehrend = gesendet();
    };
    t.MenuItem_MessdatenAufzeichnenClick();
    EXPECT_TRUE(waehrend.empty());
    EXPECT_FALSE(t.IdleTimer_MesswertTimeOut.enabled());
}

TEST_F(Aufzeichnung, TheFetchEndsAfter333MsWithoutAFrame)
{
    t.MenuItem_MessdatenRdClick(); // leaves data byte 5 at 0x01
    gesendet();
    t.MenuItem_MesswerteGespeichertReqClick();
    // The fetch does not set data byte 5 itself, so the 0x01 of the single request goes out again.
    EXPECT_EQ(gesendet(), (Anfragen{{kGespeichert, 0x01}}));
    EXPECT_TRUE(a.MessungAktiv);
    EXPECT_FALSE(a.MessungDauer);
    // Five gaps of 300 ms add up to 1500 ms, far beyond 333, so the fetch lasts only if each frame
    // starts the wait anew.
    for (int nr = 1; nr <= 5; ++nr) {
        u.uhr.advance(300);
        rahmen(nr);
    }
    EXPECT_TRUE(a.MessungAktiv) << "every frame restarts the time-out";
    u.uhr.advance(332);
    EXPECT_TRUE(a.MessungAktiv);
    EXPECT_TRUE(dia.aufrufe.empty());
    u.uhr.advance(1);
    EXPECT_FALSE(a.MessungAktiv);
    EXPECT_FALSE(t.IdleTimer_MesswertTimeOut.enabled());
    EXPECT_EQ(a.MesswertAnzahl, 5);
    EXPECT_EQ(g.Cells(1, 5), "0x01F4");
    EXPECT_EQ(dia.aufrufe, std::vector<std::string>{"Auffrischen"});
    EXPECT_EQ(u.hauptfenster.seite, 4);
    EXPECT_TRUE(gesendet().empty()) << "the fetch ends without a request";

    // A second fetch from a silent device ends likewise, the buffer as it was.
    t.MenuItem_MesswerteGespeichertReqClick();
    // The wait runs from the request itself, so a fetch ends even when no frame comes.
    u.uhr.advance(333);
    EXPECT_FALSE(a.MessungAktiv);
    EXPECT_EQ(a.MesswertAnzahl, 5);
}

TEST_F(Aufzeichnung, StoppingAFetchEndsIt)
{
    t.MenuItem_MesswerteGespeichertReqClick();
    rahmen(1);
    t.MenuItem_MessdatenAufzStoppenClick();
    EXPECT_FALSE(a.MessungAktiv);
    EXPECT_FALSE(t.IdleTimer_MesswertTimeOut.enabled());
    // Well past the 333 ms time-out: a timer left armed would run the finish step again and add a
    // second "Auffrischen".
    u.uhr.advance(1000);
    EXPECT_EQ(dia.aufrufe, std::vector<std::string>{"Auffrischen"}) << "no second finish from the time-out";
}

TEST_F(Aufzeichnung, WithThePortClosedNothingStartsButTheDialogStillShows)
{
    t.ComboBoxPort.SetItemIndex(0); // OFFLINE
    t.ComboBoxPortChange();
    u.meldungen.verlauf.clear();
    t.MenuItem_MessdatenAufzeichnenClick();
    EXPECT_EQ(u.aufzeichnung.aufzeichnungGezeigt, 1);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Port nicht geoeffnet!");
    EXPECT_FALSE(a.MessungAktiv);
    EXPECT_FALSE(t.IdleTimer_Rx.enabled());
    // Closing the dialog runs the stop here too; a second message would mean that it had tried to
    // write its request.
    EXPECT_EQ(u.meldungen.meldungen(), 1) << "the stop sends nothing to a closed port";

    t.MenuItem_MessdatenRdClick();
    EXPECT_FALSE(t.IdleTimer_Rx.enabled());
    t.MenuItem_MesswerteGespeichertReqClick();
    EXPECT_FALSE(a.MessungAktiv);
    EXPECT_FALSE(t.IdleTimer_MesswertTimeOut.enabled());
    EXPECT_TRUE(u.port.gesendet.empty());
}

TEST_F(Aufzeichnung, StartClearsTheRecordingStateAndTheBuffer)
{
    a.MessungAktiv = a.MessungDauer = a.AutoAufzeichnung = a.FahrtAktiv = true;
    // A count of 0 is enough to empty the buffer, as rows beyond the count are not records; the
    // words in them need no clearing.
    a.MesswertAnzahl = 17;
    t.FormCreate();
    EXPECT_FALSE(a.MessungAktiv);
    EXPECT_FALSE(a.MessungDauer);
    EXPECT_FALSE(a.AutoAufzeichnung);
    EXPECT_FALSE(a.FahrtAktiv);
    EXPECT_EQ(a.MesswertAnzahl, 0);
}

} // namespace
} // namespace qxr
