/*
 * Makes a serial port on a device server usable like a local one, over a raw TCP connection or one
 * that speaks RFC 2217 telnet. open() parses the name, connects and measures the round trip;
 * configure(), write() and read() then work on that connection. Received bytes pass through
 * abholen() into eingang_, from which read() serves; in telnet mode the codec stands between.
 * rest_ holds the unsent end of a frame and goes out before the next one. close() empties both
 * buffers.
 */
#include "platform/NetworkPort.h"

#include <algorithm>
#include <utility>

namespace qxr {

namespace {

constexpr std::string_view kTelnet = "rfc2217://";
constexpr std::string_view kRoh = "tcp://";

// The case of text does not matter, but anfang must be lower case, as it is compared unchanged.
bool beginntMit(std::string_view text, std::string_view anfang)
{
    if (text.size() < anfang.size())
        return false;
    for (size_t i = 0; i < anfang.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != anfang[i])
            return false;
    }
    return true;
}

} // namespace

bool NetworkPort::istNetzname(std::string_view name)
{
    return beginntMit(name, kTelnet) || beginntMit(name, kRoh);
}

std::optional<NetworkPort::Adresse> NetworkPort::adresse(std::string_view name)
{
    Adresse a;
    if (beginntMit(name, kTelnet)) {
        a.telnet = true;
        name.remove_prefix(kTelnet.size());
    } else if (beginntMit(name, kRoh)) {
        name.remove_prefix(kRoh.size());
    } else {
        return std::nullopt;
    }
    const size_t frage = name.find('?');
    if (frage != std::string_view::npos) {
        std::string_view wert = name.substr(frage + 1);
        name = name.substr(0, frage);
        constexpr std::string_view kRtt = "rtt=";
        // The one option accepted is rtt with one to four digits, so at most 9999 ms.
        if (wert.substr(0, kRtt.size()) != kRtt || wert.size() == kRtt.size() ||
            wert.size() > kRtt.size() + 4)
            return std::nullopt;
        unsigned ms = 0;
        for (char c : wert.substr(kRtt.size())) {
            if (c < '0' || c > '9')
                return std::nullopt;
            ms = ms * 10 + static_cast<unsigned>(c - '0');
        }
        // A floor, not a fixed value: open() takes the larger of this and its measurements, so
        // "?rtt=250" stands against a handshake of 30 ms.
        a.rundlauf = std::chrono::milliseconds(ms);
    }
    if (!name.empty() && name.back() == '/')
        name.remove_suffix(1);
    // The last colon ends the host, so "[::1]:4000" splits into "[::1]" and "4000".
    const size_t doppelpunkt = name.rfind(':');
    if (doppelpunkt == std::string_view::npos || doppelpunkt == 0 || doppelpunkt + 1 == name.size())
        return std::nullopt;
    std::string_view host = name.substr(0, doppelpunkt);
    const std::string_view port = name.substr(doppelpunkt + 1);
    // An IPv6 address comes in brackets.
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return std::nullopt;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        // Without brackets the port of an IPv6 address could not be told from its last group.
        return std::nullopt;
    }
    // At most five digits keep n at 99999 or below, so it cannot overflow before the range check.
    if (host.find_first_of("/ ") != std::string_view::npos || port.size() > 5)
        return std::nullopt;
    unsigned n = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n == 0 || n > 65535)
        return std::nullopt;
    a.host = std::string(host);
    a.port = static_cast<uint16_t>(n);
    return a;
}

NetworkPort::~NetworkPort()
{
    close();
}

bool NetworkPort::open(const std::string& geraet)
{
    close();
    const auto a = adresse(geraet);
    if (!a) {
        letzterFehler_ = {OpenFailure::Reason::Unknown,
                          "Adresse ungueltig (rfc2217://RECHNER:PORT oder tcp://RECHNER:PORT)"};
        return false;
    }
    std::string grund;
    bool hostFehlt = false;
    const auto start = std::chrono::steady_clock::now();
    if (!socket_.verbinden(a->host, a->port, kVerbindenFrist, grund, hostFehlt)) {
        letzterFehler_ = {OpenFailure::Reason::Unknown, grund};
        return false;
    }
    // The handshake took one round trip: the first measure of the link.
    rundlauf_ = std::max(a->rundlauf, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - start));
    telnet_ = a->telnet;
    // A fresh codec, so that nothing negotiated with an earlier server carries over.
    codec_ = TelnetCodec{};
    letzterFehler_ = {OpenFailure::Reason::None, {}};
    if (!telnet_)
        return true;
    std::vector<uint8_t> gruss = codec_.begruessung();
    const std::vector<uint8_t> frage = codec_.baudrateFragen();
    gruss.insert(gruss.end(), frage.begin(), frage.end());
    const auto gesendet = std::chrono::steady_clock::now();
    if (!senden(gruss)) {
        letzterFehler_ = {OpenFailure::Reason::Unknown, socket_.verlustGrund()};
        socket_.schliessen();
        return false;
    }
    // The server's answer to the question is a round trip through
    // everything between here and the line, relays included, which the
    // handshake with the nearest of them does not show.
    const auto ende = gesendet + kMessFrist;
    // Ends with an answer, a refusal, a loss or the deadline. A server that stays silent is no
    // error: open() then keeps the value found so far.
    while (codec_.gemeldeteBaudrate() == 0 && !codec_.comPortAbgelehnt() && !verloren()) {
        const auto rest =
            std::chrono::duration_cast<std::chrono::milliseconds>(ende - std::chrono::steady_clock::now());
        if (rest.count() <= 0 || !socket_.lesbar(rest))
            break;
        abholen();
    }
    if (codec_.gemeldeteBaudrate() != 0)
        rundlauf_ = std::max(rundlauf_, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - gesendet));
    if (verloren()) {
        letzterFehler_ = {OpenFailure::Reason::Unknown, socket_.verlustGrund()};
        socket_.schliessen();
        return false;
    }
    return true;
}

bool NetworkPort::senden(const std::vector<uint8_t>& bytes)
{
    const long r = socket_.senden(bytes.data(), bytes.size(), kSchreibFrist);
    return r == static_cast<long>(bytes.size());
}

bool NetworkPort::configure(uint32_t baud)
{
    if (!isOpen() || verloren())
        return false;
    // Raw: the line is as the server was set up; nothing to say to it.
    return !telnet_ || senden(codec_.einstellungen(baud));
}

bool NetworkPort::write(const uint8_t* daten, size_t n)
{
    if (!isOpen() || verloren() || n == 0)
        return false;
    // A new frame must not start inside the one before.
    if (!rest_.empty()) {
        const long r = socket_.senden(rest_.data(), rest_.size(), kSchreibFrist);
        if (r > 0)
            rest_.erase(rest_.begin(), rest_.begin() + r);
        // Nothing of the new frame has gone out at this point; the caller may offer it again.
        if (!rest_.empty())
            return false;
    }
    // Packing may change the length, so success is judged by bytes.size(), not n, and rest_ keeps
    // bytes already packed, which must not be packed again.
    std::vector<uint8_t> bytes;
    if (telnet_)
        TelnetCodec::verpacken(daten, n, bytes);
    else
        bytes.assign(daten, daten + n);
    const long r = socket_.senden(bytes.data(), bytes.size(), kSchreibFrist);
    if (r == static_cast<long>(bytes.size()))
        return true;
    // If 6 of 10 bytes went out, the other 4 wait here and the next write() sends them first. Had
    // none gone, the frame never began and nothing needs finishing.
    if (r > 0)
        rest_.assign(bytes.begin() + r, bytes.end());
    return false;
}

void NetworkPort::abholen()
{
    uint8_t roh[4096];
    // The bound of 64 reads, 256 KiB at most, returns control even when the server sends without
    // pause.
    for (int i = 0; i < 64; ++i) {
        const long r = socket_.empfangen(roh, sizeof roh);
        if (r <= 0)
            return;
        if (!telnet_) {
            eingang_.insert(eingang_.end(), roh, roh + r);
            continue;
        }
        std::vector<uint8_t> antworten;
        codec_.aufnehmen(roh, static_cast<size_t>(r), eingang_, antworten, fehler_);
        // Replies the codec asks for go out from here, so a mere read can also send.
        if (!antworten.empty())
            senden(antworten);
    }
}

uint32_t NetworkPort::clearErrors(size_t& wartend)
{
    wartend = 0;
    if (!isOpen())
        return 0;
    abholen();
    // Bytes that came before the loss are still read.
    wartend = eingang_.size();
    return std::exchange(fehler_, 0u);
}

long NetworkPort::read(uint8_t* ziel, size_t n)
{
    if (!isOpen())
        return -1;
    // Fetches when the buffer cannot fill the request, but does not wait for more; a short count
    // or 0 is normal.
    if (eingang_.size() < n)
        abholen();
    const size_t k = std::min(n, eingang_.size());
    std::copy_n(eingang_.begin(), k, ziel);
    eingang_.erase(eingang_.begin(), eingang_.begin() + static_cast<std::ptrdiff_t>(k));
    return static_cast<long>(k);
}

void NetworkPort::discardInput()
{
    if (!isOpen())
        return;
    // Bytes still in the socket are fetched before the discard, or they would turn up after it.
    // Error bits from before and during the fetch are kept for clearErrors().
    const uint32_t fehler = fehler_;
    abholen();
    fehler_ |= fehler;
    eingang_.clear();
}

void* NetworkPort::empfangsEreignis()
{
    if (!isOpen() || verloren())
        return nullptr;
    return socket_.ereignis();
}

void NetworkPort::close()
{
    // letzterFehler_ is left alone here, so the reason of a failure outlives the connection.
    socket_.schliessen();
    eingang_.clear();
    rest_.clear();
    fehler_ = 0;
    telnet_ = false;
}

} // namespace qxr
