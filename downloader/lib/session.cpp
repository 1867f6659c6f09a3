/*
 * Opens the serial port, brings a device into its loader and lets it leave again, with the reading
 * and waiting helpers this needs. PrepareDevice sets the speed for the chosen kind of attention
 * and calls AttentionDevice, which stores the dialect it learns from the loader's prompt;
 * EndDeviceSession later picks its commands by that dialect. When loader and port change speed
 * together, the command goes out at the old speed first, then the port follows and old input is
 * dropped. Reads poll the port against a Deadline, so a silent or endlessly sending device cannot
 * hold a wait forever.
 */
#include "downloader/lib/session.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/util/serialport.h"
#include "downloader/lib/imagesend.h"

namespace {

const uint8_t kCarriageReturn = 0x0D;
const uint8_t kEscape = 0x1B;

// Waits in microseconds: short waits on the microsecond delay, long ones in whole ms.
void WaitUs(uint32_t microseconds) {
    // Below 10000 the value fits the 16 bits of DelayUs. Above that the part below a millisecond
    // is dropped: 24750 waits 24 ms.
    if (microseconds < 10000)
        DelayUs(static_cast<uint16_t>(microseconds));
    else
        DelayMs(static_cast<uint16_t>(microseconds / 1000));
}

// Writes two loader bytes, lets them leave and gives the loader time to act.
void WriteLoaderCommand(PortHandle h, uint8_t command, uint16_t pauseMs) {
    const uint8_t bytes[2] = {command, kCarriageReturn};
    Serial().Write(h, bytes, sizeof bytes);
    // The callers may change the port speed next, and bytes still queued would then leave at the
    // wrong speed.
    DrainComOutput(h);
    DelayMs(pauseMs);
}

int32_t DialectOfPrompt(char prompt) { return prompt == '%' ? DialectPercent : DialectGt; }

// The 'B' command of the '%' loader: the new speed as a baud divisor.
int32_t SendBaudCommand(DownloadContext* ctx, uint32_t baud) {
    char command[16];
    // Four hex digits after a fixed 1: divisor 207 gives "B 100cf" and a carriage return, 8
    // characters.
    int length = snprintf(command, sizeof command, "%c 1%04x\r", 'B', BaudDivisor(ctx, baud));
    return DeviceCommand(ctx, command, length, nullptr, 0, nullptr, 0, 0);
}

// ATxmega: the fractional baud generator, searched for the smallest rate error.
uint16_t XmegaDivisor(uint32_t f, uint32_t baud) {
    double bestError = 2.0;
    int bestScale = 0;
    uint32_t bestSel = 0;
    for (int scale = 7; scale >= -7; --scale) {
        // h is 2 to the power of |scale|. A scale from 0 up divides the clock further, with rate f
        // / 8 / h / (c + 1); a negative one makes c a fraction in steps of 1/h, with rate f / 8 /
        // (c / h + 1).
        uint32_t h = 1u << (scale < 0 ? -scale : scale);
        uint32_t below = scale < 0 ? baud * 8u : baud * 8u * h;
        if (below == 0)  // a speed so large that the 32-bit product wraps to 0
            continue;
        uint32_t n = scale < 0 ? (f * h) / below - h : f / below - 1u;
        // Also catches a speed too high for this scale: the subtraction above then goes below 0
        // and wraps to a huge value.
        if (n > 4095) continue;
        double scaleError = 2.0;
        uint32_t scaleSel = 0;
        // Integer division only comes near the best value, so two neighbours on each side are
        // tried too. For n = 1 the count starts at 0xFFFFFFFF, which is skipped, and wraps to 0;
        // the loop therefore ends on != and not on <.
        for (uint32_t c = n - 2; c != n + 3; ++c) {
            if (c > 4095) continue;
            double actual = scale < 0 ? (f / 8.0) / (static_cast<double>(c) / h + 1.0)
                                      : (f / 8.0) / h / (c + 1.0);
            double error = std::fabs(actual - baud) / baud;
            if (error < scaleError) {
                scaleError = error;
                scaleSel = c;
            }
        }
        // A scale whose best value is 0 is passed over. On equal errors the later, smaller scale
        // wins down to 0, while a negative one must be strictly better.
        if (scaleSel != 0 && (scaleError < bestError || (scaleError == bestError && scale >= 0))) {
            bestError = scaleError;
            bestScale = scale;
            bestSel = scaleSel;
        }
    }
    // The scale goes into the top 4 bits as two's complement, the selector into the low 12: scale
    // -1 with selector 5 gives 0xF005. If no scale fits, the result is 0.
    return static_cast<uint16_t>(bestScale * 4096 + static_cast<int>(bestSel));
}

}  // namespace

int32_t OpenComDevice(const char* path, const char* settings, DownloadContext* ctx, uint32_t baud,
                      uint32_t ctxFlags) {
    // Cleared first, so that each failure below leaves a context without a port, which
    // EndDeviceSession recognizes.
    ctx->handle = InvalidPort;
    if (!path || !*path) return ResPortFailed;
    PortHandle h = Serial().Open(path);
    if (h == InvalidPort) return ResPortFailed;
    // Without settings, 115200 baud gives "115200,N,8,1".
    std::string text = std::to_string(baud) + "," + (settings && *settings ? settings : "N,8,1");
    if (!Serial().Configure(h, text.c_str())) {
        // The handle is not in the context yet, so nothing later would close it.
        Serial().Close(h);
        return ResPortFailed;
    }
    // No automatic line control: both modem lines start cleared, then the ATN line
    // is released (which sets it when it is inverted).
    Serial().SetLine(h, ModemLine::Dtr, false);
    Serial().SetLine(h, ModemLine::Rts, false);
    SetAtnLine(h, ctxFlags, false);
    ctx->handle = h;
    return ResOk;
}

int32_t OpenComPort(uint32_t port, const char* settings, DownloadContext* ctx, uint32_t baud,
                    uint32_t ctxFlags) {
    return OpenComDevice(ComPortPath(port).c_str(), settings, ctx, baud, ctxFlags);
}

int32_t OpenDevicePort(uint32_t port, const char* settings, DownloadContext* ctx) {
    // A speed the port cannot take is no failure to open it: say which it is.
    if (!IsSupportedSpeed(ctx->runBaud)) {
        ReportMessage(ctx, "Can't set COM%u to %u baud.", port, ctx->runBaud);
        return ResPortFailed;
    }
    int32_t result = OpenComPort(port, settings, ctx, ctx->runBaud, ctx->flags);
    if (result == ResPortFailed) ReportMessage(ctx, "Can't open COM%u.", port);
    return result;
}

// The comparison acts as an exclusive or: with CtxAtnInverted, asserting clears the line and
// releasing sets it. The other modem line is not touched.
void SetAtnLine(PortHandle h, uint32_t ctxFlags, bool asserted) {
    // A port without modem lines (a pseudo-terminal) simply ignores this.
    bool on = asserted != ((ctxFlags & CtxAtnInverted) != 0);
    Serial().SetLine(h, (ctxFlags & CtxAtnRts) ? ModemLine::Rts : ModemLine::Dtr, on);
}

void PulseAtn(PortHandle h, int count, uint32_t ctxFlags, uint32_t period, uint32_t duty) {
    if (period < 5 || period > 25) period = 10;
    if (duty < 1 || duty > 99) duty = 1;
    // The period is in milliseconds and the duty in percent, hence the factor 10 to microseconds.
    // Period 10 with duty 1 asserts for 100 and releases for 9900. Each pulse starts with the
    // released part and ends with the line released.
    uint32_t asserted = period * duty * 10;
    uint32_t released = period * 1000 - asserted;
    for (int i = 0; i < count; ++i) {
        WaitUs(released);
        SetAtnLine(h, ctxFlags, true);
        WaitUs(asserted);
        SetAtnLine(h, ctxFlags, false);
    }
}

int ReadPendingByte(PortHandle h) {
    // No input and a failed query both end as -1, which no byte value from 0 to 255 can be
    // mistaken for.
    if (Serial().InputCount(h) <= 0) return -1;
    uint8_t byte;
    return Serial().Read(h, &byte, 1) == 1 ? byte : -1;
}

void StrayBytes::Report(const DownloadContext* ctx, const std::string& where) const {
    if (count == 1)
        ReportMessage(ctx, "Unexpected device response (0x%02x)%s.\r\n", first, where.c_str());
    else if (count > 1)
        ReportMessage(ctx, "Unexpected device response (0x%02x and %u more bytes)%s.\r\n", first,
                      count - 1, where.c_str());
}

void FlushComInput(const DownloadContext* ctx) {
    StrayBytes dropped;
    Deadline limit(kFlushLimitMs);
    for (int byte; (byte = ReadPendingByte(ctx->handle)) >= 0;) {
        dropped.Add(byte);
        // Checked only after a byte was read, so an empty port returns at once. The dropped bytes
        // are reported only when the device does not stop.
        if (limit.Expired()) {
            dropped.Report(ctx, ": the device keeps sending");
            return;
        }
    }
}

void DrainComOutput(PortHandle h) {
    // A real port always empties its queue; give up only when it stops moving.
    int32_t last = -1;
    uint32_t since = TickCountMs();
    for (;;) {
        int32_t count = Serial().OutputCount(h);
        // 0 is an empty queue and a negative count a failed query; neither is worth waiting for.
        if (count <= 0) return;
        if (count != last) {
            last = count;
            since = TickCountMs();
        } else if (TickCountMs() - since > 2000) {
            return;
        }
        DelayUs(200);
    }
}

int32_t SetComBaud(PortHandle h, uint32_t baud) { return Serial().SetBaud(h, baud) ? 0 : -1; }

uint32_t GetComBaud(PortHandle h) { return Serial().GetBaud(h); }

int ReadByteUntil(PortHandle h, const Deadline& deadline, bool pump) {
    for (;;) {
        // Checked before reading: a device that keeps sending does not keep the wait
        // going, and a byte left unread stays for the next reader.
        if (deadline.Expired()) return -1;
        int byte = ReadPendingByte(h);
        if (byte >= 0) return byte;
        if (pump) PumpMessages(10);
        // Waits one millisecond at most, so the deadline is looked at again soon; arriving input
        // ends the wait earlier.
        if (!Serial().WaitInput(h, 1)) return PortLost;
    }
}

int32_t ReportPortLost(const DownloadContext* ctx, int64_t recordNumber) {
    if (recordNumber < 0)
        ReportMessage(ctx, "Serial port closed or failed.");
    else
        ReportMessage(ctx, "Serial port closed or failed, record %lld.",
                      static_cast<long long>(recordNumber));
    return ResPortFailed;
}

// Reads what has arrived, until the deadline; true (and the prompt) when a prompt
// character is among it.
static bool PromptPending(PortHandle h, char* prompt, const Deadline& deadline) {
    // Bytes before the prompt are used up, those behind it stay in the port for the next reader.
    for (int byte; !deadline.Expired() && (byte = ReadPendingByte(h)) >= 0;) {
        if (byte == '%' || byte == '>') {
            if (prompt) *prompt = static_cast<char>(byte);
            return true;
        }
    }
    return false;
}

int32_t WaitForPrompt(PortHandle h, uint32_t milliseconds, uint8_t poke, char* prompt) {
    Deadline deadline(milliseconds);
    for (;;) {
        if (PromptPending(h, prompt, deadline)) return 0;
        // A poke of 0 only listens. Otherwise it is repeated about every 200 ms: a limit of 500
        // allows three, at roughly 0, 200 and 400 ms, and the last look comes at about 600.
        if (poke) {
            Serial().Write(h, &poke, 1);
            DrainComOutput(h);
            DelayMs(200);
        }
        PumpMessages(10);
        // The answer to the last poke may have come during the pause: it still counts.
        if (deadline.Expired()) return PromptPending(h, prompt, Deadline(kFlushLimitMs)) ? 0 : -1;
        // A lost port gives the same -1 as a timeout; callers cannot tell them apart.
        if (!Serial().WaitInput(h, 1)) return -1;
    }
}

int32_t WaitForByte(PortHandle h, uint32_t milliseconds, uint8_t byte) {
    Deadline deadline(milliseconds);
    for (;;) {
        int got = ReadByteUntil(h, deadline, false);
        // Covers the timeout and the lost port; other bytes received on the way are dropped.
        if (got < 0) return -1;
        if (got == byte) return 0;
    }
}

int32_t PrepareDevice(DownloadContext* ctx, bool attention) {
    // Must be read before the speed changes below, or the original speed would be lost.
    ctx->savedBaud = GetComBaud(ctx->handle);
    // With the ATN line no speed command is exchanged, so the port has to be at the download speed
    // before the first pulse. With the ATN character, AttentionDevice makes the change itself.
    if (ctx->flags & CtxAtnLine) {
        SetAtnLine(ctx->handle, ctx->flags, false);
        if (SetComBaud(ctx->handle, ctx->downloadBaud) != 0) {
            ReportMessage(ctx, "Attempt to change to download speed failed, err=%lu.",
                          static_cast<unsigned long>(static_cast<uint32_t>(errno)));
            return ResSpeedFailed;
        }
    }
    if (!attention) {
        // No prompt is read in this case, so the loader's dialect stays unknown.
        ctx->dialect = DialectNone;
        return ResOk;
    }
    uint32_t flags = 0;
    if (!(ctx->flags & CtxSimulated))
        flags = (ctx->flags & (CtxAtnLine | CtxSpeedChange | CtxAtnInverted | CtxAtnRts)) |
                AtnWaitPrompt;
    if (AttentionDevice(ctx, flags) != 0) {
        ReportMessage(ctx, "Device failed to respond to the ATN signal.");
        return ResNoAttention;
    }
    return ResOk;
}

int32_t AttentionDevice(DownloadContext* ctx, uint32_t attentionFlags) {
    PortHandle h = ctx->handle;
    const DownloaderSettings& s = Settings();
    if (attentionFlags & CtxAtnLine) {
        // Up to five rounds of six pulses, each followed by 250 ms of listening for a prompt.
        // Without AtnWaitPrompt the first round is enough and the dialect is left alone.
        for (int round = 0; round < 5; ++round) {
            PulseAtn(h, 6, attentionFlags, s.atnPulsePeriod, s.atnDutyCycle);
            if (!(attentionFlags & AtnWaitPrompt)) return 0;
            Deadline deadline(250);
            for (int byte; (byte = ReadByteUntil(h, deadline, true)) >= 0;) {
                if (byte == '%' || byte == '>') {
                    ctx->dialect = DialectOfPrompt(static_cast<char>(byte));
                    return 0;
                }
            }
        }
        return -1;
    }
    Serial().Write(h, &s.atnCharacter, 1);
    DrainComOutput(h);
    // Older input could contain a '%' or '>' that would pass for the loader's prompt.
    FlushComInput(ctx);
    DelayMs(100);
    char prompt = 0;
    if (attentionFlags & CtxSpeedChange) {
        SetComBaud(h, ctx->runBaud);
        // The loader first answers at the run speed, and only its prompt tells which speed command
        // it understands. Without a prompt here the port stays at the run speed and the wait below
        // tries once more.
        if (WaitForPrompt(h, 500, kCarriageReturn, &prompt) == 0) {
            ctx->dialect = DialectOfPrompt(prompt);
            if (ctx->dialect == DialectGt)
                WriteLoaderCommand(h, '>', 200);
            else
                SendBaudCommand(ctx, ctx->downloadBaud);
            SetComBaud(h, ctx->downloadBaud);
            FlushComInput(ctx);
        }
    }
    // After a speed change this proves that the loader answers at the new speed; without one it is
    // the first look for the prompt.
    if (WaitForPrompt(h, 500, kCarriageReturn, &prompt) != 0) return -1;
    ctx->dialect = DialectOfPrompt(prompt);
    return 0;
}

int32_t AttentionOnHandle(PortHandle h, uint32_t attentionFlags) {
    DownloadContext ctx;
    InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
    ctx.handle = h;
    // The dialect found is stored in the local context and lost with it; the caller gets only 0 or
    // -1.
    return AttentionDevice(&ctx, attentionFlags);
}

int32_t EndDeviceSession(DownloadContext* ctx) {
    PortHandle h = ctx->handle;
    if (h == InvalidPort) return 1;
    FlushComInput(ctx);
    // Two pulses are all that is sent in this mode, whatever the dialect, and the port speed is
    // not changed here.
    if (ctx->flags & CtxAtnLine) {
        const DownloaderSettings& s = Settings();
        PulseAtn(h, 2, ctx->flags, s.atnPulsePeriod, s.atnDutyCycle);
        return 0;
    }
    uint8_t leave;
    if (ctx->dialect == DialectGt) {
        if (ctx->flags & CtxSpeedChange) {
            // Undoes the speed change of AttentionDevice in the same order: command, port, flush,
            // prompt. The outcome of the wait is not used, so the exit command goes out even if no
            // prompt came.
            WriteLoaderCommand(h, '<', 100);
            SetComBaud(h, ctx->runBaud);
            FlushComInput(ctx);
            WaitForPrompt(h, 500, kEscape, nullptr);
        }
        leave = '!';
    } else if (ctx->dialect == DialectPercent) {
        if (ctx->flags & CtxSpeedChange) {
            SendBaudCommand(ctx, ctx->runBaud);
            SetComBaud(h, ctx->runBaud);
            FlushComInput(ctx);
            WaitForPrompt(h, 500, kEscape, nullptr);
        }
        leave = 'X';
    } else {
        // Without a known dialect there is no exit command to choose.
        return 0;
    }
    WriteLoaderCommand(h, leave, 50);
    FlushComInput(ctx);
    return 0;
}

uint16_t BaudDivisor(const DownloadContext* ctx, uint32_t baud) {
    // A zero speed has no divisor; it must not divide by zero either.
    if (baud == 0) return 0;
    uint32_t f = ctx->clockFrequency;
    if (ctx->deviceFamily == FamilyXmega) return XmegaDivisor(f, baud);
    // Adding 4 before dividing by 8 rounds to the nearest value. For 16000000 Hz and 9600 baud:
    // 1666 + 4 = 1670, divided by 8 is 208, less 1 is 207.
    return static_cast<uint16_t>((f / baud + 4) / 8 - 1);
}
