// libFuzzer target: parameter lines and cell texts of any bytes.

#include "conversion/Wandlung.h"
#include "parameters/ParameterZeile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Each step reads what the one before cut out. Results cast to void are not checked: those calls
// only have to survive any bytes.
void zeileLesen(std::string_view zeile)
{
    (void)qxr::IstMarkiert(zeile, '*');
    const std::string_view t2 = qxr::OhneKommentar(zeile);
    const std::string_view t3 = qxr::NachDoppelpunkt(t2);
    const auto code = qxr::CodeUndWert(t3);
    if (code.ok && (code.bit < -1 || code.bit > 35))
        std::abort();
    if (qxr::NameFeld(t2).size() > t2.size() || qxr::EinheitFeld(t3).size() > 6)
        std::abort();
    for (std::string_view schluessel : {"Atr", "Min", "Max", "Def"})
        (void)qxr::SchluesselWert(t3, schluessel);
    // Masked with 0x3000 these give 0, 0, 0, 0x2000, 0x1000 and 0x3000, so a line meets all four
    // forms.
    for (uint16_t a : {0x8000, 0x8102, 0x89F7, 0xA100, 0x9300, 0xB100})
        (void)qxr::Text2Wert(zeile, a);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const std::string_view text(reinterpret_cast<const char*>(daten), groesse);
    size_t anfang = 0;
    // With <=, an empty input still yields one empty line, and so does the end of a text after its
    // last newline.
    while (anfang <= text.size()) {
        size_t ende = text.find('\n', anfang);
        if (ende == std::string_view::npos)
            ende = text.size();
        zeileLesen(text.substr(anfang, ende - anfang));
        anfang = ende + 1;
    }

    // A shown word reads back unless a dividing shift dropped digits or a
    // plain integer carries decimals.
    if (groesse >= 4) {
        const auto wort = static_cast<uint16_t>(daten[0] | daten[1] << 8);
        // The top bit is forced on: bytes 02 01 give 0x8102.
        const auto a = static_cast<uint16_t>(daten[2] | daten[3] << 8 | 0x8000);
        const int form = a & 0x3000;
        const bool schiebt = (a & 0x0070) != 0;
        // 0x80A1 has form 0, a shift and bit 0x80, so its digits may be lost; 0xB100 has its low
        // seven bits clear and must read back exactly.
        const bool verlustfrei = form == 0x1000 || form == 0x2000 ||
                                 (form == 0 && !(schiebt && (a & 0x80))) ||
                                 (form == 0x3000 && (a & 0x7F) == 0);
        const auto r = qxr::Text2Wert(qxr::Wert2Text(wort, a), a);
        if (verlustfrei && (!r.ok || r.wert != wort))
            std::abort();
    }
    return 0;
}
