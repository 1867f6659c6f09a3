/*
 * Growable arrays of ObjSlot values back the compiler's lists of pointers, strings and integers.
 * The base class owns the slot array and reserves capacity before it writes new slots; slots below
 * count are valid, and removing items keeps the capacity. The derived lists convert their values
 * to and from slots, so the base never touches what a pointer refers to. The string list alone
 * frees its elements, while the unique list keeps a set beside the array that has to change
 * together with it.
 */
#include "compiler/core/containers.h"

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/nodepool.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <stdexcept>

// The arguments point to slots, as qsort passes them. Comparing instead of subtracting avoids
// overflow: 3 against 7 gives 0 - 1 = -1. A null argument sorts behind a non-null one.
int CompareInts(const void* a, const void* b) {
    if (!a || !b) return (a == nullptr) - (b == nullptr);
    ObjSlot x = *static_cast<const ObjSlot*>(a);
    ObjSlot y = *static_cast<const ObjSlot*>(b);
    return (x > y) - (x < y);
}

// ---- ObjList ----

namespace {

// A cleared slot array of the capacity; small ones come from the node pool, which
// holds most of the compiler's lists beside the nodes that own them.
ObjSlot* NewSlots(int64_t capacity) {
    const size_t bytes = static_cast<size_t>(capacity) * sizeof(ObjSlot);
    auto* slots = static_cast<ObjSlot*>(PoolAllocate(bytes));
    std::memset(slots, 0, bytes);
    return slots;
}

// The capacity an empty list takes first.
constexpr int64_t FirstSlots = 4;

// The pool is told the size again on release, so capacity must still be the value the array was
// allocated with; the two fields change together.
void FreeSlots(ObjSlot* slots, int capacity) {
    PoolRelease(slots, static_cast<size_t>(capacity) * sizeof(ObjSlot));
}

}  // namespace

// Without an initial capacity nothing is allocated, and the first Reserve creates the array.
ObjList::ObjList(int initialCapacity, int increment) : increment(increment) {
    if (initialCapacity > 0) {
        items = NewSlots(initialCapacity);
        capacity = initialCapacity;
    }
}

ObjList::~ObjList() {
    FreeSlots(items, capacity);
    items = nullptr;
}

void ObjList::Reserve(int n) {
    // The sum is formed in 64 bits, since count + n could overflow an int.
    if (n <= 0 || static_cast<int64_t>(count) + n <= capacity) return;
    // A step of at least 1 guarantees that the loop below makes progress.
    const int64_t step = increment > 0 ? increment : 1;
    const int64_t wanted = static_cast<int64_t>(count) + n;
    // Most lists hold a few items: an empty list starts at a few slots and doubles up to
    // its increment. Past that a short list grows by its increment and a long one by an
    // eighth of its capacity, so that filling a list of any length copies each slot only
    // a few times. No list ends larger than growth by its increment alone would make it.
    int64_t grown = capacity;
    // With an increment of 20, a list filled one by one takes capacities 4, 8, 16, 20, 40, 60.
    // From 168 slots on an eighth exceeds the increment, so a capacity of 800 grows by 100.
    while (grown < wanted) {
        if (grown < step)
            grown = std::min(step, std::max(FirstSlots, 2 * grown));
        else
            grown += std::max(step, grown / 8);
    }
    // The capacity field is an int. The check comes before any change, so the list is intact when
    // this throws.
    if (grown > INT32_MAX) throw std::length_error("list too long");
    ObjSlot* larger = NewSlots(grown);
    if (items) std::memcpy(larger, items, static_cast<size_t>(capacity) * sizeof(ObjSlot));
    FreeSlots(items, capacity);
    items = larger;
    capacity = static_cast<int>(grown);
}

// Inserting at index 2 of 5 moves three slots up. The gap is not cleared and holds old values, so
// the caller has to fill it at once.
void ObjList::InsertGap(int index, int n) {
    if (index < 0 || index > count || n <= 0) return;
    Reserve(n);
    std::memmove(items + index + n, items + index,
                 static_cast<size_t>(count - index) * sizeof(ObjSlot));
    count += n;
}

void ObjList::RemoveRange(int index, int n) {
    if (!items || index < 0 || index >= count || n <= 0) return;
    // A range past the end is cut: index 3 and n 10 in a list of 5 remove two slots.
    n = std::min(n, count - index);
    std::memmove(items + index, items + index + n,
                 static_cast<size_t>(count - index - n) * sizeof(ObjSlot));
    count -= n;
}

bool ObjList::RemoveAt(int index) {
    if (!items || index < 0 || index >= count) return false;
    RemoveRange(index, 1);
    return true;
}

// The array stays allocated for reuse, and nothing the slots refer to is freed.
void ObjList::Clear() { count = 0; }

void ObjList::Sort() {}

// qsort gives no guarantee about the order of equal items, and compare receives pointers to slots,
// not the slot values.
void ObjList::SortWith(ObjCompareFunc compare) {
    if (!compare || count < 2) return;
    std::qsort(items, static_cast<size_t>(count), sizeof(ObjSlot), compare);
}

// Appending a list to itself works: n is fixed before the growth, other.items is read after it,
// and the source ends where the target begins.
void ObjList::AppendFrom(const ObjList& other, int start) {
    if (start < 0 || start >= other.count) return;
    int n = other.count - start;
    Reserve(n);
    std::memcpy(items + count, other.items + start, static_cast<size_t>(n) * sizeof(ObjSlot));
    count += n;
}

int ObjList::AppendSlot(ObjSlot value) {
    Reserve(1);
    items[count] = value;
    return count++;
}

// An index equal to count appends, which also covers a list without an array; an index outside the
// list is ignored.
void ObjList::InsertSlot(int index, ObjSlot value) {
    if (index == count) {
        AppendSlot(value);
    } else if (items && index >= 0 && index < count) {
        InsertGap(index, 1);
        items[index] = value;
    }
}

// New slots are zeroed explicitly because slots beyond count may hold removed values. Extending a
// list of 2 to index 5 clears slots 2 to 5 and sets count to 6.
void ObjList::ExtendTo(int index) {
    if (index < count) return;
    Reserve(index + 1 - count);
    std::fill(items + count, items + index + 1, ObjSlot(0));
    count = index + 1;
}

// ---- ObjPtrList ----

ObjPtrList::ObjPtrList(int initialCapacity, int increment) : ObjList(initialCapacity, increment) {}

ObjPtrList::~ObjPtrList() { count = 0; }

// Returns the index of the item, new or already present. IndexOf never finds null, so null is
// appended even when unique is set.
int ObjPtrList::Add(void* item, bool unique) {
    if (unique) {
        int index = IndexOf(item);
        if (index >= 0) return index;
    }
    return AppendSlot(reinterpret_cast<ObjSlot>(item));
}

int ObjPtrList::Push(void* item) { return Add(item, false); }

// Null is returned for an empty list as well as for a stored null.
void* ObjPtrList::Pop() {
    if (!items || count == 0) return nullptr;
    return reinterpret_cast<void*>(items[--count]);
}

void ObjPtrList::InsertAt(int index, void* item) {
    InsertSlot(index, reinterpret_cast<ObjSlot>(item));
}

int ObjPtrList::IndexOf(const void* item) const {
    if (!item || !items) return -1;
    for (int i = 0; i < count; ++i)
        if (reinterpret_cast<const void*>(items[i]) == item) return i;
    return -1;
}

void* ObjPtrList::GetAt(int index) const {
    if (index < 0 || index >= count) return nullptr;
    return reinterpret_cast<void*>(items[index]);
}

void ObjPtrList::SetAtIfNotNull(int index, void* item) {
    if (item) SetAt(index, item, false);
}

// Without grow only existing slots can be set; with it, slots skipped on the way to index become
// null.
void ObjPtrList::SetAt(int index, void* item, bool grow) {
    if (index < 0 || (index >= count && !grow)) return;
    ExtendTo(index);
    items[index] = reinterpret_cast<ObjSlot>(item);
}

bool ObjPtrList::Remove(void* item) {
    int index = IndexOf(item);
    return index >= 0 && RemoveAt(index);
}

bool ObjPtrList::Contains(const void* item) const { return IndexOf(item) != -1; }

// ---- UniquePtrList ----

bool UniquePtrList::Add(void* item) {
    // The set decides about duplicates, so adding needs no scan of the array, and a refused item
    // changes neither of the two.
    if (!members.insert(item).second) return false;
    AppendSlot(reinterpret_cast<ObjSlot>(item));
    return true;
}

bool UniquePtrList::Contains(const void* item) const { return members.count(item) != 0; }

// The set answers first, so an absent item costs no scan.
bool UniquePtrList::Remove(void* item) { return Contains(item) && ObjPtrList::Remove(item); }

bool UniquePtrList::RemoveAt(int index) {
    if (index < 0 || index >= count) return false;
    // The set entry goes first, while GetAt can still read the pointer from its slot.
    members.erase(GetAt(index));
    return ObjPtrList::RemoveAt(index);
}

void UniquePtrList::Clear() {
    members.clear();
    ObjPtrList::Clear();
}

// A pointer already elsewhere in the list is not stored twice.
void UniquePtrList::SetAt(int index, void* item, bool grow) {
    if (index < 0 || (index >= count && !grow) || Contains(item)) return;
    // The overwritten pointer leaves the set, so it can be added again later.
    if (index < count) members.erase(GetAt(index));
    ObjPtrList::SetAt(index, item, grow);
    members.insert(item);
}

// ---- StringList ----

StringList::StringList(bool caseInsensitive, int initialCapacity, int increment)
    : ObjPtrList(initialCapacity, increment), caseInsensitive(caseInsensitive) {}

// The strings are freed here, before the base destructors set count to 0 and release the slots.
StringList::~StringList() { Clear(); }

// With copy false the list takes over text itself, which must then come from malloc, because the
// list later calls free on it.
int StringList::Add(const char* text, bool copy) {
    return ObjPtrList::Add(copy ? StrDupN(text) : const_cast<char*>(text), false);
}

int StringList::Find(const char* text) const {
    if (!text || !*text) return -1;
    return FindN(text, static_cast<int>(std::strlen(text)));
}

// The text need not be terminated at n. Comparing lengths first keeps "ab" from matching "abc"; a
// null entry counts as empty.
int StringList::FindN(const char* text, int n) const {
    if (!text || n <= 0) return -1;
    for (int i = 0; i < count; ++i) {
        const char* item = GetAt(i) ? GetAt(i) : "";
        if (std::strlen(item) != static_cast<size_t>(n)) continue;
        bool equal = caseInsensitive ? CompareUpperN(item, text, n) == 0
                                     : std::strncmp(item, text, static_cast<size_t>(n)) == 0;
        if (equal) return i;
    }
    return -1;
}

// When this returns false nothing was stored, so with copy false the caller still owns text.
bool StringList::AddUnique(const char* text, bool copy) {
    if (!text || !*text || Find(text) >= 0) return false;
    Add(text, copy);
    return true;
}

bool StringList::AddUniqueN(const char* text, int n) {
    if (!text || n <= 0 || FindN(text, n) >= 0) return false;
    Add(StrDupN(text, n), false);
    return true;
}

void StringList::AddAll(const StringList& other) {
    // Copying keeps the two lists from freeing the same string.
    for (int i = 0; i < other.count; ++i) AddUnique(other.GetAt(i), true);
}

// The returned string belongs to the list and lasts until its entry is removed or replaced. A list
// that ignores case returns the spelling stored first.
const char* StringList::Intern(const char* text) {
    if (!text || !*text) return nullptr;
    int index = Find(text);
    return GetAt(index >= 0 ? index : Add(text, true));
}

// The old string is freed before text is read, so text must not point into it.
bool StringList::Replace(int index, const char* text, bool copy) {
    if (index < 0 || index >= count) return false;
    std::free(GetAt(index));
    items[index] = reinterpret_cast<ObjSlot>(copy ? StrDupN(text) : const_cast<char*>(text));
    return true;
}

bool StringList::RemoveAt(int index) {
    if (index < 0 || index >= count) return false;
    std::free(GetAt(index));
    items[index] = 0;
    return ObjPtrList::RemoveAt(index);
}

void StringList::Clear() {
    for (int i = 0; i < count; ++i) std::free(GetAt(i));
    count = 0;
}

// An empty list gives null, not an empty string; otherwise the caller owns the result.
char* StringList::Join(char separator) const {
    if (count == 0) return nullptr;
    const char between[2] = {separator, '\0'};
    char* joined = StrDupN("");
    for (int i = 0; i < count; ++i) joined = StrAppendFree(joined, GetAt(i), between);
    return joined;
}

// Empty pieces and repeats are dropped, ignoring case: "a, B ,b,,c" split at commas with trim
// gives a, B and c. Empty text returns null, while blank text with trim returns an empty list; the
// caller owns the list.
StringList* SplitString(const char* text, char delimiter, bool trim) {
    if (!text || !*text) return nullptr;
    StringList* list = new StringList(true, 0, 20);
    const char* p = text;
    for (;;) {
        if (trim) p = SkipSpace(p);
        if (!*p) return list;
        const char* end = std::strchr(p, delimiter);
        const char* pieceEnd = end ? end : p + std::strlen(p);
        // The scan stops at p, so an all-blank piece gets length 0 and AddUniqueN refuses it.
        if (trim)
            while (pieceEnd > p && std::isspace(static_cast<unsigned char>(pieceEnd[-1])))
                --pieceEnd;
        list->AddUniqueN(p, static_cast<int>(pieceEnd - p));
        if (!end) return list;
        p = end + 1;
    }
}

// ---- ValList ----

ValList::ValList(int initialCapacity, int increment) : ObjList(initialCapacity, increment) {}

void ValList::Sort() { SortWith(CompareInts); }

int ValList::Add(int32_t value) { return AppendSlot(value); }

int ValList::Push(int32_t value) { return Add(value); }

void ValList::Append(const ValList& other) { AppendFrom(other, 0); }

// Reads the last value without removing it; 0 may mean an empty list or a stored 0.
int32_t ValList::Top() const {
    return items && count > 0 ? static_cast<int32_t>(items[count - 1]) : 0;
}

int32_t ValList::GetAt(int index) const {
    return index >= 0 && index < count ? static_cast<int32_t>(items[index]) : 0;
}

void ValList::InsertAt(int index, int32_t value) { InsertSlot(index, value); }

// Unlike the pointer list, this always grows: setting index 3 of an empty list puts zeros in slots
// 0 to 2.
void ValList::SetAt(int index, int32_t value) {
    if (index < 0) return;
    ExtendTo(index);
    items[index] = value;
}

bool ValList::Contains(int32_t value) const {
    if (!items) return false;
    return std::find(items, items + count, ObjSlot(value)) != items + count;
}
