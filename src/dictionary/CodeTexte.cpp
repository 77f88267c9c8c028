/*
 * Builds the constant tables that turn codes, bit numbers and word numbers into display texts, and
 * looks up texts by code. The tables are computed during compilation, so they are ready before
 * other static objects are constructed, and a text that is too long or a code outside its table
 * stops the build. Error texts come from one list that feeds both the short and the long table.
 * The lookup functions join each main table with a continuation table, so that each possible byte
 * value has an entry.
 */
#include "dictionary/CodeTexte.h"

#include <initializer_list>

namespace qxr {

namespace {

// Pads the text with trailing blanks to exactly Kap characters, so the result's stored length is
// Kap and not that of the text. An empty text therefore gives a fully blank entry, not an empty
// one.
template <std::size_t Kap> constexpr FesterText<Kap> gefuellt(std::string_view text)
{
    std::array<char, Kap> z{};
    z.fill(' ');
    // A throw reached during constant evaluation is a compile error, so an oversized table text is
    // reported by the build and never cut.
    if (text.size() > Kap)
        throw "text longer than its capacity";
    for (std::size_t i = 0; i < text.size(); ++i)
        z[i] = text[i];
    // The view covers the whole buffer; passing only text.size() characters would drop the padding
    // from the stored length.
    return FesterText<Kap>(std::string_view(z.data(), Kap));
}

// Unassigned codes read as the prefix and the code in two hex digits.
template <std::size_t Kap> constexpr FesterText<Kap> platzhalter(std::string_view vorsatz, unsigned code)
{
    constexpr std::string_view ziffern = "0123456789ABCDEF";
    std::array<char, Kap> z{};
    z.fill(' ');
    std::size_t n = 0;
    for (char c : vorsatz)
        z[n++] = c;
    // High digit first: code 0x4D gives '4' and then 'D'. Only the low eight bits are shown, so
    // codes must not exceed 0xFF. The prefix and both digits must fit into Kap; "Fehler 0x" needs
    // 11 characters.
    z[n++] = ziffern[(code >> 4) & 0xF];
    z[n++] = ziffern[code & 0xF];
    return FesterText<Kap>(std::string_view(z.data(), Kap));
}

// The code is the one the device sends, not an array index; codeTabelle subtracts its first code
// to find the slot.
struct CodeText {
    unsigned code;
    std::string_view text;
};

// Every entry filled to the capacity: placeholders, blank codes, then texts.
template <std::size_t Kap, std::size_t Anz>
constexpr TextTabelle<Kap, Anz> codeTabelle(std::string_view vorsatz, unsigned ersterCode,
                                            std::initializer_list<unsigned> leer,
                                            std::initializer_list<CodeText> texte)
{
    // Later steps overwrite earlier ones: a code in both lists ends up with its text, and a code
    // in neither keeps its placeholder.
    TextTabelle<Kap, Anz> t{};
    for (std::size_t i = 0; i < Anz; ++i)
        t[i] = platzhalter<Kap>(vorsatz, ersterCode + static_cast<unsigned>(i));
    // The checked at() rejects codes outside the table. A code below ersterCode wraps to a huge
    // unsigned index and is refused the same way.
    for (unsigned c : leer)
        t.at(c - ersterCode) = gefuellt<Kap>("");
    for (const CodeText& c : texte)
        t.at(c.code - ersterCode) = gefuellt<Kap>(c.text);
    return t;
}

// Both error tables name the same codes.
struct Fehlertexte {
    // The short form must fit 16 characters and the long form 48, the capacities of the two tables
    // built from this list.
    unsigned code;
    std::string_view kurz;
    std::string_view lang;
};

// Entries are placed by code, so their order here does not matter, but each code must be below
// 0x80 and a repeated one would replace the earlier text. Codes left out keep the placeholder:
// 0x15 reads "Fehler 0x15" in both forms. Texts are not unique (0x52 and 0x53 share theirs), so a
// code cannot be recovered from its text.
constexpr Fehlertexte kFehlertexte[] = {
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

// The main table and its continuation share the prefix, so unassigned codes look alike on both
// sides of the boundary.
constexpr std::string_view kFehlerVorsatz = "Fehler 0x";
constexpr std::string_view kStartStatusVorsatz = " 0x";
// Size of the main table and also the first code of the continuation. It must agree with the array
// size declared in the header, or the table definitions no longer compile.
constexpr unsigned kFehlerCodes = 0x80;
constexpr unsigned kStartStatusCodes = 0x40;

// The member pointer selects the column, kurz or lang, so both tables get the same set of assigned
// and blank codes.
template <std::size_t Kap>
constexpr TextTabelle<Kap, kFehlerCodes> fehlerTabelle(std::string_view Fehlertexte::*form)
{
    TextTabelle<Kap, kFehlerCodes> t =
        codeTabelle<Kap, kFehlerCodes>(kFehlerVorsatz, 0, {0x00, 0x10, 0x20, 0x30}, {});
    // Runs after the placeholders and blanks are in place, because the assigned texts have to
    // replace them.
    for (const Fehlertexte& f : kFehlertexte)
        t.at(f.code) = gefuellt<Kap>(f.*form);
    return t;
}

// Codes past the tables, in the placeholder form of their table.
constexpr auto kFehlerKurzWeiter = codeTabelle<16, 256 - kFehlerCodes>(kFehlerVorsatz, kFehlerCodes, {}, {});
constexpr auto kFehlerWeiter = codeTabelle<48, 256 - kFehlerCodes>(kFehlerVorsatz, kFehlerCodes, {}, {});
// Holds the remaining 192 codes, 0x40 to 0xFF; index 0 reads " 0x40".
constexpr auto kStartStatusWeiter =
    codeTabelle<16, 256 - kStartStatusCodes>(kStartStatusVorsatz, kStartStatusCodes, {}, {});

// Unlike codeTabelle, it leaves unlisted entries blank instead of giving them a placeholder, and
// the code is the index itself.
template <std::size_t Kap, std::size_t Anz>
constexpr TextTabelle<Kap, Anz> gefuellteTabelle(std::initializer_list<CodeText> texte)
{
    TextTabelle<Kap, Anz> t{};
    // A default-constructed entry has length 0; filling it first gives unlisted entries the full
    // column width too.
    for (auto& e : t)
        e = gefuellt<Kap>("");
    for (const CodeText& c : texte)
        t.at(c.code) = gefuellt<Kap>(c.text);
    return t;
}

} // namespace

// The header's extern declaration gives these constexpr tables external linkage; without that
// include they would be local to this file and the decoder could not link to them. Texts set from
// literals keep their own length and are not padded.
constexpr TextTabelle<16, 16> StatusBitText = {
    "Fehler-PIC",
    "Fehler-DSP",
    "Fehler-Temp",
    "Daten speichern",
    "4",
    "5",
    "Warte a.Kommando",
    "Fahrt gestartet",
    "Fahrt beenden",
    "Fahrt abbrechen",
    "Beschleunigen",
    "Verzoegern",
    "12",
    "13",
    "14",
    "15",
};

// Startstatus2Text lists only entries 0 to 9; it reads bits 12 to 15 together as a speed step from
// GeschwText.
constexpr TextTabelle<16, 16> StartBitText = {
    "Anst. parallel",
    "Anst. seriell ",
    "v-Modus",
    "Pos-Modus",
    "4",
    "5",
    "Richtung Auf",
    "Richtung Ab",
    "8",
    "9",
    "10",
    "11",
    "12",
    "13",
    "14",
    "15",
};

// Indexed by the value of the top four bits, not by a bit number: 0x3000 gives index 3, "v2 ".
constexpr TextTabelle<3, 16> GeschwText = {
    "   ", "v0 ", "v1 ", "v2 ", "v3 ", "v4 ", "v5 ", "v6 ",
    "v7",  "   ", "   ", "vR ", "vN ", "   ", "   ", "   ",
};

// The speeds are single bits here, so several can be listed at once, unlike the coded step in
// GeschwText.
constexpr TextTabelle<16, 16> KommandoBitText = {
    "Bit_0",    "Schuetzkontrolle", "Bit_2",       "Korrektur", "Reset",
    "Freigabe", "Richtung_Auf",     "Richtung_Ab", "v0",        "v1",
    "v2",       "Bit_11",           "vN",          "vR",        "Bit_14",
    "Bit_15",
};

constexpr TextTabelle<16, 16> AusgangBitText = {
    "Schuetz-Relais", "OK-Relais",   "Bit_2",  "Bit_3",  "v_Ref>0", "Temperatur-Warn.",
    "Brems-Relais",   "Tuer-Relais", "Bit_8",  "Bit_9",  "Bit_10",  "Bit_11",
    "Bit_12",         "Bit_13",      "Bit_14", "Bit_15",
};

constexpr TextTabelle<16, 128> FehlerKurzText = fehlerTabelle<16>(&Fehlertexte::kurz);
constexpr TextTabelle<48, 128> FehlerText = fehlerTabelle<48>(&Fehlertexte::lang);

// Unlisted codes read like " 0x10"; 0x00, 0x28 and 0x3F are blank. Texts without a leading blank,
// such as "beide Richtungen", already use all 16 characters, so adding one would not compile.
constexpr TextTabelle<16, 64> StartStatusText = codeTabelle<16, kStartStatusCodes>(
    kStartStatusVorsatz, 0, {0x00, 0x28, 0x3F},
    {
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
    });

constexpr TextTabelle<11, 16> MesswertName = gefuellteTabelle<11, 16>({
    {0, "Status"},
    {1, "Zeit"},
    {2, "Kommando"},
    {3, "StartKom"},
    {4, "Fehler"},
    {5, "Ausgaenge"},
    {6, "Fahrzeit"},
    {7, "Fahrstrecke"},
    {8, "v_Ref"},
    {9, "v_Ist"},
    {10, "n_Mot"},
    {11, "Moment"},
    {12, "U_Mot"},
    {13, "I_Mot"},
    {14, "U_Netz"},
    {15, "U_ZK"},
});

// Has 32 entries against 16 in MesswertName, so an index valid here may lie past the names. Words
// without a unit, such as 0 to 5 and 17, give four blanks.
constexpr TextTabelle<4, 32> MesswertEinheit = gefuellteTabelle<4, 32>({
    {6, "s"},
    {7, "m"},
    {8, "m/s"},
    {9, "m/s"},
    {10, "rpm"},
    {11, "%"},
    {12, "V"},
    {13, "A"},
    {14, "V"},
    {15, "V"},
    {16, "Hz"},
    {18, "m"},
    {19, "m"},
    {20, "m"},
    {21, "m"},
    {22, "C"},
});

// The returned view points into a static table and stays valid for the whole run.
std::string_view Fehlercode2KurzText(std::uint8_t code)
{
    // Both branches are elements of the same type, so the conditional yields a reference to the
    // table entry and not a temporary the view would outlive. Code 0x80 maps to index 0 of the
    // continuation, 0xFF to its last, 127.
    return code < kFehlerCodes ? FehlerKurzText[code] : kFehlerKurzWeiter[code - kFehlerCodes];
}

std::string_view Fehlercode2Text(std::uint8_t code)
{
    return code < kFehlerCodes ? FehlerText[code] : kFehlerWeiter[code - kFehlerCodes];
}

std::string_view Startstatuscode2Text(std::uint8_t code)
{
    // Code 0x3F is the last of the main table; 0xFF lands on index 191, the end of the
    // continuation.
    return code < kStartStatusCodes ? StartStatusText[code] : kStartStatusWeiter[code - kStartStatusCodes];
}

} // namespace qxr
