// Software serial channels (3 and up) over queues: a timer of the device interrupts three
// times a bit; on each interrupt every open channel samples its receive pin and moves its
// transmit pin on. A byte is a start bit, the data bits (least significant first) and a
// stop bit; the mode's low four bits give the data bits (5 to 8, else 8), its bit 7 inverts
// the levels. All software channels run at the speed the last one was opened with.
#include "queue.h"

// The channels' records, as many as the device has software channels: the build maps
// vdUartData to the one of its count.
typedef struct {
    volatile uint8_t* rxIn;
    volatile uint8_t* txIn;
    uint8_t rxMask, txMask;
    uint8_t mode;
    vdQueue_t* rxq;
    vdQueue_t* txq;
    uint8_t txBits;  // bits still to send of txShift, 0 idle
    uint8_t txTick;  // interrupts left of the bit on the pin
    uint16_t txShift;
    uint8_t rxBits;  // bits still to receive, 0 waiting for a start bit
    uint8_t rxTick;
    uint8_t rxShift;
} vdSwUart_t;

typedef struct {
    uint8_t count;
    vdSwUart_t channel[];
} vdSwUarts_t;
extern vdSwUarts_t vdUartData;

#define VD_FIRST_SW_CHANNEL 3

// The timer the clock leaves free: timer 2 beside a clock on timer 0, else timer 0.
#if VD_RTC_TIMER == 0
#define VD_SW_TCCRA TCCR2A
#define VD_SW_TCCRB TCCR2B
#define VD_SW_OCRA OCR2A
#define VD_SW_TIMSK TIMSK2
#define VD_SW_WGM1 WGM21
#define VD_SW_OCIEA OCIE2A
#define VD_SW_VECT TIMER2_COMPA_vect
// Prescaler codes of 8, 64 and 256.
#define VD_SW_CLK8 2
#define VD_SW_CLK64 4
#define VD_SW_CLK256 6
#else
#define VD_SW_TCCRA TCCR0A
#define VD_SW_TCCRB TCCR0B
#define VD_SW_OCRA OCR0A
#define VD_SW_TIMSK TIMSK0
#define VD_SW_WGM1 WGM01
#define VD_SW_OCIEA OCIE0A
#define VD_SW_VECT TIMER0_COMPA_vect
#define VD_SW_CLK8 2
#define VD_SW_CLK64 3
#define VD_SW_CLK256 4
#endif

// The build's choice of divisor routine when no hardware channel needs one.
uint16_t vdBaudDivNull(uint32_t speed) { return (uint16_t)speed; }

static vdSwUart_t* Channel(uint8_t channel) {
    const uint8_t index = (uint8_t)(channel - VD_FIRST_SW_CHANNEL);
    return channel >= VD_FIRST_SW_CHANNEL && index < vdUartData.count ? &vdUartData.channel[index]
                                                                      : 0;
}

static inline VD_INLINE uint8_t DataBits(const vdSwUart_t* c) {
    const uint8_t bits = c->mode & 0x0f;
    return bits >= 5 && bits <= 8 ? bits : 8;
}

// The level a pin idles at: high, or low when inverted.
static inline VD_INLINE uint8_t Idle(const vdSwUart_t* c) { return c->mode & 0x80 ? 0 : 1; }

static inline VD_INLINE void PutLevel(vdSwUart_t* c, uint8_t level) {
    volatile uint8_t* out = c->txIn + 2;
    if (level)
        *out |= c->txMask;
    else
        *out &= (uint8_t)~c->txMask;
}

void vdDefineComSW(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t mode, uint8_t options) {
    (void)options;
    vdSwUart_t* c = Channel(channel);
    if (!c) return;
    vdBeginAtomic c->rxq = c->txq = 0;
    c->rxIn = rxPin ? vdPinInput(rxPin, &c->rxMask) : 0;
    c->txIn = txPin ? vdPinInput(txPin, &c->txMask) : 0;
    c->mode = mode;
    vdEndAtomic
}

// Three interrupts a bit at the speed: the smallest prescaler whose count fits.
static void StartTimer(uint32_t speed) {
    const uint32_t rate = speed * 3;
    static const uint8_t codes[] = {VD_SW_CLK8, VD_SW_CLK64, VD_SW_CLK256};
    static const uint16_t divisors[] = {8, 64, 256};
    for (uint8_t i = 0; i < 3; i++) {
        const uint32_t count = (VD_DWORD_VAL(vd_cpuFreq) / divisors[i] + rate / 2) / rate;
        if (count >= 1 && count <= 256) {
            VD_SW_TCCRB = 0;
            VD_SW_TCCRA = _BV(VD_SW_WGM1);
            VD_SW_OCRA = (uint8_t)(count - 1);
            VD_SW_TIMSK |= _BV(VD_SW_OCIEA);
            VD_SW_TCCRB = codes[i];
            return;
        }
    }
}

void vdOpenComSW(uint8_t channel, uint32_t baud, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    vdSwUart_t* c = Channel(channel);
    if (!c || !baud) return;
    vdBeginAtomic c->txBits = c->rxBits = 0;
    if (c->txIn) {
        PutLevel(c, Idle(c));
        *(c->txIn + 1) |= c->txMask;
    }
    if (c->rxIn) *(c->rxIn + 1) &= (uint8_t)~c->rxMask;
    c->rxq = c->rxIn ? rxQueue : 0;
    c->txq = c->txIn ? txQueue : 0;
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
    c->rxq = c->txq = 0;
    vdEndAtomic
}

// Each bit, the stop bit too, holds for three interrupts.
static inline VD_INLINE void Send(vdSwUart_t* c) {
    if (c->txTick) {
        c->txTick--;
        return;
    }
    if (!c->txBits) {
        const int16_t value = vdQueueRemove(c->txq);
        if (value < 0) return;
        // The start bit, the data, the stop bit, from bit 0 on.
        const uint8_t bits = DataBits(c);
        c->txShift = (uint16_t)(((uint16_t)(value & ((1 << bits) - 1)) << 1) | (1u << (bits + 1)));
        c->txBits = (uint8_t)(bits + 2);
    }
    PutLevel(c, (uint8_t)((c->txShift & 1) ^ !Idle(c)));
    c->txShift >>= 1;
    c->txBits--;
    c->txTick = 2;
}

// A start bit is seen within the first third of it; the bits are sampled from a bit and a
// third later on, every three interrupts, near their middles.
static inline VD_INLINE void Receive(vdSwUart_t* c) {
    const uint8_t level = (uint8_t)(((*c->rxIn & c->rxMask) ? 1 : 0) ^ !Idle(c));
    if (!c->rxBits) {
        if (!level) {
            c->rxBits = (uint8_t)(DataBits(c) + 1);
            c->rxTick = 4;
            c->rxShift = 0;
        }
        return;
    }
    if (--c->rxTick) return;
    c->rxTick = 3;
    if (--c->rxBits) {
        c->rxShift = (uint8_t)((c->rxShift >> 1) | (level ? 0x80 : 0));
        return;
    }
    if (level) vdQueueAdd(c->rxq, (uint8_t)(c->rxShift >> (8 - DataBits(c))));
}

ISR(VD_SW_VECT) {
    vdSwUart_t* c = vdUartData.channel;
    for (uint8_t n = vdUartData.count; n; n--, c++) {
        if (c->txq) Send(c);
        if (c->rxq) Receive(c);
    }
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
