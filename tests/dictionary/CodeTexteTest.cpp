/*
 * Compares the fixed-width text tables, the code lookups and the word decoders of the dictionary
 * with expected values written out by hand here. The table tests come first: form() reduces tables
 * of different template types to one shape for the size check, then each entry is compared, padded
 * by gefuellt() or built by hexCode() where the code has no text of its own. The lookup functions
 * are held against the same tables and, past their ends, against the placeholder form. The decoder
 * tests then rely on the bit names and speed texts already fixed by the tables. The tests share
 * only constant data, so they can run in any order.
 */
#include "dictionary/CodeTexte.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace qxr {
namespace {

// Pads with blanks on the right, as the full-width tables store their texts. resize() also cuts,
// so an expected text longer than the width would be shortened without notice; "v0" at width 4
// becomes "v0" plus two blanks.
std::string gefuellt(std::string_view text, std::size_t breite)
{
    std::string s(text);
    s.resize(breite, ' ');
    return s;
}

// %02X gives at least two upper-case digits, so code 0x05 with the prefix "Fehler 0x" yields
// "Fehler 0x05". The result is not padded; callers pass it through gefuellt().
std::string hexCode(const char* vorsatz, unsigned code)
{
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%s%02X", vorsatz, code);
    return puffer;
}

// Type-free picture of a table, so that tables with different capacities and lengths fit into one
// list. The entries are views and own no characters, so the tables have to outlive it.
struct TabellenForm {
    const char* name;
    std::vector<std::string_view> eintraege;
    std::size_t kapazitaet;
    bool volleBreite; // every entry exactly as long as the capacity
};

// K and N are deduced from the table. The number of entries is not passed on from N but results
// from walking begin() to end(), so the size check counts what iteration really delivers.
template <std::size_t K, std::size_t N>
TabellenForm form(const char* name, const TextTabelle<K, N>& t, bool volleBreite)
{
    return {name, std::vector<std::string_view>(t.begin(), t.end()), K, volleBreite};
}

TEST(CodeTexte, TabellenHabenIhreGroesseUndKapazitaet)
{
    // The flag is false for the tables whose texts may be shorter than the capacity. GeschwText is
    // one of them although nearly all its entries have three characters: "v7" has two.
    const std::vector<std::pair<TabellenForm, std::size_t>> faelle = {
        {form("StatusBitText", StatusBitText, false), 16},
        {form("StartBitText", StartBitText, false), 16},
        {form("GeschwText", GeschwText, false), 16},
        {form("KommandoBitText", KommandoBitText, false), 16},
        {form("AusgangBitText", AusgangBitText, false), 16},
        {form("FehlerKurzText", FehlerKurzText, true), 128},
        {form("FehlerText", FehlerText, true), 128},
        {form("StartStatusText", StartStatusText, true), 64},
        {form("MesswertName", MesswertName, true), 16},
        {form("MesswertEinheit", MesswertEinheit, true), 32},
    };
    // Expected capacities by table name. at() throws for an unknown name, so a table added to the
    // list above without a row here fails the test instead of passing unchecked.
    const std::map<std::string, std::size_t> kapazitaet = {
        {"StatusBitText", 16},  {"StartBitText", 16},   {"GeschwText", 3},  {"KommandoBitText", 16},
        {"AusgangBitText", 16}, {"FehlerKurzText", 16}, {"FehlerText", 48}, {"StartStatusText", 16},
        {"MesswertName", 11},   {"MesswertEinheit", 4},
    };
    for (const auto& [t, anzahl] : faelle) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.eintraege.size(), anzahl);
        EXPECT_EQ(t.kapazitaet, kapazitaet.at(t.name));
        for (std::size_t i = 0; i < t.eintraege.size(); ++i) {
            // Blank entries are not empty: a unit that does not exist is stored as four blanks and
            // passes here.
            EXPECT_FALSE(t.eintraege[i].empty()) << i;
            if (t.volleBreite)
                EXPECT_EQ(t.eintraege[i].size(), t.kapazitaet) << i;
            else
                EXPECT_LE(t.eintraege[i].size(), t.kapazitaet) << i;
        }
    }
}

// The position in each list is the bit number in the decoded word. These texts are compared
// without padding, so the blank at the end of "Anst. seriell " belongs to the entry and shows up
// again in the decoder test below.
TEST(CodeTexte, BitTabellenWieAufgefuehrt)
{
    const std::vector<std::pair<const TextTabelle<16, 16>*, std::vector<std::string_view>>> faelle = {
        {&StatusBitText,
         {"Fehler-PIC", "Fehler-DSP", "Fehler-Temp", "Daten speichern", "4", "5", "Warte a.Kommando",
          "Fahrt gestartet", "Fahrt beenden", "Fahrt abbrechen", "Beschleunigen", "Verzoegern", "12", "13",
          "14", "15"}},
        {&StartBitText,
         {"Anst. parallel", "Anst. seriell ", "v-Modus", "Pos-Modus", "4", "5", "Richtung Auf", "Richtung Ab",
          "8", "9", "10", "11", "12", "13", "14", "15"}},
        {&KommandoBitText,
         {"Bit_0", "Schuetzkontrolle", "Bit_2", "Korrektur", "Reset", "Freigabe", "Richtung_Auf",
          "Richtung_Ab", "v0", "v1", "v2", "Bit_11", "vN", "vR", "Bit_14", "Bit_15"}},
        {&AusgangBitText,
         {"Schuetz-Relais", "OK-Relais", "Bit_2", "Bit_3", "v_Ref>0", "Temperatur-Warn.", "Brems-Relais",
          "Tuer-Relais", "Bit_8", "Bit_9", "Bit_10", "Bit_11", "Bit_12", "Bit_13", "Bit_14", "Bit_15"}},
    };
    // The loop runs to 16 whatever the length of the expected list, so each list needs exactly 16
    // texts; a shorter one would be read past its end.
    for (const auto& [tabelle, erwartet] : faelle)
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ((*tabelle)[i].text(), erwartet[i]) << i;

    // The index is the value of the top four bits of a status or start status word: 0x1420 selects
    // entry 1, "v0 ", and 0xB200 entry 11, "vR ". Values without a speed hold three blanks.
    const std::vector<std::string_view> geschw = {"   ", "v0 ", "v1 ", "v2 ", "v3 ", "v4 ", "v5 ", "v6 ",
                                                  "v7",  "   ", "   ", "vR ", "vN ", "   ", "   ", "   "};
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(GeschwText[i].text(), geschw[i]) << i;

    // The longest name, "Fahrstrecke", fills the 11 characters completely; the others get blanks
    // up to that width.
    const std::vector<std::string_view> namen = {
        "Status", "Zeit",  "Kommando", "StartKom", "Fehler", "Ausgaenge", "Fahrzeit", "Fahrstrecke",
        "v_Ref",  "v_Ist", "n_Mot",    "Moment",   "U_Mot",  "I_Mot",     "U_Netz",   "U_ZK"};
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(MesswertName[i].text(), gefuellt(namen[i], 11)) << i;

    // Only the indices that have a unit are listed. The rest, such as 0 to 5 and 17, are expected
    // as four blanks by the lookup below.
    const std::map<std::size_t, std::string_view> einheiten = {
        {6, "s"},  {7, "m"},  {8, "m/s"}, {9, "m/s"}, {10, "rpm"}, {11, "%"}, {12, "V"}, {13, "A"},
        {14, "V"}, {15, "V"}, {16, "Hz"}, {18, "m"},  {19, "m"},   {20, "m"}, {21, "m"}, {22, "C"}};
    for (std::size_t i = 0; i < 32; ++i) {
        const auto e = einheiten.find(i);
        EXPECT_EQ(MesswertEinheit[i].text(), gefuellt(e == einheiten.end() ? "" : e->second, 4)) << i;
    }
}

// One fault code with its short text (up to 16 characters) and its long text (up to 48), both
// written without the padding the tables carry.
struct Fehlerzeile {
    unsigned code;
    std::string_view kurz;
    std::string_view lang;
};

// Only codes with a text of their own stand here; the test derives the blank and placeholder
// entries by rule. Codes must be unique, but texts need not be: 0x52 and 0x53 share both of
// theirs.
const std::vector<Fehlerzeile> kFehler = {
    {0x04, "Parametersatz", "Fehler im Parametersatz vorhanden"},
    {0x05, "DSP-Initialis.", "DSP-Initialisisierung"},
    {0x06, "DSP-Par.speich.", "DSP-Parameter speichern"},
    {0x07, "PIC-Par.speich.", "PIC-Parameter speichern"},
    {0x08, "k.Anfrage v.DSP", "keine Anfragen vom DSP"},
    {0x09, "Service-Bruecke", "Service-Bruecke"},
    {0x11, "PIC nicht bereit", "Steuerprozessor (PIC) nicht bereit"},
    {0x12, "k.Antwort v.PIC", "keine Antwort vom Steuerprozessor (PIC)"},
    {0x13, "Spannung Elektr", "Versorgungsspannung Elektronik zu klein"},
    {0x14, "DSP-Parameter", "DSP-Parameter nicht initialisiert o. fehlerhaft"},
    {0x18, "ADC-Interrupts", "System-Fehler: ADC-Interrupts"},
    {0x19, "Encoder-Interr.", "System-Fehler: Encoder-Interrupt"},
    {0x1A, "PWM-Interrupts", "System-Fehler: PWM-Interrupts"},
    {0x40, "Leistungsteil", "Fehler im Leistungsteil"},
    {0x41, "Netzspannung", "Netzspannung ist zu klein"},
    {0x42, "NetzspannungNC1", "NetzspannungNC1"},
    {0x43, "Phasenausfall", "Ausfall mindestens einer Phase"},
    {0x44, "U_ZK zu klein", "Zwischenkreisspannung zu klein"},
    {0x45, "U_ZK zu gross", "Zwischenkreisspannung zu gross"},
    {0x46, "Ueberstrom int.", "Kurzschluss-Ueberwachung hat angesprochen"},
    {0x47, "Ueberstrom ext.", "Ausgangsstrom zu gross"},
    {0x48, "Strommessung", "Fehler in der Strommessung"},
    {0x49, "Ueberstrom nc.", "Ueberstrom nc."},
    {0x4A, "Temperatur IGBT", "Temperatur des Leistungsteiles zu gross"},
    {0x4B, "Temperatur BrCh", "Temperatur des Bremchopperwiderstandes zu gross"},
    {0x4C, "Untersp.Elektr.", "Unterspannung der Elektronik im Leistungsteil"},
    {0x50, "Ansteuerung", "Ansteuerung"},
    {0x51, "Reset w.d.Fahrt", "Resetkommando waehrend der Fahrt angesteuert"},
    {0x52, "k.Freigabe w.F", "Freigabesignal waehrend der Fahrt ausgefallen"},
    {0x53, "k.Freigabe w.F", "Freigabesignal waehrend der Fahrt ausgefallen"},
    {0x54, "k.Richtung w.F", "Richtungssignal waehrend der Fahrt ausgefallen"},
    {0x55, "beide Richt.w.F", "beide Richtungssignale waehrend der Fahrt aktiv"},
    {0x56, "f.RichtungsSig.", "Richtungssignal hat waehrend d.Fahrt gewechselt"},
    {0x57, "Motorschuetz", "Motorschuetz waehrend der Fahrt abgefallen"},
    {0x60, "Bus-Kommando", "Fehlerhaftes Bus-Kommando"},
    {0x61, "Bus-Reset-Kom.", "Bus-Reset-Kommando"},
    {0x62, "k.SoftFreig.w.F", "k.SoftFreig.w.F"},
    {0x63, "FahrtAbbruch-Kom", "FahrtAbbruch-Kommando durch Steuerung"},
    {0x70, "Fahrtabbruch", "Fahrtabbruch"},
    {0x71, "Schuetz-Kontr-S", "Schuetz-Kontr-S"},
    {0x72, "Schuetz-Kontr-I", "Schuetz-Kontr-I"},
    {0x73, "Startzeit", "Startzeit des Aufzuges zu gross"},
    {0x74, "f.Drehrichtung", "Drehrichtung des Motors falsch"},
    {0x75, "zu langsam", "Aufzug zu langsam"},
    {0x76, "zu schnell", "Aufzug zu schnell"},
    {0x77, "Uebergeschwind.", "Uebergeschwindigkeit-Kontrolle hat angesprochen"},
    {0x78, "Verz.-Kontrolle", "Verzoegerungs-Kontrolle hat angesprochen"},
    {0x79, "kein Tachosignal", "kein Tachosignal vorhanden"},
    {0x7F, "Anz.Fahrtfehler", "Zu viele Fahrtfehler in Folge"},
};

// Sorts each code below 0x80 into one of three cases: a listed text, blanks, or a placeholder with
// the code in hex. Both tables and both lookup functions must agree on the case.
TEST(CodeTexte, FehlertexteTexteLeereUndPlatzhalter)
{
    // Guards the expected list itself: a row lost from it would otherwise only show as a puzzling
    // mismatch with a placeholder.
    ASSERT_EQ(kFehler.size(), 49u);
    std::map<unsigned, Fehlerzeile> texte;
    for (const auto& f : kFehler)
        texte.emplace(f.code, f);
    for (unsigned code = 0; code < 0x80; ++code) {
        SCOPED_TRACE(code);
        std::string kurz, lang;
        // The listed texts are looked up first. Blank are only 0x00, 0x10, 0x20 and 0x30, where
        // both strings stay empty and padding makes 16 and 48 blanks; 0x40 to 0x70 are also
        // multiples of 0x10 but have texts of their own.
        if (const auto t = texte.find(code); t != texte.end()) {
            kurz = t->second.kurz;
            lang = t->second.lang;
        } else if (code % 0x10 == 0 && code <= 0x30) {
            // blank
        } else {
            kurz = lang = hexCode("Fehler 0x", code);
        }
        EXPECT_EQ(FehlerKurzText[code].text(), gefuellt(kurz, 16));
        EXPECT_EQ(FehlerText[code].text(), gefuellt(lang, 48));
        EXPECT_EQ(Fehlercode2KurzText(static_cast<std::uint8_t>(code)), FehlerKurzText[code].text());
        EXPECT_EQ(Fehlercode2Text(static_cast<std::uint8_t>(code)), FehlerText[code].text());
    }
    // Spelled out in full so that the padding is also checked without gefuellt(): "Fehler 0x2A"
    // has 11 characters and gets 5 blanks.
    EXPECT_EQ(FehlerKurzText[0x11].text(), "PIC nicht bereit");
    EXPECT_EQ(FehlerKurzText[0x40].text(), "Leistungsteil   ");
    EXPECT_EQ(FehlerKurzText[0x2A].text(), "Fehler 0x2A     ");
}

TEST(CodeTexte, StartStatusTexteLeereUndPlatzhalter)
{
    // The leading blank is part of the stored text. The texts without one, such as "beide
    // Richtungen", need all 16 characters.
    const std::map<unsigned, std::string_view> texte = {
        {0x0E, " Par.abspeichern"}, {0x0F, " Fehlerabsch."},    {0x11, " Systemwartezeit"},
        {0x12, " Reset aktiv !"},   {0x13, " keine Freigabe"},  {0x14, " keine Freigabe"},
        {0x15, " Fahrschuetz ein"}, {0x18, " keine Richtung"},  {0x19, "beide Richtungen"},
        {0x1A, " kein v0-Signal"},  {0x1F, " Fahrt Diskret"},   {0x21, "Streckenabgleich"},
        {0x22, "Streckenabgleich"}, {0x23, "Streckenabgleich"}, {0x24, "k.Positionsabgl."},
        {0x25, "Geberspuren <> 2"}, {0x29, " Korrekturfehler"}, {0x2A, " Richtung vor v0"},
        {0x2B, " Restweg z.klein"}, {0x31, " Resetkom. aktiv"}, {0x32, " Freig.Kom fehlt"},
        {0x33, " Fahrtabbruchkom"}, {0x34, " kein Fahrbefehl"}, {0x35, " keine Richtung"},
        {0x36, " beide Richtung."}, {0x37, " Abstellsch.=0"},   {0x38, " vRef = 0"},
        {0x39, " Restweg <= 0"},    {0x3D, " v-Modus"},         {0x3E, " P-Modus"},
    };
    for (unsigned code = 0; code < 0x40; ++code) {
        SCOPED_TRACE(code);
        // Stays empty for 0x00, 0x28 and 0x3F, which become 16 blanks. Other codes without a text
        // get a placeholder, for example " 0x01" followed by 11 blanks.
        std::string erwartet;
        if (const auto t = texte.find(code); t != texte.end())
            erwartet = t->second;
        else if (code != 0x00 && code != 0x28 && code != 0x3F)
            erwartet = hexCode(" 0x", code);
        EXPECT_EQ(StartStatusText[code].text(), gefuellt(erwartet, 16));
        EXPECT_EQ(Startstatuscode2Text(static_cast<std::uint8_t>(code)), StartStatusText[code].text());
    }
}

// A code is a full byte, but the fault tables end at 0x7F and the start status table at 0x3F.
// Beyond that the lookups must build the placeholder themselves, at the same width as a table
// entry, so callers see no difference.
TEST(CodeTexte, CodesJenseitsDerTabellenInPlatzhalterform)
{
    // The counter is wider than the code on purpose: a std::uint8_t would wrap from 0xFF to 0 and
    // the loop would not end.
    for (unsigned code = 0x80; code <= 0xFF; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        EXPECT_EQ(Fehlercode2KurzText(c), gefuellt(hexCode("Fehler 0x", code), 16));
        EXPECT_EQ(Fehlercode2Text(c), gefuellt(hexCode("Fehler 0x", code), 48));
    }
    for (unsigned code = 0x40; code <= 0xFF; ++code)
        EXPECT_EQ(Startstatuscode2Text(static_cast<std::uint8_t>(code)), gefuellt(hexCode(" 0x", code), 16));
}

// The high byte is the fault code and the low byte the start status: 0x7F3A splits into 0x7F and
// 0x3A. The words with one byte full and the other zero show that neither half leaks into the
// other.
TEST(CodeTexte, ErrStatWortTraegtFehlerUndStartstatus)
{
    EXPECT_EQ(ErrStat2Fehlercode(0x7F3A), 0x7F);
    EXPECT_EQ(ErrStat2Startstatuscode(0x7F3A), 0x3A);
    EXPECT_EQ(ErrStat2Fehlercode(0x00FF), 0x00);
    EXPECT_EQ(ErrStat2Startstatuscode(0xFF00), 0x00);
}

TEST(Dekoder, WordBitTest)
{
    // Tests each single-bit word at all 16 positions, so a shifted or reversed bit order would
    // show.
    for (int bit = 0; bit < 16; ++bit) {
        const auto w = static_cast<std::uint16_t>(1u << bit);
        for (int b = 0; b < 16; ++b)
            EXPECT_EQ(WordBitTest(w, b), b == bit) << bit << " " << b;
    }
    // Positions outside 0 to 15 read as not set, even in a word with all bits set.
    EXPECT_FALSE(WordBitTest(0xFFFF, -1));
    EXPECT_FALSE(WordBitTest(0xFFFF, 16));
}

TEST(Dekoder, WorteWerdenZuTexten)
{
    using Dekoder = std::string (*)(std::uint16_t);
    struct Fall {
        const char* name;
        Dekoder dekoder;
        std::uint16_t wort;
        std::string erwartet;
    };
    // Each set bit adds its name and "; ". The two status decoders then append the speed text of
    // the top four bits, even when it is blank. Status 0x0C81 has bits 0, 7, 10 and 11: two names,
    // then "Konstantfahrt " for the pair 10 and 11, then three blanks for speed 0. Start status
    // leaves out bits 10 and 11, and Ausgaenge the whole high byte, so 0xFFA1 names only bits 0, 5
    // and 7. Kommando names all 16 bits and has no speed text.
    const std::vector<Fall> faelle = {
        {"Status 0x0C81", Status2Text, 0x0C81, "Fehler-PIC; Fahrt gestartet; Konstantfahrt    "},
        {"Status 0x1420", Status2Text, 0x1420, "5; Beschleunigen; v0 "},
        {"Status leer", Status2Text, 0x0000, "   "},
        {"Status bit 11", Status2Text, 0x0800, "Verzoegern;    "},
        {"Status alle", Status2Text, 0xFFFF,
         "Fehler-PIC; Fehler-DSP; Fehler-Temp; Daten speichern; 4; 5; Warte a.Kommando; Fahrt gestartet; "
         "Fahrt beenden; Fahrt abbrechen; Konstantfahrt    "},
        {"Status v7", Status2Text, 0x8000, "v7"},
        {"Status vR", Status2Text, 0xB200, "Fahrt abbrechen; vR "},
        {"Startstatus seriell", Startstatus2Text, 0x0002, "Anst. seriell ;    "},
        {"Startstatus bits 10 11", Startstatus2Text, 0x0C00, "   "},
        {"Startstatus", Startstatus2Text, 0x23C1, "Anst. parallel; Richtung Auf; Richtung Ab; 8; 9; v1 "},
        {"Kommando leer", Kommando2Text, 0x0000, ""},
        {"Kommando", Kommando2Text, 0x8162, "Schuetzkontrolle; Freigabe; Richtung_Auf; v0; Bit_15; "},
        {"Ausgaenge bit 8", Ausgaenge2Text, 0x0100, ""},
        {"Ausgaenge", Ausgaenge2Text, 0xFFA1, "Schuetz-Relais; Temperatur-Warn.; Tuer-Relais; "},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(f.dekoder(f.wort), f.erwartet) << f.name;
}

TEST(Dekoder, KonstantfahrtVerdraengtBeschleunigenUndVerzoegern)
{
    // Goes through all words with bits 10 and 11 both set, 16384 of them, to show that no other
    // bit brings the two single names back. The counter is wider than 16 bits so that it can pass
    // 0xFFFF and end the loop.
    for (unsigned w = 0; w <= 0xFFFF; ++w) {
        if ((w & 0x0C00) != 0x0C00)
            continue;
        const std::string text = Status2Text(static_cast<std::uint16_t>(w));
        // ASSERT stops at the first bad word; EXPECT could report thousands.
        ASSERT_EQ(text.find("Beschleunigen"), std::string::npos) << w;
        ASSERT_EQ(text.find("Verzoegern"), std::string::npos) << w;
        ASSERT_NE(text.find("Konstantfahrt "), std::string::npos) << w;
    }
}

} // namespace
} // namespace qxr
