// What the hand-written C peers of the kernels share: a minimal polled console on
// USART 0 (19200 baud at 16 MHz, double speed), decimal output, and the stop that ends a
// run in the simulator (interrupts off, asleep; Halt for a program without a console).
#ifndef BENCH_PEER_H
#define BENCH_PEER_H
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <stdint.h>

static void ConsoleOpen(void) {
    UBRR0H = 0;
    UBRR0L = 103;
    UCSR0A = _BV(U2X0);
    UCSR0B = _BV(TXEN0);
}

static uint8_t sent;

static void PutChar(char c) {
    while (!(UCSR0A & _BV(UDRE0))) {
    }
    UDR0 = (uint8_t)c;
    sent = 1;
}

static void PutText(const char* text) {
    while (*text) PutChar(*text++);
}

static void PutNumber(int32_t value) {
    char digits[11];
    uint8_t n = 0;
    uint32_t magnitude = value < 0 ? 0 - (uint32_t)value : (uint32_t)value;
    if (value < 0) PutChar('-');
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (n) PutChar(digits[--n]);
}

// Interrupts off and the processor asleep: the end of a run.
static void Halt(void) {
    cli();
    set_sleep_mode(SLEEP_MODE_PWR_DOWN);
    sleep_enable();
    sleep_cpu();
}

// The last byte sent leaves the port before the processor stops.
static void Stop(void) {
    while (sent && !(UCSR0A & _BV(TXC0))) {
    }
    Halt();
}
#endif
