/*
 * Separates a serial line's bytes from the Telnet control stream around them, and builds the
 * control sequences sent to the server. aufnehmen steps a state machine byte by byte and passes
 * option requests to verhandeln and finished subnegotiations to unterverhandlung. Its state lives
 * in members, so a sequence may be split anywhere between two calls. begruessung belongs before
 * the first aufnehmen: it marks the offered options as in force, and verhandeln then stays silent
 * when the server agrees to them.
 */
#include "platform/TelnetCodec.h"

#include "platform/SerialPort.h"

namespace qxr {

namespace {

// Longer subnegotiations are cut: only a few bytes of each matter here.
constexpr size_t kSbMax = 64;

// Only the value goes through verpacken; the IACs that frame the block must stay single, or the
// server would read them as data. For 115200 baud (0x0001C200) the block is 255 250 44 1, then 0 1
// 194 0, then 255 240.
void sb(std::vector<uint8_t>& ziel, uint8_t befehl, std::initializer_list<uint8_t> wert)
{
    ziel.insert(ziel.end(), {TelnetCodec::IAC, TelnetCodec::SB, TelnetCodec::COM_PORT, befehl});
    TelnetCodec::verpacken(wert.begin(), wert.size(), ziel);
    ziel.insert(ziel.end(), {TelnetCodec::IAC, TelnetCodec::SE});
}

bool gewuenscht(uint8_t option)
{
    return option == TelnetCodec::BINARY || option == TelnetCodec::SGA || option == TelnetCodec::COM_PORT;
}

} // namespace

std::vector<uint8_t> TelnetCodec::begruessung()
{
    // comPort_ stays false here: the offer counts as agreed only when the server's DO or a COM
    // port subnegotiation arrives.
    wir_[BINARY] = wir_[SGA] = wir_[COM_PORT] = true;
    sie_[BINARY] = sie_[SGA] = true;
    return {IAC, WILL, BINARY, IAC, DO, BINARY, IAC, WILL, SGA, IAC, DO, SGA, IAC, WILL, COM_PORT};
}

std::vector<uint8_t> TelnetCodec::einstellungen(uint32_t baud) const
{
    std::vector<uint8_t> z;
    sb(z, SET_BAUDRATE,
       {static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16), static_cast<uint8_t>(baud >> 8),
        static_cast<uint8_t>(baud)});
    sb(z, SET_DATASIZE, {8});
    sb(z, SET_PARITY, {1});   // none
    sb(z, SET_STOPSIZE, {1}); // one
    // One command code serves three settings and the value picks which, so each needs a block of
    // its own.
    sb(z, SET_CONTROL, {1});  // no flow control
    sb(z, SET_CONTROL, {8});  // DTR on
    sb(z, SET_CONTROL, {12}); // RTS off
    // The four bits combine to 0x1E, the same ones fehlerAusLinienzustand translates.
    sb(z, SET_LINESTATE_MASK, {LS_OVERRUN | LS_PARITY | LS_FRAMING | LS_BREAK});
    sb(z, SET_MODEMSTATE_MASK, {0});
    return z;
}

std::vector<uint8_t> TelnetCodec::baudrateFragen() const
{
    std::vector<uint8_t> z;
    // Rate zero is the option's way to ask; the answer reaches baud_ through unterverhandlung.
    sb(z, SET_BAUDRATE, {0, 0, 0, 0});
    return z;
}

void TelnetCodec::verpacken(const uint8_t* daten, size_t n, std::vector<uint8_t>& ziel)
{
    for (size_t i = 0; i < n; ++i) {
        ziel.push_back(daten[i]);
        if (daten[i] == IAC)
            ziel.push_back(IAC);
    }
}

// Bits without a matching flag are dropped: 0x63 yields just Overrun, 0x0002.
uint32_t TelnetCodec::fehlerAusLinienzustand(uint8_t zustand)
{
    uint32_t f = 0;
    if (zustand & LS_OVERRUN)
        f |= Leitungsfehler::Overrun;
    if (zustand & LS_PARITY)
        f |= Leitungsfehler::Paritaet;
    if (zustand & LS_FRAMING)
        f |= Leitungsfehler::Rahmen;
    if (zustand & LS_BREAK)
        f |= Leitungsfehler::Break;
    return f;
}

void TelnetCodec::verhandeln(uint8_t befehl, uint8_t option, std::vector<uint8_t>& antworten)
{
    const auto senden = [&](uint8_t b) { antworten.insert(antworten.end(), {IAC, b, option}); };
    switch (befehl) {
    case DO: // the server asks us to use an option
        if (gewuenscht(option)) {
            if (!wir_[option])
                senden(WILL);
            wir_[option] = true;
            if (option == COM_PORT)
                comPort_ = true;
        } else if (!wir_[option]) {
            // Refused once; a second request for it is refused again.
            senden(WONT);
        } else {
            wir_[option] = false;
            senden(WONT);
        }
        break;
    case DONT:
        if (wir_[option]) {
            wir_[option] = false;
            senden(WONT);
        }
        // Outside the check above, so a refusal is recorded even when the option was not in force.
        if (option == COM_PORT) {
            comPort_ = false;
            abgelehnt_ = true;
        }
        break;
    case WILL: // the server offers to use an option
        // COM_PORT is not accepted in this direction: the client offers it, and a server's own
        // offer of it gets DONT.
        if (option == BINARY || option == SGA) {
            if (!sie_[option])
                senden(DO);
            sie_[option] = true;
        } else {
            senden(DONT);
        }
        break;
    case WONT:
        if (sie_[option]) {
            sie_[option] = false;
            senden(DONT);
        }
        break;
    default:
        break;
    }
}

void TelnetCodec::unterverhandlung(uint32_t& fehler)
{
    if (sb_.size() < 2 || sb_[0] != COM_PORT)
        return;
    // The server's answers carry its code plus 100 (some old servers echo
    // the client's code).
    const uint8_t code = sb_[1] >= SERVER_OFFSET ? static_cast<uint8_t>(sb_[1] - SERVER_OFFSET) : sb_[1];
    // A subnegotiation of this option counts as agreement even when no DO came before it.
    comPort_ = true;
    // The sizes include the option and the code, so a line state needs 3 bytes and a rate 6; a
    // shorter block changes neither fehler nor baud_. Code 106 has become 6 by now, and 101 has
    // become 1.
    if (code == NOTIFY_LINESTATE && sb_.size() >= 3)
        fehler |= fehlerAusLinienzustand(sb_[2]);
    else if (code == SET_BAUDRATE && sb_.size() >= 6)
        baud_ = (uint32_t{sb_[2]} << 24) | (uint32_t{sb_[3]} << 16) | (uint32_t{sb_[4]} << 8) | sb_[5];
}

void TelnetCodec::aufnehmen(const uint8_t* daten, size_t n, std::vector<uint8_t>& nutzdaten,
                            std::vector<uint8_t>& antworten, uint32_t& fehler)
{
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = daten[i];
        switch (zustand_) {
        case Zustand::Daten:
            if (b == IAC)
                zustand_ = Zustand::Iac;
            else
                nutzdaten.push_back(b);
            break;
        case Zustand::Iac:
            if (b == IAC) {
                nutzdaten.push_back(IAC);
                zustand_ = Zustand::Daten;
            } else if (b == DO || b == DONT || b == WILL || b == WONT) {
                befehl_ = b;
                zustand_ = Zustand::Option;
            } else if (b == SB) {
                sb_.clear();
                zustand_ = Zustand::Sb;
            } else {
                zustand_ = Zustand::Daten; // NOP, go-ahead and the like: nothing to do
            }
            break;
        case Zustand::Option:
            verhandeln(befehl_, b, antworten);
            zustand_ = Zustand::Daten;
            break;
        case Zustand::Sb:
            // Bytes past kSbMax are dropped while the state stays, so the excess does not leak
            // into the line's bytes.
            if (b == IAC)
                zustand_ = Zustand::SbIac;
            else if (sb_.size() < kSbMax)
                sb_.push_back(b);
            break;
        case Zustand::SbIac:
            if (b == SE) {
                unterverhandlung(fehler);
                zustand_ = Zustand::Daten;
            } else {
                // A doubled IAC is a value byte; anything else ends a
                // malformed subnegotiation.
                if (b == IAC && sb_.size() < kSbMax)
                    sb_.push_back(IAC);
                zustand_ = b == IAC ? Zustand::Sb : Zustand::Daten;
            }
            break;
        }
    }
}

} // namespace qxr
