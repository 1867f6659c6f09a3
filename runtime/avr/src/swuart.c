// Software serial channels (3 and up) over queues: a timer of the device interrupts three
// times a bit; on each interrupt every channel in service samples its receive pin and
// moves its transmit pin on. A byte is a start bit, the data bits (least significant
// first), the parity bit when the mode asks for one, and one or two stop bits; DefineCom's
// mode (serial.h) gives the frame, and its bit 7 inverts the levels. A byte received with
// a missing stop bit or a wrong parity bit is dropped and counted in the status. All
// software channels run at the speed the last one was opened with (or ComChannels set).
#include "serial.h"

// The channels' records, as many as the device has software channels: the build maps
// vdUartData to the one of its count.
typedef struct {
    volatile uint8_t* rxIn;
    volatile uint8_t* txIn;
    uint8_t rxMask, txMask;
    uint8_t mode;
    uint8_t options;
    vdQueue_t* rxq;
    vdQueue_t* txq;
    uint8_t txBits;  // bits still to send of txShift, 0 idle
    uint8_t txTick;  // interrupts left of the bit on the pin
    uint16_t txShift;
    uint8_t rxBits;  // bits still to receive, 0 waiting for a start bit
    uint8_t rxIdle;  // the line was seen idle since the last frame: a start bit may come
    uint8_t rxTick;
    uint16_t rxShift;
    vdComCtl_t ctl;
} vdSwUart_t;

typedef struct {
    uint8_t count;
    vdSwUart_t channel[];
} vdSwUarts_t;
extern vdSwUarts_t vdUartData;

#define VD_FIRST_SW_CHANNEL 3

#if defined(__AVR_XMEGA__)
// The device table's software serial timer (TCD1 on the A groups, TCD0 on the D groups),
// its count from 0 to its period, and its compare A interrupt once a period at the
// runtime's level.
#include "../xmega/xmega.h"
#if VD_SWUART_TIMER == 3
#define VD_SW_VECT TCD1_CCA_vect
#elif VD_SWUART_TIMER == 2
#define VD_SW_VECT TCD0_CCA_vect
#else
#error "no software serial timer for this device"
#endif
#else
// The device table's software serial timer (chip.h), its clock select codes of the
// divisors 8, 64 and 256 from the table too (0 for one its prescaler lacks).
#include "chip.h"
#if VD_SWUART_TIMER >= 0 && VD_TIMER_HAS(VD_SWUART_TIMER, CTC)
#define VD_SW_TIMER_OK 1
#define VD_SW_VECT VD_TIMER(VD_SWUART_TIMER, VECT)
#endif
#endif

// The build's choice of divisor routine when no hardware channel needs one.
uint16_t vdBaudDivNull(uint32_t speed) { return (uint16_t)speed; }

// A chip whose table names no timer the channels can use has none: the compiler refuses
// them (Com3 and up).
#if defined(VD_SW_VECT)

static vdSwUart_t* Channel(uint8_t channel) {
    const uint8_t index = (uint8_t)(channel - VD_FIRST_SW_CHANNEL);
    return channel >= VD_FIRST_SW_CHANNEL && index < vdUartData.count ? &vdUartData.channel[index]
                                                                      : 0;
}

// The names a program's build requests of the software channels (and their interrupt,
// id 10): they name this member.
__asm__(
    ".global statusComSW\n.set statusComSW, 1\n.global ctrlComSW\n.set ctrlComSW, 1\n"
    ".global defineComSW\n.set defineComSW, 1\n.global openComSW\n.set openComSW, 1\n"
    ".global closeComSW\n.set closeComSW, 1\n.global vd_uart_ISR\n.set vd_uart_ISR, 10");

static inline VD_INLINE uint8_t DataBits(const vdSwUart_t* c) { return vdModeDataBits(c->mode); }

// The number of data and parity bits of a frame.
static inline VD_INLINE uint8_t FrameBits(const vdSwUart_t* c) {
    return (uint8_t)(DataBits(c) + ((c->mode & VD_MODE_PARITY) ? 1 : 0));
}

// The parity bit of a value: even parity makes the count of ones even.
static uint8_t ParityBit(uint8_t value, uint8_t mode) {
    uint8_t ones = (mode & VD_MODE_ODD) ? 1 : 0;
    for (; value; value >>= 1) ones ^= value & 1;
    return ones;
}

// The level a pin idles at: high, or low when inverted.
static inline VD_INLINE uint8_t Idle(const vdSwUart_t* c) {
    return c->mode & VD_MODE_INVERT ? 0 : 1;
}

static inline VD_INLINE void PutLevel(vdSwUart_t* c, uint8_t level) {
    volatile uint8_t* out = c->txIn + VD_PORT_OUT;
    if (level)
        *out |= c->txMask;
    else
        *out &= (uint8_t)~c->txMask;
}

// Defining a channel closes it: its pins and frame change.
void vdDefineComSW(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t mode, uint8_t options) {
    vdSwUart_t* c = Channel(channel);
    if (!c) return;
    vdBeginAtomic if (c->txq) c->txq->vd_chan = 0;
    if (c->rxq) c->rxq->vd_ctl = 0;
    c->rxq = c->txq = 0;
    c->rxIn = rxPin ? vdPinInput(rxPin, &c->rxMask) : 0;
    c->txIn = txPin ? vdPinInput(txPin, &c->txMask) : 0;
    c->mode = mode;
    c->options = options;
    vdEndAtomic
}

#if defined(__AVR_XMEGA__)
// Three interrupts a bit at the speed: the timer counts at the clock divided by the
// program's software serial divisor (its prescaler code beside it), its period the counts
// of a third of a bit.
static void StartTimer(uint32_t speed) {
    const uint32_t rate = speed * 3;
    uint32_t count = (VD_DWORD_VAL(vd_cpuFreq) / VD_WORD_VAL(vd_swUartDivisor) + rate / 2) / rate;
    count = count < 1 ? 1 : count > 0x10000UL ? 0x10000UL : count;
    VD_SWUART_TC.CTRLA = 0;
    VD_SWUART_TC.CTRLB = TC_WGMODE_NORMAL_gc;
    VD_SWUART_TC.CNT = 0;
    VD_SWUART_TC.PER = (uint16_t)(count - 1);
    VD_SWUART_TC.CCA = (uint16_t)(count - 1);
    VD_SWUART_TC.INTFLAGS = TC0_CCAIF_bm;
    VD_SWUART_TC.INTCTRLB = (uint8_t)((VD_SWUART_TC.INTCTRLB & ~TC0_CCAINTLVL_gm) | VD_INT_LEVEL);
    VD_SWUART_TC.CTRLA = VD_BYTE_VAL(vd_swUartClkSel) & TC0_CLKSEL_gm;
}

static void StopTimer(void) {
    VD_SWUART_TC.INTCTRLB &= (uint8_t)~TC0_CCAINTLVL_gm;
    VD_SWUART_TC.CTRLA = 0;
}

// The receive pin's pull-up on: the pin's own control register in its port.
static void PullUp(volatile uint8_t* in, uint8_t mask) {
    volatile uint8_t* control = in - offsetof(PORT_t, IN) + offsetof(PORT_t, PIN0CTRL);
    for (; !(mask & 1); mask >>= 1) control++;
    *control = (uint8_t)((*control & ~PORT_OPC_gm) | PORT_OPC_PULLUP_gc);
}
#elif defined(VD_SW_TIMER_OK)
// Three interrupts a bit at the speed: the smallest prescaler whose count fits.
static void StartTimer(uint32_t speed) {
    const uint32_t rate = speed * 3;
    static const uint8_t codes[] PROGMEM = {VD_SWUART_SELECT_8, VD_SWUART_SELECT_64,
                                            VD_SWUART_SELECT_256};
    static const uint16_t divisors[] PROGMEM = {8, 64, 256};
    for (uint8_t i = 0; i < 3; i++) {
        const uint8_t code = pgm_read_byte(&codes[i]);
        const uint32_t count =
            (VD_DWORD_VAL(vd_cpuFreq) / pgm_read_word(&divisors[i]) + rate / 2) / rate;
        if (code && count >= 1 && count <= 256) {
            VD_TIMER(VD_SWUART_TIMER, STOP)();
            VD_TIMER(VD_SWUART_TIMER, MASK) |= _BV(VD_TIMER(VD_SWUART_TIMER, ENABLE));
            VD_TIMER(VD_SWUART_TIMER, START)(code, (uint8_t)(count - 1));
            return;
        }
    }
}

static void StopTimer(void) {
    VD_TIMER(VD_SWUART_TIMER, MASK) &= (uint8_t)~_BV(VD_TIMER(VD_SWUART_TIMER, ENABLE));
    VD_TIMER(VD_SWUART_TIMER, STOP)();
}

// The receive pin's pull-up on: its output bit while it is an input.
static void PullUp(volatile uint8_t* in, uint8_t mask) { *(in + VD_PORT_OUT) |= mask; }
#endif

void vdOpenComSW(uint8_t channel, uint32_t baud, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    vdSwUart_t* c = Channel(channel);
    if (!c || !baud) return;
    vdBeginAtomic c->txBits = c->rxBits = 0;
    if (c->txIn) {
        PutLevel(c, Idle(c));
        *(c->txIn + VD_PORT_DIR) |= c->txMask;
    }
    // The receive pin's pull-up goes on when the options ask for it, and is left as it is
    // otherwise.
    if (c->rxIn) {
        *(c->rxIn + VD_PORT_DIR) &= (uint8_t)~c->rxMask;
        if (c->options & VD_OPT_PULL_UP) PullUp(c->rxIn, c->rxMask);
    }
    // A line that is idle as the channel opens may bring a start bit at once.
    c->rxIdle = c->rxIn && (((*c->rxIn & c->rxMask) ? 1 : 0) == Idle(c));
    c->rxq = c->rxIn ? rxQueue : 0;
    c->txq = c->txIn ? txQueue : 0;
    c->ctl.status = 0;
    vdFlowAttach(&c->ctl, c->rxq);
    if (c->txq) c->txq->vd_chan = channel;
    StartTimer(baud);
    vdEndAtomic
}

// Closing sends what the transmit queue still holds first, and takes in a byte that is
// still coming.
void vdCloseComSW(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    (void)rxQueue;
    (void)txQueue;
    vdSwUart_t* c = Channel(channel);
    if (!c) return;
    while ((c->txq && (c->txq->vd_count || c->txBits || c->txTick)) || (c->rxq && c->rxBits))
        vdYield();
    vdBeginAtomic if (c->txq) c->txq->vd_chan = 0;
    if (c->rxq) c->rxq->vd_ctl = 0;
    c->rxq = c->txq = 0;
    vdEndAtomic
}

// The next byte of the transmit queue made a frame: the start bit, the data, the parity
// bit, the stop bits, from bit 0 on. False when there is none to send, or the transmit flow
// line holds it back. Once a byte, so kept out of the interrupt's common path: the
// interrupt then saves fewer registers, and the pins it samples wait less for it.
static VD_NO_INLINE uint8_t NextFrame(vdSwUart_t* c) {
    if (vdFlowHeld(&c->ctl)) return 0;
    const int16_t value = vdQueueRemove(c->txq);
    if (value < 0) return 0;
    const uint8_t bits = DataBits(c);
    const uint8_t data = (uint8_t)(value & ((1 << bits) - 1));
    uint16_t frame = (uint16_t)data << 1;
    uint8_t length = (uint8_t)(bits + 1);
    if (c->mode & VD_MODE_PARITY) frame |= (uint16_t)ParityBit(data, c->mode) << length++;
    frame |= (uint16_t)3 << length;
    c->txShift = frame;
    c->txBits = (uint8_t)(length + ((c->mode & VD_MODE_TWO_STOP) ? 2 : 1));
    return 1;
}

// Each bit, the stop bit too, holds for three interrupts.
static inline VD_INLINE void Send(vdSwUart_t* c) {
    if (c->txTick) {
        c->txTick--;
        return;
    }
    if (!c->txBits && !NextFrame(c)) return;
    PutLevel(c, (uint8_t)((c->txShift & 1) ^ !Idle(c)));
    c->txShift >>= 1;
    c->txBits--;
    c->txTick = 2;
}

// A received frame whole at its stop bit: its byte taken, or its error counted. Once a
// byte, so kept out of the interrupt's common path.
static VD_NO_INLINE void FrameDone(vdSwUart_t* c, uint8_t stopLevel) {
    const uint8_t bits = DataBits(c);
    const uint16_t frame = c->rxShift >> (16 - FrameBits(c));
    const uint8_t value = (uint8_t)(frame & ((1 << bits) - 1));
    uint8_t error = stopLevel ? 0 : VD_STAT_FRAMING;
    if ((c->mode & VD_MODE_PARITY) && ((frame >> bits) & 1) != ParityBit(value, c->mode))
        error = VD_STAT_PARITY;
    vdComTake(&c->ctl, c->rxq, value, error);
}

// A start bit is seen within the first third of it, once the line has been idle since the
// last frame (a frame without its stop bit leaves the line low: no start bit is taken from
// it); the bits are sampled from a bit and a third later on, every three interrupts, near
// their middles.
static inline VD_INLINE void Receive(vdSwUart_t* c) {
    const uint8_t level = (uint8_t)(((*c->rxIn & c->rxMask) ? 1 : 0) ^ !Idle(c));
    if (!c->rxBits) {
        if (level) {
            c->rxIdle = 1;
        } else if (c->rxIdle) {
            c->rxIdle = 0;
            c->rxBits = (uint8_t)(FrameBits(c) + 1);
            c->rxTick = 4;
            c->rxShift = 0;
        }
        return;
    }
    if (--c->rxTick) return;
    c->rxTick = 3;
    if (--c->rxBits) {
        c->rxShift = (uint16_t)((c->rxShift >> 1) | (level ? 0x8000 : 0));
        return;
    }
    FrameDone(c, level);
}

// The number of channels ComChannels keeps in service (all of them at first).
static uint8_t inService = 0xff;

ISR(VD_SW_VECT) {
    vdSwUart_t* c = vdUartData.channel;
    const uint8_t count = inService < vdUartData.count ? inService : vdUartData.count;
    for (uint8_t n = count; n; n--, c++) {
        if (c->txq) Send(c);
        if (c->rxq) Receive(c);
    }
}

// ComChannels: the first `count` software channels stay in service (0: none, and the
// timer stops), all of them at `speed` bits a second from now on (0 keeps the speed).
void vdSetComParm(uint8_t count, uint16_t speed) {
    vdBeginAtomic inService = count;
    if (!count) {
        StopTimer();
    } else if (speed) {
        StartTimer(speed);
    }
    vdEndAtomic
}

uint8_t vdStatusComSW(uint8_t channel) {
    vdSwUart_t* c = Channel(channel);
    if (!c) return 0;
    uint8_t status;
    vdBeginAtomic status = vdFlowStatus(&c->ctl);
    if (c->rxq && c->rxq->vd_count) status |= VD_STAT_RX_READY;
    if ((!c->txq || !c->txq->vd_count) && !c->txBits && !c->txTick) status |= VD_STAT_TX_IDLE;
    if (c->rxq || c->txq) status |= VD_STAT_OPEN;
    vdEndAtomic return status;
}

void vdCtrlComSW(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t flags) {
    vdSwUart_t* c = Channel(channel);
    if (c) vdFlowDefine(&c->ctl, rxPin, txPin, flags, c->rxq);
}

// The console on a software channel: the queues the program opened that channel with.
// Bytes sent before it is open, or read while it has no receive queue, are none.
uint8_t vdGetCharSW(void) {
    vdSwUart_t* c = Channel(VD_BYTE_VAL(vd_consoleChan));
    return c && c->rxq ? vdConsoleEcho(vdGetQueueByte(c->rxq)) : 0;
}

void vdSendByteSW(uint8_t value) {
    vdSwUart_t* c = Channel(VD_BYTE_VAL(vd_consoleChan));
    if (c && c->txq) vdPutQueueByte(c->txq, value);
}

// The records of each count of channels, behind their count.
#define VD_UART_DATA(n) uint8_t vdUartData##n[1 + n * sizeof(vdSwUart_t)] = {n};
VD_UART_DATA(1)
VD_UART_DATA(2)
VD_UART_DATA(3)
VD_UART_DATA(4)
VD_UART_DATA(5)
VD_UART_DATA(6)
VD_UART_DATA(7)
VD_UART_DATA(8)
#endif
