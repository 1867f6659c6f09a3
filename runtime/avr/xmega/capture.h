// Input capture on an ATxmega: a pin's edges reach timer C0's capture channel A through
// event channel 0, the timer counting at the pin timing's speed (the clock divided by
// eight), so the widths are the units pulse.c's polled capture gives. The pin senses one
// kind of edge at a time, the other after each capture, so that every count in the
// register is the timer's.
#ifndef VD_XMEGA_CAPTURE_H
#define VD_XMEGA_CAPTURE_H

#include "vandrel.h"

// Routes the pin's edges to the timer, the first capture taken on a rising edge when
// `rising` is not 0, else on a falling one, and starts the timer; false (nothing changed)
// for a pin no event reaches (ports H, J, K and Q) or no pin.
uint8_t vdCaptureOpen(uint8_t pin, uint8_t rising);

// The timer's count now.
uint16_t vdCaptureNow(void);

// Waits for the next capture, at most until `limit` counts after start (0: as long as it
// takes), its count in *at; false when the time ran out.
uint8_t vdCaptureEdge(uint16_t start, uint16_t limit, uint16_t* at);

// The timer, the event channel and the pin's sensing as they were before the capture.
void vdCaptureClose(void);

#endif
