// X-10 channels over queues, through power-line interfaces (the frames are x10.c's). The
// interface's zero crossings come as the edges of a square wave on the device's X-10
// interrupt pin (on an ATxmega pin A.1, through comparator 0 of ACA), whose routine
// (vdHandleX10) the build puts at that interrupt's vector. At each crossing an open channel
// sending a 1 raises its mode pin; the clock's timer, through its second compare unit, then
// times the rest of the half cycle: 500 us after the crossing every open channel reads its
// receive pin (high while the line carries a burst), at 1 ms the bursts end. With
// three-phase bursts each 1 is sent again a third and two thirds of the half cycle later.
//
// DefineX10(channel, mode pin, receive pin, flags [, two further pins]): flags bit 0 the
// mains run at 50 Hz (else 60 Hz), bit 1 three-phase bursts; both are one for all
// channels, the last definition's. The further two pins are taken and not used. An open
// channel keeps its definition.
// OpenX10(channel, receive queue, transmit queue): a command in a queue is two bytes, the
// house code (0 to 15) and the key code (0 to 31), as X10cmd takes them. The channel sends
// the commands put into its transmit queue, each frame twice back to back and then three
// cycles of the mains apart; it puts each frame it receives into its receive queue once
// (a repetition right behind it is the same command), also the frames it sends itself when
// the interface hears them. A frame that finds no room for its two bytes is lost.
// SetQueueX10(channel, transmit, count, queue): with transmit true the queue becomes the
// transmit queue and count the times each frame is sent (0 leaves it at two); with false
// it becomes the receive queue. ResetX10(channel, what): bit 0 ends the sending (the
// transmit queue is cleared), bit 1 drops a frame partly received and clears the receive
// queue. StatusX10(channel): bit 0 a command is being sent or waits, bit 1 a frame was lost
// since the last status, bit 7 the channel is open. CloseX10 closes the channel (its mode
// pin low) and hands its queues back.
#include "line.h"
#include "queue.h"
#include "x10.h"

#if defined(__AVR_XMEGA__)
#include "../xmega/xmega.h"

// The clock's timer (TCC1) counts from 0 to its period, up to 65536 counts; its compare B
// times the steps at the runtime's interrupt level.
typedef uint32_t vdX10Count_t;
static inline vdX10Count_t Period(void) { return (vdX10Count_t)VD_RTC_TC.PER + 1; }
static inline uint16_t Now(void) { return VD_RTC_TC.CNT; }
static inline uint16_t CompareAt(void) { return VD_RTC_TC.CCB; }

static inline void CompareOn(uint16_t at) {
    VD_RTC_TC.CCB = at;
    VD_RTC_TC.INTFLAGS = TC1_CCBIF_bm;
    VD_RTC_TC.INTCTRLB =
        (uint8_t)((VD_RTC_TC.INTCTRLB & ~TC1_CCBINTLVL_gm) | (VD_INT_LEVEL << TC1_CCBINTLVL_gp));
}

static inline void CompareOff(void) { VD_RTC_TC.INTCTRLB &= (uint8_t)~TC1_CCBINTLVL_gm; }

// The zero crossings come to comparator 0 of ACA, the device's X-10 interrupt: port A's
// pin 1 against half the supply (the comparators' scaler at 32/64), an interrupt on either
// edge, with a little hysteresis against a slow edge's chatter.
static void CrossingsOn(void) {
    PORTA.DIRCLR = PIN1_bm;
    ACA.CTRLB = 31;
    ACA.AC0MUXCTRL = AC_MUXPOS_PIN1_gc | AC_MUXNEG_SCALER_gc;
    ACA.AC0CTRL = AC_INTMODE_BOTHEDGES_gc | AC_HYSMODE_SMALL_gc | AC_ENABLE_bm;
    ACA.STATUS = AC_AC0IF_bm;
    ACA.AC0CTRL |= (uint8_t)(VD_INT_LEVEL << AC_INTLVL_gp);
}

static void CrossingsOff(void) { ACA.AC0CTRL = 0; }
#else
// The clock's timer counts from 0 to its top (chip.h); its second compare unit times the
// steps. A chip whose clock timer has none has no X-10 channels: the compiler refuses them.
#include "chip.h"
#if VD_TIMER_HAS(VD_RTC_TIMER, B)
#define VD_X10_TIMER_OK 1
typedef uint16_t vdX10Count_t;
static inline vdX10Count_t Period(void) { return (vdX10Count_t)VD_TIMER(VD_RTC_TIMER, TOP) + 1; }
static inline uint16_t Now(void) { return VD_TIMER(VD_RTC_TIMER, COUNT); }
static inline uint16_t CompareAt(void) { return VD_TIMER(VD_RTC_TIMER, TOP_B); }

static inline void CompareOn(uint16_t at) {
    VD_TIMER(VD_RTC_TIMER, TOP_B) = (uint8_t)at;
    VD_TIMER(VD_RTC_TIMER, FLAGS) = _BV(VD_TIMER(VD_RTC_TIMER, FLAG_B));
    VD_TIMER(VD_RTC_TIMER, MASK) |= _BV(VD_TIMER(VD_RTC_TIMER, ENABLE_B));
}

static inline void CompareOff(void) {
    VD_TIMER(VD_RTC_TIMER, MASK) &= (uint8_t)~_BV(VD_TIMER(VD_RTC_TIMER, ENABLE_B));
}

// The device's X-10 interrupt: on any change of its pin.
static void CrossingsOn(void) {
    const uint8_t mask = VD_BYTE_VAL(vd_x10_zcIntMask);
    vdPutPin(VD_BYTE_VAL(vd_x10_zcPin), 2);
#if defined(EICRB)
    if (VD_BYTE_VAL(vd_x10_zcIntNum) >= 4)
        EICRB = (uint8_t)((EICRB & VD_BYTE_VAL(vd_x10_zcIntCfgClr)) | VD_BYTE_VAL(vd_x10_zcIntCfg));
    else
#endif
        VD_INT_SENSE =
            (uint8_t)((VD_INT_SENSE & VD_BYTE_VAL(vd_x10_zcIntCfgClr)) | VD_BYTE_VAL(vd_x10_zcIntCfg));
    VD_INT_FLAGS = mask;
    VD_INT_MASK |= mask;
}

static void CrossingsOff(void) { VD_INT_MASK &= VD_BYTE_VAL(vd_x10_zcIntMask) ^ 0xff; }
#endif
#endif

#if defined(__AVR_XMEGA__) || defined(VD_X10_TIMER_OK)

#define VD_X10_50HZ 0x01
#define VD_X10_THREE_PHASE 0x02
#define VD_X10_SENDING 0x01
#define VD_X10_LOST 0x02
#define VD_X10_OPEN 0x80
#define VD_X10_FRAME 22
#define VD_X10_GAP 6

typedef struct {
    vdDriven_t mode;
    volatile uint8_t* rxIn;  // null while the channel is not defined
    uint8_t rxMask;
    uint8_t status;
    uint8_t repeats;  // frames a command is sent as
    vdQueue_t* rxq;
    vdQueue_t* txq;
    uint32_t txFrame;
    uint8_t txLeft;    // half cycles left of the frame being sent
    uint8_t txFrames;  // frames left to send after it
    uint8_t txGap;     // quiet half cycles left after a command
    uint8_t burst;     // this half cycle carries a 1
    uint32_t rxBits;   // the half cycles received, the latest in bit 0
    int16_t rxLast;    // the command received last and the half cycles since
    uint8_t rxSince;
} vdX10Chan_t;

// The records of each count of channels, behind their count: the build maps vd_x10_Data
// to the one of the device's count.
typedef struct {
    uint8_t count;
    vdX10Chan_t channel[];
} vdX10Chans_t;
extern vdX10Chans_t vd_x10_Data;
#define VD_X10_DATA(n) uint8_t vd_x10_Data##n[1 + n * sizeof(vdX10Chan_t)] = {n};
VD_X10_DATA(1)
VD_X10_DATA(2)

// The steps of a half cycle the timer times, and the passes of the timer still to wait.
static uint8_t step, passes, mains;

static vdX10Chan_t* Channel(uint8_t channel) {
    return channel >= 1 && channel <= vd_x10_Data.count ? &vd_x10_Data.channel[channel - 1] : 0;
}

// The timer's next event, `count` passes and `delta` counts after `from`.
static void Schedule(uint16_t from, uint8_t count, vdX10Count_t delta) {
    const vdX10Count_t period = Period();
    count = (uint8_t)(count + delta / period);
    delta %= period;
    if (delta == 0) {
        delta = period;
        count = count ? (uint8_t)(count - 1) : 0;
    }
    passes = count;
    CompareOn((uint16_t)((from + delta) % period));
}

// Half a millisecond, or a whole one, after `from`.
static void AfterHalfMs(uint16_t from, uint8_t halves) {
    Schedule(from, (uint8_t)(VD_BYTE_VAL(vd_x10_passCnt500uS) * halves),
             (vdX10Count_t)(VD_WORD_VAL(vd_x10_delta500uS) * halves));
}

// The next half cycle's bit of a channel's sending.
static uint8_t NextBit(vdX10Chan_t* c) {
    if (c->txGap) {
        c->txGap--;
        return 0;
    }
    if (!c->txLeft) {
        if (!c->txFrames) {
            if (!c->txq || c->txq->vd_count < 2) return 0;
            const uint8_t house = (uint8_t)vdQueueRemove(c->txq);
            c->txFrame = vdX10Frame(house, (uint8_t)vdQueueRemove(c->txq));
            c->txFrames = c->repeats;
        }
        c->txFrames--;
        c->txLeft = VD_X10_FRAME;
    }
    const uint8_t bit = (c->txFrame >> --c->txLeft) & 1;
    if (!c->txLeft && !c->txFrames) c->txGap = VD_X10_GAP;
    return bit;
}

static void Receive(vdX10Chan_t* c) {
    c->rxBits = c->rxBits << 1 | ((*c->rxIn & c->rxMask) ? 1 : 0);
    if (c->rxSince < 255) c->rxSince++;
    const int16_t command = vdX10Command(c->rxBits);
    if (command < 0) return;
    c->rxBits = 0;
    const uint8_t repeated = command == c->rxLast && c->rxSince == VD_X10_FRAME;
    c->rxLast = command;
    c->rxSince = 0;
    if (repeated || !c->rxq) return;
    if (c->rxq->vd_cap - c->rxq->vd_count < 2) {
        c->status |= VD_X10_LOST;
        return;
    }
    vdQueueAdd(c->rxq, (uint8_t)(command >> 5));
    vdQueueAdd(c->rxq, (uint8_t)(command & 0x1f));
}

// The bursts of the open channels that carry a 1, on or off.
static void Bursts(uint8_t on) {
    vdX10Chan_t* c = vd_x10_Data.channel;
    for (uint8_t n = vd_x10_Data.count; n; n--, c++)
        if ((c->status & VD_X10_OPEN) && c->burst) vdDrive(c->mode, on);
}

// The zero crossing: each open channel's bit, and the timer started on the half cycle.
#pragma GCC diagnostic ignored "-Wmisspelled-isr"
void vdHandleX10(void) __attribute__((signal, used, externally_visible));
void vdHandleX10(void) {
    vdX10Chan_t* c = vd_x10_Data.channel;
    for (uint8_t n = vd_x10_Data.count; n; n--, c++)
        if (c->status & VD_X10_OPEN) c->burst = NextBit(c);
    Bursts(1);
    step = 0;
    AfterHalfMs(Now(), 1);
}

// The steps after a crossing: 500 us the receive pins read, 1 ms the bursts end; with
// three-phase bursts the gap to the next burst, and its end, twice more. The timer's
// vector passes here from a member of its own (x10_isr.c), which a program that serves the
// interface's two interrupts itself does without.
void vdStepX10(void) __attribute__((signal, used, externally_visible));
void vdStepX10(void) {
    if (passes) {
        passes--;
        return;
    }
    const uint16_t now = CompareAt();
    const uint8_t next = ++step;
    if (next == 1) {
        vdX10Chan_t* c = vd_x10_Data.channel;
        for (uint8_t n = vd_x10_Data.count; n; n--, c++)
            if (c->status & VD_X10_OPEN) Receive(c);
        AfterHalfMs(now, 1);
    } else if (next & 1) {
        Bursts(1);
        AfterHalfMs(now, 2);
    } else {
        Bursts(0);
        if (next < 6 && (mains & VD_X10_THREE_PHASE)) {
            if (mains & VD_X10_50HZ)
                Schedule(now, VD_BYTE_VAL(vd_x10_passCnt50Hz), VD_WORD_VAL(vd_x10_delta50Hz));
            else
                Schedule(now, VD_BYTE_VAL(vd_x10_passCnt60Hz), VD_WORD_VAL(vd_x10_delta60Hz));
        } else {
            CompareOff();
        }
    }
}

void vdDefineX10Ex(uint8_t channel, uint8_t modePin, uint8_t rxPin, uint8_t flags, uint8_t pin5,
                   uint8_t pin6) {
    (void)pin5;
    (void)pin6;
    vdX10Chan_t* c = Channel(channel);
    if (!c || (c->status & VD_X10_OPEN)) return;
    c->mode = vdDrivenOpen(modePin, 0);
    c->rxIn = vdPinInput(rxPin, &c->rxMask);
    if (!c->mode.out || !c->rxIn) {
        c->rxIn = 0;
        return;
    }
    *(c->rxIn + VD_PORT_DIR) &= (uint8_t)~c->rxMask;
    mains = flags;
}

void vdDefineX10(uint8_t channel, uint8_t modePin, uint8_t rxPin, uint8_t flags) {
    vdDefineX10Ex(channel, modePin, rxPin, flags, 0, 0);
}

static uint8_t AnyOpen(void) {
    for (uint8_t i = 0; i < vd_x10_Data.count; i++)
        if (vd_x10_Data.channel[i].status & VD_X10_OPEN) return 1;
    return 0;
}

void vdOpenX10(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    vdX10Chan_t* c = Channel(channel);
    if (!c || !c->rxIn) return;
    vdBeginAtomic c->rxq = rxQueue;
    c->txq = txQueue;
    c->repeats = 2;
    c->txLeft = c->txFrames = c->txGap = c->burst = 0;
    c->rxBits = 0;
    c->rxLast = -1;
    c->status = VD_X10_OPEN;
    vdEndAtomic CrossingsOn();
}

void vdCloseX10(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    (void)rxQueue;
    (void)txQueue;
    vdX10Chan_t* c = Channel(channel);
    if (!c || !(c->status & VD_X10_OPEN)) return;
    vdBeginAtomic c->status = 0;
    c->rxq = c->txq = 0;
    vdDrive(c->mode, 0);
    if (!AnyOpen()) {
        CrossingsOff();
        CompareOff();
    }
    vdEndAtomic;
}

void vdResetX10(uint8_t channel, uint8_t what) {
    vdX10Chan_t* c = Channel(channel);
    if (!c) return;
    vdBeginAtomic if (what & 1) {
        c->txLeft = c->txFrames = c->txGap = 0;
        if (c->txq) vdClearQueue(c->txq);
    }
    if (what & 2) {
        c->rxBits = 0;
        c->rxLast = -1;
        if (c->rxq) vdClearQueue(c->rxq);
    }
    vdEndAtomic;
}

void vdSetQueueX10(uint8_t channel, uint8_t transmitAndCount, vdQueue_t* queue) {
    vdX10Chan_t* c = Channel(channel);
    if (!c) return;
    vdBeginAtomic if (transmitAndCount & 0x80) {
        c->txq = queue;
        c->repeats = transmitAndCount & 0x7f ? transmitAndCount & 0x7f : 2;
    } else {
        c->rxq = queue;
    }
    vdEndAtomic;
}

uint8_t vdStatusX10(uint8_t channel) {
    vdX10Chan_t* c = Channel(channel);
    if (!c) return 0;
    uint8_t status;
    vdBeginAtomic status = c->status;
    c->status &= (uint8_t)~VD_X10_LOST;
    if (c->txLeft || c->txFrames || c->txGap || (c->txq && c->txq->vd_count >= 2))
        status |= VD_X10_SENDING;
    vdEndAtomic return status;
}
#endif
