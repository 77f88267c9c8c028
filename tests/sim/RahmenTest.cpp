/*
 * Checks both directions of the frame format: Antwortrahmen builds answers, and Anfrageleser cuts
 * requests out of a byte stream. The builder tests look at the checksum and at the cut to the
 * longest length. The reader tests feed chunks with arrival times through lies(), which gathers
 * the frames handed to the callback together with their checksum verdicts. What the reader keeps
 * between chunks is the main subject: split frames, garbage, and a frame that is never finished.
 */
#include "Rahmen.h"

#include "SimTestHilfen.h"

#include <gtest/gtest.h>

namespace qxr::sim::test {
namespace {

// The start byte is outside the sum: 0x04 + 0x0C + 0xF0 + 0x00 is 0x100, whose low byte is zero.
// In the text answer the 8 characters fill a field of 16, which with the 5 head bytes makes 21
// bytes and L = 20.
TEST(Rahmen, ChecksumMakesBytesOneToLSumToZero)
{
    // The device-type request as every terminal sends it.
    EXPECT_EQ(anfrage(Satztyp::GeraeteTyp, 0x00), (Bytes{0x43, 0x04, 0x0C, 0xF0, 0x00}));

    Antwortrahmen a(Satztyp::TextLesen, Subcode::GeraeteNr);
    a.text("11-04711", 16).fertig();
    ASSERT_EQ(a.groesse(), 21u);
    EXPECT_EQ(a.daten()[0], Datensatz::StartGeraet);
    EXPECT_EQ(a.daten()[1], 20);
    EXPECT_TRUE(PruefsummeGueltig(a.daten(), 21));
}

TEST(Rahmen, AnswerIsCutAtTheLongestFrameTheTerminalTakes)
{
    Antwortrahmen a(Satztyp::Messwert, 0);
    for (int i = 0; i < 60; ++i)
        a.wort(static_cast<uint16_t>(i));
    a.fertig();
    // L does not count the start byte, hence the + 1. The checksum must fit the shortened frame,
    // not the 60 words offered.
    EXPECT_EQ(a.groesse(), static_cast<size_t>(Datensatz::LaengeMaxEmpfang + 1));
    EXPECT_TRUE(PruefsummeGueltig(a.daten(), Datensatz::LaengeMaxEmpfang + 1));
}

// Entry i of both vectors belongs to the same frame, as one callback fills both.
struct Gelesen {
    std::vector<Bytes> rahmen;
    std::vector<bool> ok;
};

// The reader comes from the caller, so a partial frame survives from one call to the next, while
// the result starts empty each time.
Gelesen lies(Anfrageleser& leser, const std::vector<std::pair<Bytes, int64_t>>& stuecke)
{
    Gelesen g;
    for (const auto& [b, t] : stuecke)
        leser.hinzu(b.data(), b.size(), t, [&](const uint8_t* r, size_t n, bool ok) {
            g.rahmen.emplace_back(r, r + n);
            g.ok.push_back(ok);
        });
    return g;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Anfrageleser, FramesComeOutWhateverTheChunking)
{
    // The requests are 7 and 5 bytes long. Pieces of 7 end exactly on the frame border, and the
    // last size delivers both frames in a single call.
    const Bytes zwei = anfrage(Satztyp::ParameterLesen, 0, {5, 0}) + anfrage(Satztyp::GeraeteTyp, 0);
    for (size_t stueck : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, zwei.size()}) {
        Anfrageleser leser;
        std::vector<std::pair<Bytes, int64_t>> teile;
        for (size_t i = 0; i < zwei.size(); i += stueck)
            teile.push_back({Bytes(zwei.begin() + static_cast<long>(i),
                                   zwei.begin() + static_cast<long>(std::min(zwei.size(), i + stueck))),
                             static_cast<int64_t>(i) * 100});
        const Gelesen g = lies(leser, teile);
        ASSERT_EQ(g.rahmen.size(), 2u) << "pieces of " << stueck;
        EXPECT_EQ(g.rahmen[0], anfrage(Satztyp::ParameterLesen, 0, {5, 0}));
        EXPECT_EQ(g.rahmen[1], anfrage(Satztyp::GeraeteTyp, 0));
        EXPECT_TRUE(g.ok[0] && g.ok[1]);
    }
}

TEST(Anfrageleser, SkipsGarbageAndImpossibleLengths)
{
    Anfrageleser leser;
    // A start byte with length 2, then one followed by another start byte
    // (length 67): neither is a frame; the last start byte begins one.
    const Bytes strom = Bytes{0x00, 0xFF, 0x43, 0x02} + Bytes{0x43} + anfrage(Satztyp::GeraeteTyp, 0);
    const Gelesen g = lies(leser, {{strom, 0}});
    ASSERT_EQ(g.rahmen.size(), 1u);
    EXPECT_EQ(g.rahmen[0], anfrage(Satztyp::GeraeteTyp, 0));
    // The five are 0x00, 0xFF, 0x43, 0x02 and the second 0x43. A refused start byte costs just
    // itself, so the search can find the real one right behind it.
    EXPECT_EQ(leser.verworfen(), 5u);
}

TEST(Anfrageleser, ReportsABadChecksum)
{
    Anfrageleser leser;
    Bytes r = anfrage(Satztyp::GeraeteTyp, 0);
    // The checksum goes from 0x0C to 0x0D. The length stays intact, so the frame is still
    // delivered whole, but marked bad.
    r[2] ^= 0x01;
    const Gelesen g = lies(leser, {{r, 0}});
    ASSERT_EQ(g.rahmen.size(), 1u);
    EXPECT_FALSE(g.ok[0]);
}

TEST(Anfrageleser, GivesUpATornFrameBeforeTheNextRequest)
{
    Anfrageleser leser;
    const Bytes r = anfrage(Satztyp::ParameterLesen, 0, {7, 0});
    const Bytes anfang(r.begin(), r.begin() + 3);
    // Within the time limit the frame is completed by what follows ...
    Gelesen g = lies(leser, {{anfang, 0}, {Bytes(r.begin() + 3, r.end()), Anfrageleser::ZeitLimitUs}});
    // A rest arriving exactly at the limit still counts; one microsecond more does not.
    EXPECT_EQ(g.rahmen.size(), 1u);
    // ... after it, the torn frame is dropped and the next request is read whole.
    g = lies(leser, {{anfang, 1'000'000}, {r, 1'000'000 + Anfrageleser::ZeitLimitUs + 1}});
    // Had the 3 old bytes been kept, the first 4 bytes of the new request would have been taken as
    // their missing rest.
    ASSERT_EQ(g.rahmen.size(), 1u);
    EXPECT_EQ(g.rahmen[0], r);
}

} // namespace
} // namespace qxr::sim::test
