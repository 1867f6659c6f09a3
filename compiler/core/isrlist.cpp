/*
 * Keeps a list of interrupt routine ids in which a group id is replaced by its members on the way
 * in. AddGroup and AddAll pass each id back through Add, so the expansion and the duplicate test
 * sit in one place.
 */
#include "compiler/core/isrlist.h"

namespace {

// The members of the group ids 80 to 84, each list zero-terminated.
const int32_t Group80[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                           26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                           40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 0};
const int32_t Group81[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
const int32_t Group82[] = {65, 66, 67, 68, 69, 70, 72, 73, 74, 75, 76, 77, 0};
const int32_t Group83[] = {51, 53, 52, 54, 55, 56, 57, 59, 60, 61, 62, 63, 64, 0};
const int32_t Group84[] = {51, 53, 54, 55, 56, 0};

const int32_t* const Groups[] = {Group80, Group81, Group82, Group83, Group84};

}  // namespace

void ISR_List::Add(int32_t id) {
    // Id 82 picks Groups[2], which adds 65 to 70 and 72 to 77 but never 82 itself.
    if (id >= 80 && id <= 84)
        AddGroup(Groups[id - 80]);
    else if (id != 0 && !ValList::Contains(id))
        ValList::Add(id);
}

void ISR_List::AddGroup(const int32_t* ids) {
    for (; *ids; ++ids) Add(*ids);
}

void ISR_List::AddAll(const ISR_List& other) {
    for (int i = 0; i < other.Count(); ++i) Add(other.GetAt(i));
}

bool ISR_List::Replace(int32_t id, int32_t value) {
    for (int i = 0; i < Count(); ++i) {
        if (GetAt(i) == id) {
            // Written in place without going through Add, so a group id given as value is not
            // expanded.
            SetAt(i, value);
            return true;
        }
    }
    return false;
}

void ISR_List::Remove(int32_t id) {
    for (int i = 0; i < Count(); ++i)
        if (GetAt(i) == id) {
            RemoveAt(i);
            return;
        }
}
