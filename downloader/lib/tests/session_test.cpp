// Serial port set-up, attention by ATN line and character, session end, baud divisors.
#include <termios.h>

#include "downloader/lib/mavrindll.h"
#include "downloader/lib/tests/harness.h"

using namespace harness;
using tqsim::LineRecorder;

TEST(BaudDivisor, ClassicAndXmegaRules) {
    struct Case {
        int32_t family;
        uint32_t clock;
        uint32_t baud;
        uint16_t divisor;
    } cases[] = {
        {FamilyClassic, 14745600, 115200, 15},
        {FamilyClassic, 14745600, 19200, 95},
        {FamilyXmega, 14745600, 115200, 15},
        // Scales -5 and -6 reach the same error; the earlier one stays.
        {FamilyXmega, 32000000, 115200, 0xB437},
        {FamilyXmega, 32000000, 0, 0},
        {FamilyClassic, 14745600, 0, 0},
    };
    for (const Case& c : cases) {
        DownloadContext ctx;
        InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
        ctx.deviceFamily = c.family;
        ctx.clockFrequency = c.clock;
        EXPECT_EQ(BaudDivisor(&ctx, c.baud), c.divisor) << c.clock << " " << c.baud;
    }
}

TEST(AtnLine, PulseTimingFollowsPeriodAndDuty) {
    LineRecorder lines(nullptr, ModemLine::Dtr, true);
    struct Case {
        uint32_t period, duty;
        uint64_t asserted, released;  // microseconds
    } cases[] = {
        {10, 1, 100, 9900},
        {25, 99, 24000, 250},  // the long assertion is waited in whole milliseconds
        {4, 100, 100, 9900},   // out of range: the defaults
    };
    // Every wait lasts at least its time; the shortest of twenty shows it is not many
    // times longer, as a wrong unit would make it (a busy machine may stretch any
    // single one by tens of milliseconds, and many of them in a row).
    for (const Case& c : cases) {
        size_t before = lines.Changes().size();
        uint64_t last = MonotonicUs();
        PulseAtn(0, 20, 0, c.period, c.duty);
        std::vector<LineRecorder::Change> changes = lines.Changes();
        ASSERT_EQ(changes.size() - before, 40u);
        uint64_t shortestReleased = UINT64_MAX, shortestAsserted = UINT64_MAX;
        for (size_t i = before; i < changes.size(); i += 2) {
            EXPECT_TRUE(changes[i].on);
            EXPECT_FALSE(changes[i + 1].on);
            uint64_t released = changes[i].us - last;
            uint64_t asserted = changes[i + 1].us - changes[i].us;
            EXPECT_GE(released, c.released);
            EXPECT_GE(asserted, c.asserted);
            shortestReleased = std::min(shortestReleased, released);
            shortestAsserted = std::min(shortestAsserted, asserted);
            last = changes[i + 1].us;
        }
        EXPECT_LT(shortestReleased, 2 * c.released + 20000);
        EXPECT_LT(shortestAsserted, 2 * c.asserted + 20000);
    }
}

TEST(AtnLine, LineSelectionAndPolarity) {
    LineRecorder lines(nullptr, ModemLine::Dtr, true);
    struct Case {
        uint32_t flags;
        ModemLine line;
        bool assertedLevel;
    } cases[] = {
        {0, ModemLine::Dtr, true},
        {CtxAtnInverted, ModemLine::Dtr, false},
        {CtxAtnRts, ModemLine::Rts, true},
        {CtxAtnRts | CtxAtnInverted, ModemLine::Rts, false},
    };
    for (const Case& c : cases) {
        size_t before = lines.Changes().size();
        SetAtnLine(0, c.flags, true);
        SetAtnLine(0, c.flags, false);
        std::vector<LineRecorder::Change> changes = lines.Changes();
        ASSERT_EQ(changes.size() - before, 2u);
        EXPECT_EQ(changes[before].line, c.line);
        EXPECT_EQ(changes[before].on, c.assertedLevel);
        EXPECT_EQ(changes[before + 1].on, !c.assertedLevel);
    }
}

TEST(AtnLine, AttentionAndSessionEndByPulses) {
    tqsim::Device device;
    Port port(device);
    // RTS, inverted: the device sees a pulse whenever RTS is cleared.
    LineRecorder lines(&device, ModemLine::Rts, false);
    Messages messages;
    EXPECT_EQ(TQIdentify(port.Handle(), TQF_HANDLE | TQF_ATN_RTS | TQF_ATN_INVERTED,
                         Messages::Callback, &messages),
              0);
    EXPECT_EQ(messages.All(), "TQ24 v2.1.0|");
    // One round of 6 pulses found the prompt; the session end is 2 more. Each pulse is
    // an assertion and a release, after the release before the attention.
    std::vector<LineRecorder::Change> changes = lines.Changes();
    EXPECT_EQ(changes.size(), 2u * (6 + 2) + 1);
    for (const LineRecorder::Change& change : changes) EXPECT_EQ(change.line, ModemLine::Rts);
    // The ATN line form switches to the download speed before the attention and
    // returns the caller's port to its own speed at the end.
    EXPECT_EQ(GetComBaud(port.Fd()), 19200u);
    EXPECT_FALSE(device.InLoader());
}

TEST(Port, OpeningFailuresAndSettings) {
    Messages messages;
    EXPECT_EQ(TQIdentify(250, 0, Messages::Callback, &messages), 5);
    EXPECT_EQ(messages.All(), "Can't open COM250.|");
    // A speed the port cannot take is no failure to open it.
    messages.lines.clear();
    TQSetParameter(6, 12345);
    EXPECT_EQ(TQIdentify(1, 0, Messages::Callback, &messages), 5);
    TQSetParameter(6, 19200);
    EXPECT_EQ(messages.All(), "Can't set COM1 to 12345 baud.|");

    tqsim::Device device;
    DownloadContext ctx;
    InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
    struct Case {
        const char* settings;
        uint32_t baud;
        int32_t result;
        tcflag_t stopBits;  // a pseudo-terminal keeps 8 data bits and no parity
    } cases[] = {
        {nullptr, 19200, 0, 0}, {"E,7,2", 115200, 0, CSTOPB}, {"O,8,1", 9600, 0, 0},
        {"Q,8,1", 19200, 5, 0}, {"N,9,1", 19200, 5, 0},       {"N,8,1", 12345, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpenComDevice(device.Path().c_str(), c.settings, &ctx, c.baud, 0), c.result)
            << (c.settings ? c.settings : "default");
        if (c.result != 0) {
            EXPECT_EQ(ctx.handle, InvalidPort);
            continue;
        }
        termios tio;
        ASSERT_EQ(tcgetattr(ctx.handle, &tio), 0);
        EXPECT_EQ(tio.c_cflag & CSTOPB, c.stopBits);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(GetComBaud(ctx.handle), c.baud);
        Serial().Close(ctx.handle);
    }
    EXPECT_EQ(OpenComDevice("/nonexistent/tty", nullptr, &ctx, 19200, 0), 5);
}

TEST(Port, ModemLinesStartCleared) {
    tqsim::Device device;
    LineRecorder lines(nullptr, ModemLine::Rts, false);
    DownloadContext ctx;
    InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(
        OpenComDevice(device.Path().c_str(), nullptr, &ctx, 19200, CtxAtnRts | CtxAtnInverted), 0);
    Serial().Close(ctx.handle);
    std::vector<LineRecorder::Change> changes = lines.Changes();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_TRUE(changes[0].line == ModemLine::Dtr && !changes[0].on);
    EXPECT_TRUE(changes[1].line == ModemLine::Rts && !changes[1].on);
    // The inverted ATN line is released by setting it.
    EXPECT_TRUE(changes[2].line == ModemLine::Rts && changes[2].on);
}

TEST(Session, CallerPortGetsItsSpeedBack) {
    tqsim::Options options;
    options.dialect = tqsim::Dialect::Percent;
    tqsim::Device device(options);
    Port port(device, 9600);
    Messages messages;
    // With a speed change the port runs at 115200 during the session; afterwards the
    // caller's port is back at its own speed, unless the device stays in its loader.
    EXPECT_EQ(TQIdentify(port.Handle(), TQF_HANDLE | TQF_ATN_CHAR, Messages::Callback, &messages),
              0);
    EXPECT_EQ(GetComBaud(port.Fd()), 9600u);
    EXPECT_FALSE(device.InLoader());
    EXPECT_EQ(TQIdentify(port.Handle(), TQF_HANDLE | TQF_ATN_CHAR | TQF_STAY_IN_LOADER,
                         Messages::Callback, &messages),
              0);
    EXPECT_EQ(GetComBaud(port.Fd()), 115200u);
    EXPECT_TRUE(device.InLoader());
}

TEST(Session, DownloadSpeedRefused) {
    tqsim::Device device;
    Port port(device);
    Messages messages;
    // A speed the port layer has no setting for.
    TQSetParameter(7, 12345);
    int32_t result = TQIdentify(port.Handle(), TQF_HANDLE, Messages::Callback, &messages);
    TQSetParameter(7, 115200);
    EXPECT_EQ(result, 6);
    EXPECT_EQ(messages.All(), "Attempt to change to download speed failed, err=22.|");
    EXPECT_EQ(GetComBaud(port.Fd()), 19200u);
}

TEST(AtnLine, FiveRoundsOfPulsesThenFailure) {
    tqsim::Options options;
    options.silent = true;
    tqsim::Device device(options);
    Port port(device);
    LineRecorder lines(&device, ModemLine::Dtr, true);
    Messages messages;
    EXPECT_EQ(TQIdentify(port.Handle(), TQF_HANDLE, Messages::Callback, &messages), 7);
    EXPECT_EQ(messages.All(), "Device failed to respond to the ATN signal.|");
    // The release before the attention, then 5 rounds of 6 pulses; no session end.
    std::vector<LineRecorder::Change> changes = lines.Changes();
    EXPECT_EQ(changes.size(), 1u + 2u * 30);
}

// A prompt that answers the last poke counts even when the wait ends during the pause
// after that poke.
TEST(Session, PromptAnsweringTheLastPoke) {
    tqsim::Device device;
    Port port(device);
    EXPECT_EQ(AttentionOnHandle(port.Fd(), AtnWaitPrompt), 0);
    ASSERT_TRUE(device.InLoader());
    char prompt = 0;
    EXPECT_EQ(WaitForPrompt(port.Fd(), 50, '\r', &prompt), 0);
    EXPECT_EQ(prompt, '>');
}

TEST(Session, AttentionOnAnOpenHandle) {
    tqsim::Options options;
    options.dialect = tqsim::Dialect::Percent;
    tqsim::Device device(options);
    Port port(device);
    EXPECT_EQ(AttentionOnHandle(port.Fd(), AtnWaitPrompt), 0);
    EXPECT_TRUE(device.InLoader());

    tqsim::Options mute;
    mute.silent = true;
    tqsim::Device silent(mute);
    Port silentPort(silent);
    EXPECT_EQ(AttentionOnHandle(silentPort.Fd(), AtnWaitPrompt), -1);
}
