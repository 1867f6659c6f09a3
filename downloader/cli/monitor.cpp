// The serial monitor and the test modes of the ATN line and of the link.
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "common/console/console.h"
#include "downloader/cli/mavrin.h"
#include "downloader/lib/mavrindll.h"
#include "downloader/lib/operations.h"
#include "downloader/lib/session.h"

namespace {

const uint32_t kTestBaud = 19200;
const uint32_t kLinkBaud = 115200;
const uint32_t kTestPersistentAddress = 6;
const int kTestPersistentBytes = 32;

// Raw console keys while the monitor runs; the terminal is restored however it ends.
struct ConsoleKeys {
    ConsoleKeys() { console::Begin(); }
    ~ConsoleKeys() { console::End(); }
};

// Waits until the port or the keyboard has something; false when the port is gone.
bool WaitForInput(PortHandle h) {
    pollfd waits[2] = {{h, POLLIN, 0}, {console::InputOpen() ? STDIN_FILENO : -1, POLLIN, 0}};
    poll(waits, 2, 20);
    return !(waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) || Serial().InputCount(h) > 0;
}

// Reads one line of standard input; false at its end.
bool WaitForEnter() {
    for (int c; (c = getchar()) != EOF;)
        if (c == '\n') return true;
    return false;
}

// Waits as long as it takes for one byte from the device; PortLost when the port fails.
int ReadByteWithoutTimeout(PortHandle h) {
    for (;;) {
        int byte = ReadPendingByte(h);
        if (byte >= 0) return byte;
        if (!Serial().WaitInput(h, 10)) return PortLost;
    }
}

}  // namespace

// Shows what the device sends and sends it the keys typed, until the stop character
// or the line limit.
void Mavrin::Monitor() {
    OpenPortAt(ctx_.runBaud);
    PortHandle h = ctx_.handle;
    ConsoleKeys keys;
    uint32_t lines = 0;
    for (;;) {
        int byte = ReadPendingByte(h);
        if (byte >= 0) {
            if (stopFlag_ && byte == stopCharacter_) return;
            if (byte == '\r') continue;
            putchar(byte);
            fflush(stdout);
            if (log_) {
                fputc(byte, log_);
                fflush(log_);
            }
            if (byte == '\n' && lineLimit_ != 0 && ++lines == lineLimit_) return;
            continue;
        }
        if (console::KeyPressed()) {
            int key = console::ReadKey();
            if (key < 0) continue;
            uint8_t out = static_cast<uint8_t>(key == '\r' ? '\n' : key);
            Serial().Write(h, &out, 1);
            continue;
        }
        if (!WaitForInput(h)) Fail("The connection to %s was lost.\n", PortName().c_str());
    }
}

// Toggles DTR at each Enter, so that the levels can be measured on the ATN line. Ends
// with standard input.
void Mavrin::AtnTestMode() {
    OpenPortAt(kTestBaud);
    static const char kLine[] = "DTR";
    printf("\n");
    printf("                ATN Test Mode\n");
    printf("The %s line will be toggled each time you press Enter.\n", kLine);
    printf("Press Ctrl-Break to exit when finished testing.\n");
    for (bool set = false;; set = !set) {
        printf("\n");
        Serial().SetLine(ctx_.handle, ModemLine::Dtr, set);
        if (set)
            printf("The voltage level on %s should now be +3 to +12 volts.\n", kLine);
        else
            printf("The voltage level on %s should now be -3 to -12 volts.\n", kLine);
        fflush(stdout);
        if (!WaitForEnter()) break;
    }
    ClosePort();
}

// Test 3 leaves the port open for the monitor; the others end the program. Unknown
// tests do nothing at all.
void Mavrin::TestMode() {
    if (testNumber_ <= 3) OpenPortAt(kTestBaud);
    switch (testNumber_) {
    case 0:
        for (;;) PulseAtn(ctx_.handle, 1, AtnContextFlags(), 10, 50);
    case 1: LinkTest(); break;
    case 2: PersistentTest(); break;
    case 3: PulseAtn(ctx_.handle, 6, AtnContextFlags(), 10, 1); return;
    default: break;
    }
    ClosePort();
    throw ProgramExit{0};
}

// Sends the byte values in turn and counts the device's answer to every 16th.
void Mavrin::LinkTest() {
    PortHandle h = ctx_.handle;
    uint32_t flags = AtnContextFlags();
    Serial().SetLine(h, (flags & CtxAtnRts) ? ModemLine::Rts : ModemLine::Dtr, false);
    SetComBaud(h, kLinkBaud);
    if (AttentionOnHandle(h, flags | AtnWaitPrompt) != 0)
        Fail("Device failed to respond to the ATN signal.\n%s\n", NoAnswerText().c_str());
    Serial().Write(h, "@\r", 2);
    DelayMs(250);
    FlushComInput(&ctx_);
    uint32_t acks = 0, naks = 0;
    for (uint8_t sent = 0;; ++sent) {
        Serial().Write(h, &sent, 1);
        DelayUs(1000);
        if ((sent & 15) != 15) continue;
        int answer = ReadByteWithoutTimeout(h);
        if (answer == PortLost) Fail("Serial port closed or failed.\n");
        if (answer == 'A' || answer == 'N') {
            (answer == 'A' ? acks : naks)++;
            printf("%s 0x%02x, #ack=%u, #nak=%u\n", answer == 'A' ? "ACK" : "NAK", sent, acks,
                   naks);
            fflush(stdout);
        } else {
            fprintf(stderr, "unexpected device response - 0x%02x\n", answer);
            fflush(stderr);
        }
    }
}

// Reads the Persistent header and prints it in two lines of 16 bytes.
void Mavrin::PersistentTest() {
    uint8_t bytes[kTestPersistentBytes];
    int32_t result = ReadPersistentCore(&ctx_, static_cast<uintptr_t>(ctx_.handle),
                                        callerFlags_ | TQF_HANDLE | TQF_STAY_IN_LOADER,
                                        kTestPersistentAddress, kTestPersistentBytes, bytes);
    if (result != ResOk) EndFailed(result);
    for (int i = 0; i < kTestPersistentBytes; ++i)
        printf("%s%02x%s", i % 16 == 0 ? "" : " ", bytes[i], i % 16 == 15 ? "\n" : "");
    fflush(stdout);
}
