/*
 * Runs the drive simulator through minutes of simulated time and checks the sampled records
 * against physics, the trip phases and the configured options. Aufzug steps a Fahrtsimulator in 20
 * ms steps, keeps one record per step and cuts the sequence into index ranges of whole trips;
 * tests set options or parameters first, call fahre once and then walk saetze and fahrten. Because
 * record i belongs to the time i * 20 ms, differences of indices serve as durations. The event log
 * test goes through Geraet instead and reads the result by request.
 */
#include "Fahrt.h"

#include "SimTestHilfen.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace qxr::sim::test {
namespace {

// Speeds, distances and torque travel as unsigned words but hold two's complement: 0xFFFF is -1.
// Without the conversion a slow downward trip, whose speed is negative, would look like a huge
// upward speed.
int16_t s16(uint16_t w)
{
    return static_cast<int16_t>(w);
}

// [von, bis): records with "Fahrt gestartet"
struct Abschnitt {
    // von is the first record with the bit, bis the first one without it. fahre drops unfinished
    // trips, so saetze[bis] exists and shows the state right after the trip.
    size_t von, bis;
};

struct Aufzug {
    explicit Aufzug(int fehlerAlle = 0)
    {
        // With 1 the tests below expect each trip to fail, with 3 every third one, and with the
        // default 0 undisturbed trips.
        g.fehlerfahrtAlle = fehlerAlle;
        // Even the shortest pause spans 4000 / 20 = 200 records, so the records from bis to bis +
        // 51 that the fault test reads still lie before the next trip.
        g.pauseMinMs = 4000;
        g.pauseMaxMs = 8000;
    }

    // One record every 20 ms for the given time.
    void fahre(int sekunden)
    {
        // Built here and not in the constructor, so that changes a test makes to par and g
        // beforehand take effect. The two result vectors are not cleared: use one object for one
        // call.
        Fahrtsimulator sim(par, g);
        // The upper bound is included: 180 s give 9001 records, from 0 to 180000 ms. laufeBis
        // takes an absolute time in microseconds, hence the factor below.
        for (int64_t ms = 0; ms <= sekunden * 1000; ms += 20) {
            sim.laufeBis(ms * 1000);
            saetze.push_back(sim.messwerte());
        }
        for (size_t i = 0; i < saetze.size(); ++i) {
            const bool fahrt = saetze[i][Wort::Status] & StatusBit::FahrtGestartet;
            // A rising edge opens a trip with saetze.size() as a provisional end, which marks it
            // as still running.
            if (fahrt && (i == 0 || !(saetze[i - 1][Wort::Status] & StatusBit::FahrtGestartet)))
                fahrten.push_back({i, saetze.size()});
            // The first record without the bit closes the open trip; later idle records find bis
            // already set and leave it alone. The bit set in records 300 to 799 yields {300, 800}.
            if (!fahrt && !fahrten.empty() && fahrten.back().bis == saetze.size() && i > fahrten.back().von)
                fahrten.back().bis = i;
        }
        // only whole trips
        if (!fahrten.empty() && fahrten.back().bis == saetze.size())
            fahrten.pop_back();
        // A trip already running in record 0 has no visible start, so the checks on its first
        // record would mean nothing.
        if (!fahrten.empty() && fahrten.front().von == 0)
            fahrten.erase(fahrten.begin());
    }

    Parametersatz par;
    Geraeteoptionen g;
    std::vector<Messwertsatz> saetze;
    std::vector<Abschnitt> fahrten;
};

TEST(Fahrt, Bit7IsSetExactlyWhileATripRuns)
{
    Aufzug a;
    a.fahre(180);
    // Guards the trip loop below, which would pass without checking anything if no trip had been
    // found.
    ASSERT_GE(a.fahrten.size(), 8u);
    for (const Messwertsatz& s : a.saetze) {
        const bool fahrt = s[Wort::Status] & StatusBit::FahrtGestartet;
        // the motor contactor is closed for the whole trip and only then
        EXPECT_EQ(fahrt, (s[Wort::Ausgaenge] & AusgangBit::Schuetz) != 0);
        // This holds in one direction: speed or a released brake implies a trip, but a trip also
        // contains records at standstill, at least its first and last.
        if (s[Wort::VRef] != 0 || s[Wort::VIst] != 0 || (s[Wort::Ausgaenge] & AusgangBit::Bremse)) {
            EXPECT_TRUE(fahrt);
        }
        if (!fahrt) {
            EXPECT_TRUE(s[Wort::Status] & StatusBit::WarteKommando);
            EXPECT_TRUE(s[Wort::Ausgaenge] & AusgangBit::Tuer);
            // The whole word is compared, so an error code left in the high byte would fail here
            // too.
            EXPECT_EQ(s[Wort::ErrStat], Startstatus::KeinFahrbefehl);
        }
    }
    for (const Abschnitt& f : a.fahrten) {
        // standing still at both ends
        EXPECT_EQ(a.saetze[f.von][Wort::VRef], 0);
        EXPECT_EQ(a.saetze[f.bis - 1][Wort::VRef], 0);
        // The reference must be zero in the last record of the trip; the actual speed is checked
        // one record later.
        EXPECT_EQ(a.saetze[f.bis][Wort::VIst], 0);
    }
}

TEST(Fahrt, ActualSpeedFollowsTheReferenceAndDistanceIsSpeedTimesTime)
{
    Aufzug a;
    a.fahre(180);
    ASSERT_FALSE(a.fahrten.empty());
    std::set<int> hoechste;
    for (const Abschnitt& f : a.fahrten) {
        double weg = 0;
        int vMax = 0;
        for (size_t i = f.von; i < f.bis; ++i) {
            const Messwertsatz& s = a.saetze[i];
            EXPECT_LE(std::abs(s16(s[Wort::VIst]) - s16(s[Wort::VRef])), 60) << "record " << i;
            // Integrates mm/s over the 0.020 s of one record: at 1600 mm/s each record adds 32 mm.
            // The absolute value lets downward trips count the same way.
            weg += std::abs(s16(s[Wort::VIst])) * 0.020; // mm
            vMax = std::max(vMax, std::abs(static_cast<int>(s16(s[Wort::VRef]))));
            // the remaining distance and the distance travelled add up to the trip
            EXPECT_NEAR(s16(s[Wort::Strecke]) + s16(s[Wort::Restweg]),
                        s16(a.saetze[f.bis - 1][Wort::Strecke]) + s16(a.saetze[f.bis - 1][Wort::Restweg]),
                        20);
        }
        hoechste.insert(vMax);
        const Messwertsatz& ende = a.saetze[f.bis - 1];
        const double strecke = s16(ende[Wort::Strecke]);
        // The sum over samples is an approximation, so the margin grows with the trip: 6000 mm may
        // differ by 120 + 20 = 140 mm.
        EXPECT_NEAR(weg, strecke, 0.02 * strecke + 20);
        // from floor to floor, give or take the correction and the stop
        const double stockwerke = strecke / a.g.stockwerkHoeheMm;
        // Measures the gap to the nearest whole number of floors. With floors of 3000 mm, a trip
        // of 6020 mm is 2.007 floors, rounds to 2 and is 20 mm off.
        EXPECT_NEAR(strecke, std::round(stockwerke) * a.g.stockwerkHoeheMm, 35);
        // Zero floors would satisfy the check above for a car that hardly moved, so at least one
        // is required.
        EXPECT_GE(std::round(stockwerke), 1);
        EXPECT_NEAR(s16(ende[Wort::Restweg]), 0, 20);
        EXPECT_GT(ende[Wort::Fahrzeit], 30); // 0.1 s
    }
    // short trips at v1, longer ones at v2
    for (int v : hoechste) {
        // Speeds are in mm/s. A trip too short for either speed would show up here with a lower
        // peak.
        EXPECT_TRUE(v == 1000 || v == 1600) << v;
    }
}

TEST(Fahrt, ReferenceSpeedIsJerkLimited)
{
    Aufzug a;
    a.fahre(120);
    // over 100 ms, so that speeds rounded to 1 mm/s do not blur the slope
    const double aMax = 0.8, ruck = 1.0, dt = 0.100;
    const size_t schritt = 5;
    double aVorher = 0;
    for (size_t i = schritt; i < a.saetze.size(); i += schritt) {
        // Turns mm/s into m/s and divides by the 0.1 s between the samples: a rise of 80 mm/s
        // gives 0.8 m/s², exactly the limit.
        const double beschl =
            (s16(a.saetze[i][Wort::VRef]) - s16(a.saetze[i - schritt][Wort::VRef])) / 1000.0 / dt;
        EXPECT_LE(std::abs(beschl), aMax + 0.02) << i;
        // Jerk bounds the change of acceleration from one interval to the next, here 1.0 * 0.1 =
        // 0.1 m/s². The extra 0.02 absorbs rounding, as 1 mm/s over 100 ms already amounts to 0.01
        // m/s².
        EXPECT_LE(std::abs(beschl - aVorher), ruck * dt + 0.02) << i;
        aVorher = beschl;
    }
}

TEST(Fahrt, StatusCommandAndOutputBitsFollowThePhases)
{
    Aufzug a;
    a.fahre(120);
    for (const Abschnitt& f : a.fahrten) {
        // The command in the first record is the reference for the trip: Startkommando must repeat
        // it in every record, even while Kommando changes with the stage.
        const uint16_t start = a.saetze[f.von][Wort::Kommando];
        const bool auf = start & KommandoBit::RichtungAuf;
        // Unequal flags mean exactly one direction is commanded, neither both nor none.
        EXPECT_NE(auf, (start & KommandoBit::RichtungAb) != 0);
        EXPECT_TRUE(start & KommandoBit::Freigabe);
        EXPECT_TRUE(start & (KommandoBit::V1 | KommandoBit::V2));
        EXPECT_TRUE(a.saetze[f.von][Wort::Startstatus] &
                    (auf ? StartBit::RichtungAuf : StartBit::RichtungAb));
        bool bremse = false, schleichen = false;
        for (size_t i = f.von; i < f.bis; ++i) {
            const Messwertsatz& s = a.saetze[i];
            EXPECT_EQ(s[Wort::Startkommando], start);
            const int vRef = s16(s[Wort::VRef]);
            if (vRef != 0) {
                EXPECT_EQ(vRef > 0, auf) << i;
            }
            // The stage occupies the top bits of the status word, so the shift needs no mask.
            const uint16_t stufe = s[Wort::Status] >> StatusBit::StufeShift;
            const uint16_t kom = s[Wort::Kommando];
            if (stufe == Stufe::V2) {
                EXPECT_TRUE(kom & KommandoBit::V2);
            }
            if (stufe == Stufe::V1) {
                EXPECT_TRUE(kom & KommandoBit::V1);
            }
            if (stufe == Stufe::V0) {
                EXPECT_TRUE(kom & KommandoBit::V0);
                // Collects whether creeping speed was reached at least once; V0 also covers
                // records at other speeds, so 50 mm/s cannot be demanded of each.
                schleichen |= std::abs(vRef) == 50;
            }
            // accelerating: the speed grows; slowing down: it falls
            const uint16_t bits = s[Wort::Status] & (StatusBit::Beschleunigen | StatusBit::Verzoegern);
            // The comparison needs a following record inside the trip, and exactly one of the two
            // bits set. Equal speeds pass, since whole mm/s can repeat between two samples.
            if (i + 1 < f.bis && bits == StatusBit::Beschleunigen) {
                EXPECT_GE(std::abs(s16(a.saetze[i + 1][Wort::VRef])), std::abs(vRef));
            }
            if (i + 1 < f.bis && bits == StatusBit::Verzoegern) {
                EXPECT_LE(std::abs(s16(a.saetze[i + 1][Wort::VRef])), std::abs(vRef));
            }
            if (vRef != 0) {
                EXPECT_TRUE(s[Wort::Ausgaenge] & AusgangBit::Bremse);
            }
            bremse |= (s[Wort::Ausgaenge] & AusgangBit::Bremse) != 0;
            EXPECT_TRUE(s[Wort::Ausgaenge] & AusgangBit::OK);
        }
        EXPECT_TRUE(bremse);
        EXPECT_TRUE(schleichen);
    }
}

TEST(Fahrt, QuantitiesStayPlausible)
{
    Aufzug a;
    a.fahre(120);
    for (const Messwertsatz& s : a.saetze) {
        const int vIst = s16(s[Wort::VIst]);
        const int n = s16(s[Wort::Drehzahl]);
        // 1450 rpm at 1.6 m/s
        EXPECT_NEAR(n, vIst * 1450 / 1600, 3);
        EXPECT_GE(s[Wort::UNetz], 380);
        EXPECT_LE(s[Wort::UNetz], 410);
        EXPECT_GE(s[Wort::UZK], 500);
        EXPECT_LE(s[Wort::UZK], 690);
        EXPECT_LE(s[Wort::IMot], 2 * 240);
        EXPECT_LE(std::abs(s16(s[Wort::Moment])), 100);
        EXPECT_GE(s16(s[Wort::Temperatur]), 250);
        EXPECT_LE(s16(s[Wort::Temperatur]), 700);
        if (!(s[Wort::Status] & StatusBit::FahrtGestartet)) {
            EXPECT_EQ(s[Wort::IMot], 0);
            EXPECT_EQ(s[Wort::UMot], 0);
        }
    }
}

TEST(Fahrt, IdleTimeBetweenTripsStaysInItsRange)
{
    Aufzug a;
    a.fahre(180);
    for (size_t k = 1; k < a.fahrten.size(); ++k) {
        // Counts idle records between two trips. 4 to 8 s correspond to 200 to 400 records, and
        // one more either way is allowed because the edges are only seen at the 20 ms samples.
        const size_t pause = a.fahrten[k].von - a.fahrten[k - 1].bis;
        EXPECT_GE(pause, static_cast<size_t>(a.g.pauseMinMs / 20 - 1));
        EXPECT_LE(pause, static_cast<size_t>(a.g.pauseMaxMs / 20 + 1));
    }
}

TEST(Fahrt, FaultyTripEndsWithErrorBitsAndCodeThatOutlastTheTrip)
{
    Aufzug a(1);
    a.fahre(180);
    ASSERT_GE(a.fahrten.size(), 6u);
    const std::set<int> codes{0x41, 0x45, 0x47, 0x4A, 0x52, 0x57, 0x75, 0x78};
    std::set<int> gesehen;
    for (const Abschnitt& f : a.fahrten) {
        // reset before the start
        EXPECT_EQ(a.saetze[f.von][Wort::Status] & StatusBit::Fehler, 0);
        EXPECT_EQ(a.saetze[f.von][Wort::ErrStat] >> 8, 0);
        bool abbruch = false;
        for (size_t i = f.von; i < f.bis; ++i)
            abbruch |= (a.saetze[i][Wort::Status] & StatusBit::FahrtAbbrechen) != 0;
        EXPECT_TRUE(abbruch);
        // what a recorder sees 51 records after the trip
        ASSERT_LT(f.bis + 51, a.saetze.size());
        // Starts with the first record after the trip, so the error state must survive the end of
        // the trip by at least 51 * 20 = 1020 ms.
        for (size_t i = f.bis; i <= f.bis + 51; ++i) {
            const Messwertsatz& s = a.saetze[i];
            EXPECT_NE(s[Wort::Status] & StatusBit::Fehler, 0) << i;
            EXPECT_TRUE(codes.count(s[Wort::ErrStat] >> 8)) << i;
            EXPECT_EQ(s[Wort::ErrStat] & 0xFF, Startstatus::Fehlerabschaltung);
            EXPECT_FALSE(s[Wort::Ausgaenge] & AusgangBit::OK);
        }
        gesehen.insert(a.saetze[f.bis][Wort::ErrStat] >> 8);
    }
    // Six or more faulty trips have to show different codes, not one code repeated.
    EXPECT_GE(gesehen.size(), 3u);
}

TEST(Fahrt, EveryNthTripIsFaulty)
{
    Aufzug a(3);
    a.fahre(240);
    ASSERT_GE(a.fahrten.size(), 9u);
    int fehler = 0;
    for (const Abschnitt& f : a.fahrten)
        fehler += (a.saetze[f.bis][Wort::Status] & StatusBit::Fehler) != 0;
    // The fault state outlasts the trip, so the record at bis is enough to tell. Ten trips allow
    // 3.33 ± 1, that is 3 or 4 faults; the slack covers trips cut off at either end of the run.
    EXPECT_NEAR(fehler, static_cast<double>(a.fahrten.size()) / 3, 1);
}

TEST(Fahrt, FaultsAreEnteredIntoTheEventLog)
{
    Geraeteoptionen g = ruhig();
    g.fahrten = true;
    g.fehlerfahrtAlle = 1;
    Geraet d(g);
    d.warte(90'000);
    const int begonnen = d.u.fahrt().fahrten();
    // A trip still running at the end may or may not have logged its fault yet, so the count is
    // checked against a range from finished to started trips.
    const int beendet = begonnen - (d.u.fahrt().fahrtLaeuft() ? 1 : 0);
    ASSERT_GE(beendet, 3);
    const std::vector<Bytes> a = d.frage(0xD0, 0x00);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_GE(a[0][5], g.ereignisse + beendet);
    EXPECT_LE(a[0][5], g.ereignisse + begonnen);
    // the newest entry, stamped with the device clock a minute or so after its start
    const std::vector<Bytes> e = d.frage(0xD1, 0x00);
    ASSERT_EQ(e.size(), 1u);
    const uint16_t zeit = wortAn(e[0], 7);
    // The stamp packs day, hour and minute into one word: day from bit 11, hour in bits 6 to 10,
    // minute in bits 0 to 5.
    EXPECT_EQ(zeit >> 11, 17);
    EXPECT_EQ((zeit >> 6) & 0x1F, 8);
    EXPECT_GE(zeit & 0x3F, 15);
    EXPECT_LE(zeit & 0x3F, 17);
    // Years since 2008 in the high half, month in the low half: May 2013 is 5 << 4 | 5 = 0x55.
    EXPECT_EQ(e[0][16], (2013 - 2008) << 4 | 5);
    EXPECT_NE(e[0][14], 0);
}

TEST(Fahrt, ChangedParametersShapeTheNextTrips)
{
    Aufzug a;
    a.par.setze(Par::V2, 1200);
    a.fahre(180);
    int vMax = 0;
    for (const Messwertsatz& s : a.saetze)
        vMax = std::max(vMax, std::abs(static_cast<int>(s16(s[Wort::VRef]))));
    // Equality checks both sides: no record may exceed the new V2, and at least one trip must be
    // long enough to reach it.
    EXPECT_EQ(vMax, 1200);
}

TEST(Fahrt, NonsenseParametersNeitherHangNorBreakTheDrive)
{
    Aufzug a;
    for (int n : {Par::V0, Par::V1, Par::V2, Par::BeschleunigungV2, Par::VerzoegerungV2, Par::RuckAnfahrt,
                  Par::RuckHalt, Par::VerzoegerungV0})
        a.par.setze(n, 0);
    // creeping at 10 mm/s the car gives up on the floor after a minute or so
    a.fahre(600);
    EXPECT_GE(a.fahrten.size(), 3u);
}

} // namespace
} // namespace qxr::sim::test
