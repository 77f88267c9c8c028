#pragma once

#include "link/Rahmen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qxr::test {

using Bytes = std::vector<uint8_t>;

// A request as the terminal must send it, checksum worked out here.
inline Bytes rechnerRahmen(uint8_t typ, uint8_t subcode, Bytes daten = {})
{
    Bytes r = geraeteRahmen(typ, subcode, std::move(daten));
    r[0] = 0x43;
    return r;
}

// 16 bytes of text, filled with blanks.
inline Bytes text16(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    b.resize(16, ' ');
    return b;
}

// The answers of one device, byte form of the version answers.
struct Antworten {
    Bytes typ = text16("QXR-4011 11kW");
    Bytes nummer = text16("11-04711");
    Bytes prg = {0x12, 0x01, 0x72, 0x03};
    Bytes dsp = {'Q', 'X', 0x02, 0x15, 0x00, 7};
    Bytes ee = {'E', 'E', '-', 'D', 'a', 't', 'e', 'n', 0x03, 0x01, 0x20, 0x07, ' ', ' ', ' ', ' '};
    Bytes so = text16("SO-0000");
    Bytes betreiber = text16("Stadtwerke Ulm");
    Bytes anlage = text16("Rathaus Aufz. A1");
    Bytes kommission = text16("K13-0427");
    uint8_t initByte = 9; // byte 8 of the status answer

    Bytes f0() const { return geraeteRahmen(0xF0, 0x00, typ); }
    Bytes e4(uint8_t sub, const Bytes& text) const { return geraeteRahmen(0xE4, sub, text); }
    Bytes f1() const { return geraeteRahmen(0xF1, 0x20, mitRest(prg)); }
    Bytes f2() const { return geraeteRahmen(0xF2, 0x20, mitRest(dsp)); }
    // Status word 0x0123, init mode off, then byte 8, Err/Stat, outputs.
    Bytes status() const { return geraeteRahmen(0x66, 0x00, {0x23, 0x01, 0x00, initByte, 0, 0, 0, 0}); }

    static Bytes mitRest(Bytes b)
    {
        b.resize(16, ' ');
        return b;
    }
};

} // namespace qxr::test
