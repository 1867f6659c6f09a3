// Devices on the pins of the test interpreter. Nothing outside drives a pin, so the
// devices echo what the program itself put out: a pulse measured on a pin is the last
// pulse the program drove there, and a shift in reads back, in order, the bits shifted
// out of its data pin that no shift in has read yet. The pin trace records every level
// the program drives.
#include "testing/tqvm/machine.h"

namespace tqvm {
namespace {

// Bits a shift instruction moves at most: one word.
constexpr uint8_t ShiftWidth = 16;

}  // namespace

// A module pin is its port pin on the image's device; a pin that names none stays as it is.
uint8_t Machine::PortPin(uint8_t pin) const {
    const uint8_t code = PinCode(pin);
    return code ? code : pin;
}

void Machine::PulseOut(uint8_t pin, uint16_t width, bool high) {
    DrivePin(pin, high ? '1' : '0');
    DelayFine(width * FinePerPulse);
    DrivePin(pin, high ? '0' : '1');
    pulses_[PortPin(pin)] = {high, width};
}

// The width of the last pulse of that level on the pin; 0, as at a time-out, for none.
uint16_t Machine::PulseIn(uint8_t pin, bool high) {
    auto found = pulses_.find(PortPin(pin));
    return found != pulses_.end() && found->second.first == high ? found->second.second : 0;
}

// SHFTOUT_EX: the data pin, the clock pin, the bit count, the value, the flags (bit 0:
// least significant bit first, else from bit 15 down) and a clock delay word. Each bit
// is put on the data pin and clocked with a high and a low level of the clock pin.
void Machine::ShiftOut(const VmInstrView&) {
    Pop(2);
    bool lsbFirst = Pop(1) & 1;
    uint16_t value = uint16_t(Pop(2));
    uint8_t count = uint8_t(Pop(1)), clock = uint8_t(Pop(1)), data = uint8_t(Pop(1));
    if (count > ShiftWidth) count = ShiftWidth;
    std::vector<bool>& bits = shifted_[PortPin(data)];
    for (uint8_t i = 0; i < count; ++i) {
        bool bit = lsbFirst ? (value >> i) & 1 : (value << i) & 0x8000;
        bits.push_back(bit);
        DrivePin(data, bit ? '1' : '0');
        DrivePin(clock, '1');
        DrivePin(clock, '0');
    }
}

// SHFTIN_EX: the data pin, the clock pin, the bit count, the mode (bit 0: most
// significant bit first, each bit shifted in at bit 0; else each bit enters at bit 15)
// and a clock delay word; the word shifted in. A bit is the next one shifted out of the
// data pin and not read yet, or the pin's level once those are used up.
void Machine::ShiftIn(const VmInstrView&) {
    Pop(2);
    bool msbFirst = Pop(1) & 1;
    uint8_t count = uint8_t(Pop(1)), clock = uint8_t(Pop(1)), data = uint8_t(Pop(1));
    if (count > ShiftWidth) count = ShiftWidth;
    std::vector<bool>& echo = shifted_[PortPin(data)];
    uint16_t value = 0;
    for (uint8_t i = 0; i < count; ++i) {
        bool bit = PinLevel(data);
        if (!echo.empty()) {
            bit = echo.front();
            echo.erase(echo.begin());
        }
        value = msbFirst ? uint16_t(value << 1 | bit) : uint16_t(value >> 1 | (bit ? 0x8000 : 0));
        DrivePin(clock, '1');
        DrivePin(clock, '0');
    }
    Push(value, 2);
}

}  // namespace tqvm
