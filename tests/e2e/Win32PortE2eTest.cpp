// The Win32 serial layer on its own against qxr-sim, whose pseudo-terminal
// Wine shows as a COM port: bytes both ways, the arrival event,
// reads bounded by the caller's room, the queues emptied on close, a
// held port refused.
#include "e2e/Win32Sim.h"
#include "link/Portzugriff.h"
#include "platform/PollLoop.h"
#include "platform/Win32SerialPort.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <chrono>
#include <gtest/gtest.h>
#include <vector>
#include <windows.h>

using namespace qxr;
using namespace qxr::test;

namespace {

using Bytes = std::vector<uint8_t>;

// A request for the device type, checksum worked out here.
Bytes geraetetypAnfrage()
{
    Bytes r{0x43, 0x04, 0x00, 0xF0, 0x00};
    unsigned summe = 0;
    for (size_t i = 1; i < r.size(); ++i)
        summe += r[i];
    r[2] = static_cast<uint8_t>((256 - summe % 256) % 256);
    return r;
}

struct E2eWin32Port : ::testing::Test {
    SimProzess sim;
    Win32SerialPort port;
    std::string geraet;

    void SetUp() override
    {
        ASSERT_TRUE(sim.bereit());
        geraet = Win32SerialPort::geraetename(Portzugriff::PortNummerAusText(sim.comName()));
        ASSERT_TRUE(port.open(geraet)) << geraet;
        ASSERT_TRUE(port.configure(115200));
        // Answers to whoever used the line before are dropped until it is
        // quiet.
        Bytes muell(4096);
        for (int i = 0; i < 100 && warteAuf(1, 300) > 0; ++i)
            port.read(muell.data(), muell.size());
    }

    // Waits on the port's event, as the event loop does, until n bytes
    // are queued; returns how many are.
    size_t warteAuf(size_t n, int ms = 2000)
    {
        const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        size_t wartend = 0;
        port.clearErrors(wartend);
        while (wartend < n && std::chrono::steady_clock::now() < ende) {
            if (void* e = port.empfangsEreignis())
                ::WaitForSingleObject(static_cast<HANDLE>(e), 50);
            else
                ::Sleep(10);
            port.clearErrors(wartend);
        }
        return wartend;
    }

    // The answer to a device type request, whole.
    Bytes antwort()
    {
        const Bytes anfrage = geraetetypAnfrage();
        EXPECT_TRUE(port.write(anfrage.data(), anfrage.size()));
        if (warteAuf(2) < 2)
            return {};
        uint8_t kopf[2];
        if (port.read(kopf, 2) != 2)
            return {};
        Bytes r{kopf[0], kopf[1]};
        const size_t rest = kopf[1] - 1u;
        if (warteAuf(rest) < rest)
            return r;
        r.resize(2 + rest);
        EXPECT_EQ(port.read(r.data() + 2, rest), static_cast<long>(rest));
        return r;
    }
};

TEST_F(E2eWin32Port, ARequestGetsItsAnswerAndTheEventTellsWhenItArrives)
{
    // Watched as the event loop does: wait on the event, look, watch anew.
    struct Wache {
        int wecken = 0;
        size_t wartend = 0;
    };
    const auto beobachten = [&](int ms, bool bisBytes) {
        Wache w;
        const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < ende) {
            void* ereignis = port.empfangsEreignis();
            if (ereignis == nullptr) {
                ADD_FAILURE() << "the port offers no event";
                break;
            }
            if (::WaitForSingleObject(static_cast<HANDLE>(ereignis), 20) != WAIT_OBJECT_0)
                continue;
            ++w.wecken;
            port.clearErrors(w.wartend);
            if (bisBytes && w.wartend > 0)
                break;
        }
        return w;
    };

    const Wache still = beobachten(300, false);
    EXPECT_EQ(still.wartend, 0u) << "nothing comes unasked";
    // A driver that cannot wait for events shows it once; then the watch
    // changes its way and stays quiet.
    EXPECT_LE(still.wecken, 2);

    const Bytes anfrage = geraetetypAnfrage();
    const auto gesendet = std::chrono::steady_clock::now();
    ASSERT_TRUE(port.write(anfrage.data(), anfrage.size()));
    const Wache da = beobachten(2000, true);
    EXPECT_GT(da.wartend, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - gesendet, std::chrono::milliseconds(500));

    Bytes a(da.wartend);
    ASSERT_EQ(port.read(a.data(), a.size()), static_cast<long>(a.size()));
    const size_t rest = a.size() >= 2 ? a[1] + 1u - a.size() : 0;
    if (rest > 0) {
        ASSERT_GE(warteAuf(rest), rest);
        a.resize(a[1] + 1u);
        ASSERT_EQ(port.read(a.data() + a.size() - rest, rest), static_cast<long>(rest));
    }
    ASSERT_GE(a.size(), 21u);
    EXPECT_EQ(a[0], 0x47);
    EXPECT_EQ(a[3], 0xF0);
    unsigned summe = 0;
    for (size_t i = 1; i < a.size(); ++i)
        summe += a[i];
    EXPECT_EQ(summe % 256, 0u);
    EXPECT_FALSE(port.verloren());
}

TEST_F(E2eWin32Port, ReadsNoMoreThanThereIsRoomForAndClosingDropsTheRest)
{
    const Bytes anfrage = geraetetypAnfrage();
    ASSERT_TRUE(port.write(anfrage.data(), anfrage.size()));
    ASSERT_GE(warteAuf(21), 21u);
    size_t vorher = 0;
    port.clearErrors(vorher);
    uint8_t b[5];
    EXPECT_EQ(port.read(b, sizeof b), 5);
    EXPECT_EQ(b[0], 0x47);
    size_t danach = 0;
    EXPECT_EQ(port.clearErrors(danach), 0u);
    EXPECT_EQ(danach, vorher - 5);

    port.close();
    EXPECT_FALSE(port.isOpen());
    ASSERT_TRUE(port.open(geraet));
    ASSERT_TRUE(port.configure(115200));
    size_t wartend = 99;
    port.clearErrors(wartend);
    EXPECT_EQ(wartend, 0u);
    // And the line works as before.
    EXPECT_GE(antwort().size(), 21u);
}

TEST_F(E2eWin32Port, ConfiguringSetsTheLineTheInverterNeeds)
{
    // Whatever another program left: another rate, 7E2, both flow controls.
    const HANDLE h = static_cast<HANDLE>(port.handle());
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    ASSERT_TRUE(::GetCommState(h, &dcb));
    dcb.BaudRate = 9600;
    dcb.ByteSize = 7;
    dcb.Parity = EVENPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fOutxCtsFlow = TRUE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fOutX = TRUE;
    dcb.fInX = TRUE;
    ASSERT_TRUE(::SetCommState(h, &dcb));

    ASSERT_TRUE(port.configure(115200));
    DCB ist{};
    ist.DCBlength = sizeof ist;
    ASSERT_TRUE(::GetCommState(h, &ist));
    EXPECT_EQ(ist.BaudRate, 115200u);
    EXPECT_EQ(ist.ByteSize, 8);
    EXPECT_EQ(ist.Parity, NOPARITY);
    EXPECT_EQ(ist.StopBits, ONESTOPBIT);
    EXPECT_TRUE(ist.fBinary);
    EXPECT_FALSE(ist.fOutxCtsFlow);
    EXPECT_FALSE(ist.fOutxDsrFlow);
    EXPECT_FALSE(ist.fOutX);
    EXPECT_FALSE(ist.fInX);
    EXPECT_EQ(ist.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
    // RTS is not read back: a pseudo-terminal has no modem lines, and Wine
    // reports them on.
    EXPECT_GE(antwort().size(), 21u);
}

TEST_F(E2eWin32Port, ThePollLoopRunsTheReceiverWhenBytesArrive)
{
    // No timer runs in this loop: only the port's event can wake it.
    PollLoop loop;
    Bytes empfangen;
    int meldungen = 0;
    loop.an(port, [&] {
        ++meldungen;
        size_t wartend = 0;
        port.clearErrors(wartend);
        uint8_t b[256];
        const long n = port.read(b, std::min(wartend, sizeof b));
        if (n > 0)
            empfangen.insert(empfangen.end(), b, b + n);
    });
    const Bytes anfrage = geraetetypAnfrage();
    ASSERT_TRUE(port.write(anfrage.data(), anfrage.size()));
    ASSERT_TRUE(
        loop.runUntil([&] { return empfangen.size() >= 2 && empfangen.size() >= empfangen[1] + 1u; }, 2000));
    EXPECT_EQ(empfangen[0], 0x47);
    EXPECT_EQ(empfangen[3], 0xF0);

    // A quiet line does not keep the loop busy.
    const int vorher = meldungen;
    loop.runFor(300);
    EXPECT_LE(meldungen - vorher, 3);
    EXPECT_TRUE(loop.watching());
    loop.aus();
}

// Wine lets any number of handles open one COM port (it shares the Unix
// device); Windows' serial drivers refuse the second.
bool unterWine()
{
    return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_F(E2eWin32Port, ASecondOpenOfTheHeldPortSaysItIsInUse)
{
    EXPECT_EQ(port.lastOpenFailure().reason, OpenFailure::Reason::None);
    if (unterWine())
        GTEST_SKIP() << "Wine holds no COM port exclusively";
    Win32SerialPort zweiter;
    EXPECT_FALSE(zweiter.open(geraet));
    EXPECT_EQ(zweiter.lastOpenFailure().reason, OpenFailure::Reason::InUse);
    // Released, it opens, and the failure is forgotten.
    port.close();
    ASSERT_TRUE(zweiter.open(geraet));
    EXPECT_EQ(zweiter.lastOpenFailure().reason, OpenFailure::Reason::None);
}

} // namespace
