// The filter: each of a few pins of the chip reaches one capacitor through its own
// resistor (a time constant of 10 ms through one), and the capacitor is an analog input.
// A pin that drives its level charges the capacitor toward it; a pin that is an input
// adds nothing, so with every pin an input the capacitor keeps its charge. The capacitor
// settles at the average of the driven pins' levels over time: a PWM output's duty, or
// the pin DAC's value out of 256, as a part of the 5 V supply.
//
// The pins are timers' output-compare pins. While a pin's timer runs in a PWM mode with
// the pin's output connected, the pin's level is taken as the mean the timer's registers
// give it (the data sheet's fast, phase correct and phase and frequency correct modes):
// the simulator's own timers do not drive these outputs right in every mode.
//
//   ATmega328P: pins B1, B2, B3 and D3 (OC1A, OC1B, OC2A, OC2B) to ADC4 (C4).
//   ATmega2560: pins B5, B6, B7 and G5 (OC1A, OC1B, OC0A, OC0B) to ADC4 (F4).
#include "filter.h"

#include <simavr/avr_adc.h>
#include <simavr/avr_ioport.h>
#include <simavr/sim_irq.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace avrsim {
namespace {

constexpr double SupplyMv = 5000.0;
constexpr double TimeConstantS = 0.010;
constexpr int MaxPins = 4;

// A pin, and the timer whose output it is: the data address of the timer's control
// register A (its other registers lie behind it), its width and the output's letter.
struct FilterPin {
    char port;
    uint8_t bit;
    uint16_t timer;
    bool wide;
    uint8_t letter;
};

struct ChipFilter {
    const char* mcu;
    FilterPin pins[MaxPins];
    uint32_t adcChannel;
};

constexpr ChipFilter ChipFilters[] = {
    {"atmega328p",
     {{'B', 1, 0x80, true, 0}, {'B', 2, 0x80, true, 1}, {'B', 3, 0xB0, false, 0},
      {'D', 3, 0xB0, false, 1}},
     4},
    {"atmega2560",
     {{'B', 5, 0x80, true, 0}, {'B', 6, 0x80, true, 1}, {'B', 7, 0x44, false, 0},
      {'G', 5, 0x44, false, 1}},
     4},
};

struct Filter {
    avr_t* avr = nullptr;
    const ChipFilter* chip = nullptr;
    avr_irq_t* adcInput = nullptr;
    double millivolts = 0.0;
    avr_cycle_count_t updated = 0;
    bool driven[MaxPins] = {};
    bool high[MaxPins] = {};
};

uint16_t Word(const avr_t* avr, uint16_t address) {
    return uint16_t(avr->data[address] | avr->data[address + 1] << 8);
}

// The mean level (0 to 1) of a pin whose timer drives it in a PWM mode; -1 otherwise.
double PwmLevel(const avr_t* avr, const FilterPin& pin) {
    const uint8_t a = avr->data[pin.timer], b = avr->data[pin.timer + 1];
    const uint8_t com = (a >> (6 - 2 * pin.letter)) & 3;
    if (com < 2 || !(b & 7)) return -1;
    const uint8_t mode = uint8_t((a & 3) | ((b >> 3) & (pin.wide ? 3 : 1)) << 2);
    const uint16_t ocr = pin.wide ? Word(avr, uint16_t(pin.timer + 8 + 2 * pin.letter))
                                  : avr->data[pin.timer + 3 + pin.letter];
    const uint16_t ocrA = pin.wide ? Word(avr, uint16_t(pin.timer + 8)) : avr->data[pin.timer + 3];
    const uint16_t icr = pin.wide ? Word(avr, uint16_t(pin.timer + 6)) : 0;
    bool fast;
    uint16_t top;
    if (!pin.wide) {
        if (mode != 1 && mode != 3 && mode != 5 && mode != 7) return -1;
        fast = mode & 2;
        top = mode & 4 ? ocrA : 255;
    } else {
        switch (mode) {
        case 1: case 2: case 3: fast = false; top = uint16_t((256u << (mode - 1)) - 1); break;
        case 5: case 6: case 7: fast = true; top = uint16_t((256u << (mode - 5)) - 1); break;
        case 8: case 10: fast = false; top = icr; break;
        case 9: case 11: fast = false; top = ocrA; break;
        case 14: fast = true; top = icr; break;
        case 15: fast = true; top = ocrA; break;
        default: return -1;
        }
    }
    if (!top) return -1;
    double level = fast ? double(ocr + 1u) / (top + 1u) : double(ocr) / top;
    level = std::min(level, 1.0);
    return com == 3 ? 1.0 - level : level;
}

// The capacitor brought up to now: toward the mean of the driven levels, its time
// constant divided by the number of pins driving it.
void Settle(Filter& f) {
    const avr_cycle_count_t now = f.avr->cycle;
    const double seconds = double(now - f.updated) / double(f.avr->frequency);
    f.updated = now;
    int count = 0;
    double sum = 0;
    for (int i = 0; i < MaxPins; i++) {
        if (!f.driven[i]) continue;
        const double pwm = PwmLevel(f.avr, f.chip->pins[i]);
        count++;
        sum += pwm >= 0 ? pwm : f.high[i] ? 1.0 : 0.0;
    }
    if (!count) return;
    const double target = SupplyMv * sum / count;
    f.millivolts = target + (f.millivolts - target) * std::exp(-seconds * count / TimeConstantS);
}

Filter filter;
// The filter's pins by their index, which their notifications carry.
int pinIndex[MaxPins];

void PinLevel(avr_irq_t*, uint32_t value, void* param) {
    const int i = *static_cast<int*>(param);
    Settle(filter);
    filter.high[i] = value & 1;
}

void PinDirection(avr_irq_t*, uint32_t value, void* param) {
    const int i = *static_cast<int*>(param);
    Settle(filter);
    filter.driven[i] = (value >> filter.chip->pins[i].bit) & 1;
}

// A conversion starts: the input takes the capacitor's voltage.
void Conversion(avr_irq_t*, uint32_t, void*) {
    Settle(filter);
    avr_raise_irq(filter.adcInput, uint32_t(std::lround(filter.millivolts)));
}

}  // namespace

void AttachFilter(avr_t* avr, const char* mcu) {
    for (const ChipFilter& chip : ChipFilters) {
        if (std::strcmp(chip.mcu, mcu) != 0) continue;
        filter.avr = avr;
        filter.chip = &chip;
        filter.adcInput =
            avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0 + chip.adcChannel);
        avr_irq_t* trigger = avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_OUT_TRIGGER);
        if (!filter.adcInput || !trigger) return;
        avr_raise_irq(filter.adcInput, 0);
        avr_irq_register_notify(trigger, Conversion, nullptr);
        for (int i = 0; i < MaxPins; i++) {
            const FilterPin& pin = chip.pins[i];
            pinIndex[i] = i;
            avr_irq_t* level = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(pin.port), pin.bit);
            avr_irq_t* direction =
                avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(pin.port), IOPORT_IRQ_DIRECTION_ALL);
            if (level) avr_irq_register_notify(level, PinLevel, &pinIndex[i]);
            if (direction) avr_irq_register_notify(direction, PinDirection, &pinIndex[i]);
        }
        return;
    }
}

}  // namespace avrsim
