// The system interrupt routines a program uses, by id. Some ids stand for a group of
// routines and add all of its members.
#pragma once

#include <cstdint>

#include "compiler/core/containers.h"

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
