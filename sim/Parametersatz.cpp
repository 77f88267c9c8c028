/*
 * Holds the fixed table of the 128 parameters and turns the stored 16-bit words into numbers. A
 * parameter's number is its position in the table: the Par constants and werte_ rely on it, so
 * inserting, dropping or moving a row renumbers others. The table is constant; the current values
 * live in werte_, filled from wert and later changed through setze() or vorgaben(). The attribute
 * decides how a word reads: P_Nenn holds 1100, which two decimals make 11.00 kW. Two names are
 * split after \xDF because the escape would otherwise take the following 'a' as another hex digit.
 */
#include "Parametersatz.h"

namespace qxr::sim {

namespace {

// Attribute words used below (display forms):
//   0x8900 signed  0x8100 unsigned  0x81.d / 0x89.d with d decimals
//   0x8091 / 0x8991 one digit shifted off, one decimal  0x8010 / 0x8020 one / two zeros appended
//   0xA100 hexadecimal  0x9100 binary  0xB100 plain unsigned
//   0x8200 / 0xC100 unsigned with uninterpreted bits  bit 15 clear: not shown
constexpr Parameterbeschreibung tabelle[Parametersatz::Anzahl] = {
    // motor
    {"P_Nenn", "kW", 0x8102, 1100, 30, 9000, 1100},
    {"Polpaarzahl", "", 0x8900, 2, 1, 12, 2},
    {"U_Nenn", "V", 0x8900, 400, 100, 480, 400},
    {"I_Nenn", "A", 0x8101, 240, 10, 2000, 240},
    {"cos(Phi)", "", 0x8102, 84, 50, 100, 84},
    {"f_Nenn", "Hz", 0x8900, 50, 10, 200, 50},
    {"Nenndrehzahl", "1/min", 0x8900, 1450, 100, 4000, 1450},
    {"Rs", "mOhm", 0x8900, 420, 1, 30000, 420},
    {"Rr", "mOhm", 0x8900, 380, 1, 30000, 380},
    {"Lm", "mH", 0x8101, 1250, 1, 30000, 1250},
    {"Ls", "mH", 0x8101, 1310, 1, 30000, 1310},
    {"Lr", "mH", 0x8101, 1305, 1, 30000, 1305},
    {"Erregerfluss", "mVs", 0x8900, 1150, 100, 5000, 1150},
    {"Schlupf Nenn", "Hz", 0x8901, 17, 0, 100, 17},
    {"Totzeitkomp.", "us", 0x8991, 120, -500, 500, 120},
    {"Motorschutz", "", 0xA100, 0x0003, 0x0000, 0xFFFF, 0x0003},
    // encoder and drive
    {"Geberspuren", "", 0x8900, 2, 1, 2, 2},
    {"Drehzahlgeber", "Imp/U", 0x8900, 1024, 64, 16384, 1024},
    {"Synchrondrehzahl", "1/min", 0x8900, 1500, 100, 4000, 1500},
    {"Nennlast", "kg", 0x8900, 630, 100, 5000, 630},
    {"Kabinengewicht", "kg", 0x8900, 750, 100, 8000, 750},
    {"J-Motor/Antrieb", "kgm^2", 0x8103, 125, 1, 30000, 125},
    {"Kabinengeschwind", "mm/s", 0x8900, 1600, 100, 6000, 1600},
    {"Motordrehzahl", "1/min", 0x8900, 1450, 100, 4000, 1450},
    {"Durchm. Treibsch", "mm", 0x8900, 520, 100, 2000, 520},
    {"u-Getriebe", ": 1", 0x8101, 247, 10, 1000, 247},
    {"u-Aufhaengung", ": 1", 0x8900, 1, 1, 4, 1},
    {"Lernfahrtstrecke", "mm", 0x8200, 28800, 0, 65535, 0},
    {"Lernfahrtstr.Hi", "mm/64k", 0x8200, 0, 0, 65535, 0},
    {"Lernfahrtimpulse", "Imp", 0x8200, 52694, 0, 65535, 0},
    {"Lernfahrtimp.Hi", "I/64k", 0x8200, 6, 0, 65535, 0},
    {"Kalibriermodus", "", 0x8900, 1, 0, 2, 1},
    // travel curve
    {"Geschw. v0", "mm/s", 0x8900, 50, 10, 300, 50},
    {"Geschw. v1", "mm/s", 0x8900, 1000, 0, 4000, 1000},
    {"Geschw. v2", "mm/s", 0x8900, 1600, 0, 6000, 1600},
    {"Geschw. v3", "mm/s", 0x8900, 300, 0, 1000, 300},
    {"Geschw. v4", "mm/s", 0x8900, 0, 0, 6000, 0},
    {"Geschw. v5", "mm/s", 0x8900, 0, 0, 6000, 0},
    {"Geschw. vN", "mm/s", 0x8900, 300, 0, 1000, 300},
    {"Geschw. vR", "mm/s", 0x8900, 200, 0, 1000, 200},
    {"Ruck Anfahrt", "mm/s3", 0x8900, 1000, 100, 5000, 1000},
    {"Ruck Halt", "mm/s3", 0x8900, 1000, 100, 5000, 1000},
    {"Beschl. Verrund.", "%", 0xB100, 40, 0, 100, 40},
    {"Verzoeg.Verrund.", "%", 0xB100, 40, 0, 100, 40},
    {"Startverzoeg.", "ms", 0x8900, 100, 0, 2000, 100},
    {"Beschleunig. v1", "mm/s2", 0x8900, 700, 100, 2000, 700},
    {"Verzoegerung.v1", "mm/s2", 0x8900, 700, 100, 2000, 700},
    {"Beschleunig. v3", "mm/s2", 0x8900, 500, 100, 2000, 500},
    {"Startr. Beschl.", "mm/s2", 0x8900, 200, 10, 2000, 200},
    {"Geschw. vStart", "mm/s", 0x8900, 20, 0, 200, 20},
    {"Startrampe Zeit", "ms", 0x8900, 300, 0, 2000, 300},
    {"Verzoegerung.v3", "mm/s2", 0x8900, 500, 100, 2000, 500},
    {"Beschleunig. v2", "mm/s2", 0x8900, 800, 100, 2000, 800},
    {"Kurvenform", "", 0xA100, 0x0012, 0x0000, 0xFFFF, 0x0012},
    {"Fahrzeitueberw.", "s", 0x8901, 450, 50, 3000, 450},
    {"Positionier-Tol.", "mm", 0x8091, 250, 0, 10000, 250},
    {"Schleichweg", "mm", 0x8900, 120, 0, 1000, 120},
    {"Verzoegerung.v2", "mm/s2", 0x8900, 800, 100, 2000, 800},
    {"Haltezeit v=0", "ms", 0x8900, 200, 0, 2000, 200},
    {"Rampe Notstopp", "mm/s2", 0x8900, 2000, 500, 5000, 2000},
    {"Kurve Schleichf.", "", 0x8101, 10, 0, 100, 10},
    {"Anfahrt Verrund.", "*0,1%", 0x8900, 250, 0, 1000, 250},
    {"Halt Verrundung", "*0,1%", 0x8900, 250, 0, 1000, 250},
    {"Startmoment Zeit", "ms", 0x8900, 200, 0, 2000, 200},
    // controller
    {"Kp", "%", 0x8900, 120, 0, 1000, 120},
    {"Ki", "ms", 0x8900, 80, 1, 5000, 80},
    {"Kd", "%", 0x8900, 0, 0, 1000, 0},
    {"K-Ruck", "%", 0x8900, 20, 0, 200, 20},
    {"Anfahr-Kp", "%", 0x8900, 180, 0, 1000, 180},
    {"Anfahr-Ki", "ms", 0x8900, 40, 1, 5000, 40},
    {"Startmoment Auf", "%", 0x8900, 30, -100, 100, 30},
    {"Startmoment Ab", "%", 0x8900, -20, -100, 100, -20},
    {"I-Limit", "%", 0x8900, 180, 50, 250, 180},
    {"Flu\xDF"
     "anhebung f=0",
     "%", 0x8900, 15, 0, 100, 15},
    {"Id-Kp", "%", 0x8900, 60, 0, 1000, 60},
    {"Id-Ki", "ms", 0x8900, 15, 1, 1000, 15},
    {"Iq-Kp", "%", 0x8900, 80, 0, 1000, 80},
    {"Iq-Ki", "ms", 0x8900, 12, 1, 1000, 12},
    {"I-ILimit", "%", 0x8900, 200, 50, 300, 200},
    {"Reibungskoeff.", "%", 0x8901, 55, 0, 500, 55},
    {"Flu\xDF"
     "anheb.f=0 gl",
     "%", 0x8900, 10, 0, 100, 10},
    {"Kv gl", "%", 0x8900, 100, 0, 1000, 100},
    {"Kd gl", "%", 0x8900, 0, 0, 1000, 0},
    {"K-Ruck gl", "%", 0x8900, 15, 0, 200, 15},
    {"Max.Schlupffreq.", "Hz", 0x8901, 40, 0, 200, 40},
    {"Gen.Schlupffakt.", "", 0x8102, 100, 0, 200, 100},
    {"ds(I/INenn=2)", "%", 0x8900, 8, 0, 100, 8},
    {"Startmoment", "ms", 0x8900, 150, 0, 2000, 150},
    // monitoring
    {"Halteweg v0", "mm", 0x8900, 30, 0, 500, 30},
    {"Bremsweg v1", "mm", 0x8900, 900, 0, 10000, 900},
    {"Bremsweg v2", "mm", 0x8900, 1900, 0, 10000, 1900},
    {"Bremsweg v3", "mm", 0x8900, 300, 0, 10000, 300},
    {"Tuerzone", "mm", 0x8900, 150, 0, 1000, 150},
    {"Verzoegerung v0", "mm/s2", 0x8900, 300, 50, 2000, 300},
    {"Signallaufzeit", "ms", 0x8900, 12, 0, 255, 12},
    {"Tuerzone(Korr.)", "mm", 0x8900, 250, 0, 1000, 250},
    {"Stop-Bitfeld", "", 0x9100, 0x0087, 0x0000, 0xFFFF, 0x0087},
    {"Bitfeld Display", "", 0xA100, 0x00F3, 0x0000, 0xFFFF, 0x00F3},
    {"Bremse loesen", "ms", 0x8900, 400, 0, 3000, 400},
    {"Bremseinfall", "ms", 0x8900, 300, 0, 3000, 300},
    {"Taktfreq. bei In", "Hz", 0x8900, 8000, 2000, 16000, 8000},
    {"max.Taktfrequenz", "Hz", 0x8900, 16000, 2000, 16000, 16000},
    {"Temp.-Warnung", "C", 0x8901, 700, 300, 1000, 700},
    {"Invertierungen", "", 0x9100, 0x0000, 0x0000, 0x003F, 0x0000},
    {"Ueberdrehzahl", "mm/s", 0x8900, 1840, 100, 7000, 1840},
    {"Max.Diff.Geschw", "mm/s", 0x8900, 300, 10, 2000, 300},
    {"Verz.kontrolle", "mm/s", 0x8900, 200, 10, 2000, 200},
    {"Freigabe Tuer", "mm/s", 0x8900, 300, 0, 1000, 300},
    {"Startzeit max.", "s", 0x8901, 30, 5, 200, 30},
    {"Stoerstop", "", 0x8900, 1, 0, 3, 1},
    {"Anz.Fahrtfehler", "", 0x8900, 3, 1, 20, 3},
    {"Fahrtaufz. Zeit", "ms", 0x8900, 20, 10, 1000, 20},
    // device
    {"Datensatzvers.", "", 0xA100, 0x0107, 0x0000, 0xFFFF, 0x0107},
    {"Sprache", "", 0x8100, 0, 0, 3, 0},
    {"Anst.-Modus", "", 0x9100, 0x0001, 0x0000, 0x000F, 0x0001},
    {"Betriebsstunden", "h", 0xB100, 12873, 0, 65535, 0},
    {"Fahrtenzaehler", "x1000", 0xB100, 483, 0, 65535, 0},
    {"Wartungsinterv.", "h", 0x8020, 50, 1, 600, 50},
    {"Netzfrequenz", "Hz", 0x8901, 500, 450, 650, 500},
    {"U_ZK Chopper", "V", 0x8900, 680, 600, 800, 680},
    {"Luefter ein", "C", 0x8901, 450, 200, 800, 450},
    {"Busadresse", "", 0xC100, 1, 0, 254, 1},
    {"Baudrate Bus", "Bd", 0x8010, 960, 120, 11520, 960},
    {"PIN Service", "", 0x0100, 4711, 0, 9999, 0},
    {"Werkseinst.Code", "", 0x0900, 0, -1, 1, 0},
    {"Debug-Kanal", "", 0x2100, 0x0000, 0x0000, 0xFFFF, 0x0000},
    {"Testmodus", "", 0x0100, 0, 0, 1, 0},
    {"Pruefsumme Par.", "", 0xA100, 0x5A3C, 0x0000, 0xFFFF, 0x5A3C},
};

// Bit 11 of the attribute marks a signed word. 0x8900, 0x8901, 0x8991 and 0x0900 carry it; 0x8100,
// 0x8200, 0xA100, 0xB100 and 0xC100 do not. It is independent of bit 15: Werkseinst.Code (0x0900)
// is signed though it is not shown. A row that can hold negative numbers needs this bit, or zahl()
// returns a large positive number for them.
constexpr uint16_t SignedBit = 0x0800;

} // namespace

// Starts the set in its delivery state, which differs from the defaults: PIN Service begins at
// 4711, Lernfahrtstrecke at 28800 and Betriebsstunden at 12873, while their default is 0.
Parametersatz::Parametersatz()
{
    // The cast to uint16_t keeps the low 16 bits, so a negative wert is stored in two's
    // complement: -20 for Startmoment Ab becomes 0xFFEC. Values above 32767 fit as well, such as
    // 52694 for Lernfahrtimpulse, because the cells are unsigned.
    for (int n = 0; n < Anzahl; ++n)
        werte_[static_cast<size_t>(n)] = static_cast<uint16_t>(tabelle[n].wert);
}

// The reference is to a row of the constant table, so it stays valid for the whole run and is the
// same for every object. It tells the delivery value and the limits, not the value held now; that
// comes from wort() or zahl(). n must be 0 to 127, as it indexes the table directly.
const Parameterbeschreibung& Parametersatz::beschreibung(int n)
{
    return tabelle[n];
}

// Reads the raw word and interprets it by the attribute of the same number. The result has no
// decimal point or appended zeros applied: I_Nenn gives 240 for 24.0 A.
int Parametersatz::zahl(int n) const
{
    const uint16_t w = wort(n);
    // Going through int16_t brings the sign back before widening to int: 0xFFEC gives -20, whereas
    // returning w directly would give 65516.
    if (tabelle[n].attribut & SignedBit)
        return static_cast<int16_t>(w);
    // Unsigned words keep the full range 0 to 65535; Lernfahrtimpulse at 52694 would read as
    // -12842 if taken as signed.
    return w;
}

// Overwrites all words, including those changed through setze() and the counters: Betriebsstunden
// goes from 12873 to 0 and Fahrtenzaehler from 483 to 0. The delivery values come back only with a
// new object.
void Parametersatz::vorgaben()
{
    for (int n = 0; n < Anzahl; ++n)
        werte_[static_cast<size_t>(n)] = static_cast<uint16_t>(tabelle[n].vorgabe);
}

} // namespace qxr::sim
