// The system interrupt routines a program uses, by id. Some ids stand for a group of
// routines and add all of its members.
#pragma once

#include <cstdint>

#include "compiler/core/containers.h"

// The system ISR ids that the native build names: the first serial channel, the software
// UART, the X-10 interface, the ADC/DAC transfer and the real-time clock's tick.
constexpr int32_t Com1IsrId = 2;
constexpr int32_t SwUartIsrId = 10;
constexpr int32_t X10IsrId = 11;
constexpr int32_t AdcDacIsrId = 78;
constexpr int32_t RtcIsrId = 79;

class ISR_List : public ValList {
public:
    ISR_List() : ValList(0, 20) {}

    // Adds an id unless present; 0 is ignored; the group ids 80 to 84 add their members.
    void Add(int32_t id);
    // Adds each id of a zero-terminated array.
    void AddGroup(const int32_t* ids);
    void AddAll(const ISR_List& other);
    bool Contains(int32_t id) const { return id != 0 && ValList::Contains(id); }
    // Replaces an id by another value; false when the id is not in the list.
    bool Replace(int32_t id, int32_t value);
    // Takes an id out of the list.
    void Remove(int32_t id);
};
