// What the hardware serial channels share with their interrupt routines: a channel's
// queues and its port's registers. Channel 1 is the first port (the console's), channel 2
// the second where the chip has one.
#ifndef VD_SERIAL_H
#define VD_SERIAL_H

#include "queue.h"

#if defined(UCSR1A)
#define VD_HW_CHANNELS 2
#elif defined(UCSR0A)
#define VD_HW_CHANNELS 1
#else
#define VD_HW_CHANNELS 0
#endif

typedef struct {
    vdQueue_t* rx;
    vdQueue_t* tx;
    uint8_t sent;  // a byte went out since the channel opened
} vdComHW_t;
extern vdComHW_t vd_comHW[];

// A port's registers lie at consecutive addresses from its status register A.
#define VD_UCSRA 0
#define VD_UCSRB 1
#define VD_UCSRC 2
#define VD_UBRRL 4
#define VD_UBRRH 5
#define VD_UDR 6
volatile uint8_t* vdComPort(uint8_t index);

// The interrupts' work: a byte received into the receive queue, the next byte of the
// transmit queue sent (the interrupt off when it is empty).
void vdComReceived(uint8_t index);
void vdComReady(uint8_t index);

#endif
