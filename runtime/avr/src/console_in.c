// Console input: Console.Read takes the next byte the console receives, waiting (and
// letting the other tasks run) until one comes; Console.ReadLine takes a line. A line ends
// at the end-of-line character (Console.EOL: a line feed unless the program sets another)
// or at a line feed; carriage returns and line feeds are never part of a line, and with a
// carriage return as the end-of-line character a line feed right after the carriage
// return that ended a line is skipped: lines ended by CR, LF or CR LF read alike. With
// Console.Echo on, each byte read is sent back to the console.
#include "serial.h"

uint8_t vdEolChar = '\n';
uint8_t vdIOFlags1;
uint8_t vdIOFlags2;

uint8_t vdGetChar(void);

uint8_t vdConsoleEcho(uint8_t c) {
    if (vdIOFlags1 & VD_IOF_CONSOLE_ECHO) vdSendByte(c);
    return c;
}

// Channel 1's records, when the program opens it over queues.
extern vdComHW_t vd_comHW[] __attribute__((weak));

// The console's hardware port: the receive queue of channel 1 when it is open over one,
// else the port itself. The ATxmega's is in avr/xmega/console.c.
#if !defined(__AVR_XMEGA__)
uint8_t vdGetCharHW(void) {
    uint8_t c;
#if VD_HW_CHANNELS > 0
    vdQueue_t* rx = vd_comHW ? vd_comHW[0].rx : 0;
    if (rx) {
        c = vdGetQueueByte(rx);
    } else {
        while (!(VD_USART0_A & _BV(VD_U_RXC))) vdYield();
        c = VD_USART0_DR;
    }
#else
    c = 0;
#endif
    return vdConsoleEcho(c);
}
#endif

// The line's characters as a String, in the heap as they come (as many as a String holds;
// the rest, or what finds no room in the heap, is read and dropped).
vdString_t vdGetLine(void) {
    static uint8_t endedByReturn;
    vdString_t line = {0, VD_TMP_STR, NULL};
    uint8_t room = 0;
    for (;;) {
        const uint8_t c = vdGetChar();
        const uint8_t skip = c == '\n' && endedByReturn;
        endedByReturn = c == '\r' && vdEolChar == '\r';
        if (skip || (c == '\r' && vdEolChar != '\r')) continue;
        if (c == vdEolChar || c == '\n') break;
        if (line.len == room && room < VD_STR_MAX) {
            const uint8_t larger =
                room ? (room > VD_STR_MAX / 2 ? VD_STR_MAX : (uint8_t)(2 * room)) : 16;
            char* chars = (char*)vdMemAlloc(larger);
            if (chars) {
                for (uint8_t i = 0; i < line.len; i++) chars[i] = line.data[i];
                if (line.data) vdMemFree((void*)line.data);
                line.data = chars;
                room = larger;
            }
        }
        if (line.len < room) ((char*)line.data)[line.len++] = (char)c;
    }
    return line;
}
