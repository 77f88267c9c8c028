#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qxr::sim {

// Date and time of the device's own clock.
struct Datum {
    int jahr = 2013;
    int monat = 5;
    int tag = 17;
    int stunde = 8;
    int minute = 15;
};

// Who the simulated device is and how it behaves. Texts are bytes as the
// device holds them (control bytes and bytes above 0x80 included); each is
// sent as 16 bytes, cut or filled with blanks.
struct Geraeteoptionen {
    // identification
    std::string geraeteTyp = "QXR-4011 11kW";
    std::string prgVersion = "01.72"; // "01.xx"; up to "01.66" the device is of the older kind
    bool prgVersionAlsText = true;    // answer 0xF1 in text form (sub-code 'A'), else in byte form
    uint8_t prgSerie = 0x12;          // byte form: first and last byte
    uint8_t prgStand = 0x03;
    std::string dspKennung = "QX";    // byte form: two characters ...
    std::string dspVersion = "02.15"; // ... version "xx.yy" ...
    uint8_t dspStand = 7;             // ... and build number
    bool dspVersionAlsText = false;
    std::array<uint8_t, 4> eeVersion{0x03, 0x01, 0x20, 0x07};
    std::string geraeteNr = "11-04711";
    std::string soNummer = "SO-0000";
    std::string betreiber = "Stadtwerke Ulm";
    std::string anlage = "Rathaus Aufz. A1";
    std::string kommission = "K13-0427";
    // A device setting (jumper): whether the initialisation mode may be switched on.
    bool initErlaubt = true;

    // the lift
    bool fahrten = true;     // trips with idle time between them
    int fehlerfahrtAlle = 5; // every n-th trip ends in a fault; 0: never
    int pauseMinMs = 4000;   // idle time between trips, drawn from this range
    int pauseMaxMs = 10000;
    int stockwerke = 8;
    int stockwerkHoeheMm = 3200;

    // event log at start
    int ereignisse = 6;           // entries present
    int geloeschteEreignisse = 3; // older entries already deleted
    Datum startDatum;             // the device clock at start

    uint32_t seed = 1;

    // line
    bool takt = true;                    // answers leave at the byte rate of 115200 baud 8N1
    int antwortVerzugUs = 0;             // time between a request's last byte and the answer
    int messIntervallMs = 20;            // continuous measurement records
    int dauerSaetzeOhneErneuerung = 128; // a continuous stream not renewed ends after so many records
    int fuellsatzAlle = 50;              // an '=' frame after every n-th continuous record; 0: never
};

// Faults the device can be made to show. 0 (or -1 where noted) switches a
// fault off; every fault is independent of the others.
struct Stoerungen {
    int verwerfenJedeK = 0;        // every k-th answer is not sent
    int pruefsummeJedeK = 0;       // every k-th answer carries a wrong checksum
    int muellBytes = 0;            // 1 .. n bytes of garbage (never a start byte) before every frame
    int stueckBytes = 0;           // frames leave in pieces of n bytes ...
    int stueckLueckeMs = 0;        // ... with this gap between the pieces
    int verspaetungMs = 0;         // every answer leaves this much later
    int verspaetungMaxMs = 0;      // above verspaetungMs: each answer late by a time drawn up to this
    int stummAbParameter = -1;     // parameter reads and writes from this number on get no answer
    int auflegenNachAntworten = 0; // the device hangs up after n answers
    int fuellsatzVorJederKten = 0; // an '=' frame before every k-th answer
    bool stumm = false;            // the device takes requests in and sends nothing at all
    // The delays and the muting above act on parameter writes only.
    bool nurSchreiben = false;
    int aufzeichnungPauseNach = 0; // the stored recording stops after this many records ...
    int aufzeichnungPauseMs = 0;   // ... for this long, then goes on
};

} // namespace qxr::sim
