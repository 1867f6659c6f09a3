// The parallel bus: the eight bits of one port carry addresses and data by turns, with
// three strobes on pins of their own: the address latch (a high pulse latches what the
// port drives), the read strobe and the write strobe (each pulled low for its byte, high
// while idle). Between transfers the port is an input without pull-ups, so the bus is
// let go.
//
// A transfer moves count bytes; before each, the byte's address goes out through the
// latch: its high byte first when two address bytes are asked for, then its low byte; with
// none, the device's own address stands (a register or a queue), and every byte goes to
// or comes from it. The addresses of a transfer count up from the first. A bus not
// defined (or defined with a port or pin that names nothing) moves nothing: a read leaves
// the buffer as it was.
#include "line.h"

typedef struct {
    volatile uint8_t* port;  // the data port's input register; null while no bus is defined
    vdDriven_t latch, read, write;
} vdBus_t;

static vdBus_t bus;

// The port let go: an input without pull-ups.
static void Release(void) {
    *(bus.port + VD_PORT_DIR) = 0;
    *(bus.port + VD_PORT_OUT) = 0;
}

// DefineBus: the port by its number (A is 0) and the latch, read and write pins.
void vdDefineBus(uint8_t port, uint8_t latchPin, uint8_t readPin, uint8_t writePin) {
    vdBus_t b;
    uint8_t mask;
    b.port = port < 16 ? vdPinInput((uint8_t)(0x80 | (port << 3)), &mask) : 0;
    b.latch = vdDrivenOpen(latchPin, 0);
    b.read = vdDrivenOpen(readPin, 1);
    b.write = vdDrivenOpen(writePin, 1);
    bus.port = 0;
    if (!b.port || !b.latch.out || !b.read.out || !b.write.out) return;
    bus = b;
    Release();
}

// The time a strobe lasts and the port settles: a few cycles.
static void Settle(void) { vdDelayCycles1(3); }

static void Drive(uint8_t value) {
    *(bus.port + VD_PORT_OUT) = value;
    *(bus.port + VD_PORT_DIR) = 0xff;
}

static void Latch(uint8_t value) {
    Drive(value);
    vdDrive(bus.latch, 1);
    Settle();
    vdDrive(bus.latch, 0);
}

static void Address(uint16_t address, uint8_t addressBytes) {
    if (addressBytes > 1) Latch((uint8_t)(address >> 8));
    if (addressBytes) Latch((uint8_t)address);
}

void vdReadBus(uint16_t address, void* data, uint16_t count, uint8_t addressBytes) {
    if (!bus.port) return;
    uint8_t* p = (uint8_t*)data;
    for (uint16_t i = 0; i < count; i++) {
        Address((uint16_t)(address + i), addressBytes);
        Release();
        vdDrive(bus.read, 0);
        Settle();
        p[i] = *bus.port;
        vdDrive(bus.read, 1);
    }
}

void vdWriteBus(uint16_t address, const void* data, uint16_t count, uint8_t addressBytes) {
    if (!bus.port) return;
    const uint8_t* p = (const uint8_t*)data;
    for (uint16_t i = 0; i < count; i++) {
        Address((uint16_t)(address + i), addressBytes);
        Drive(p[i]);
        vdDrive(bus.write, 0);
        Settle();
        vdDrive(bus.write, 1);
    }
    Release();
}
