// The list classes of the compiler: growable arrays of pointer-sized slots that grow by
// a fixed increment (by an eighth of their capacity once that is larger) and never
// shrink. Searches are linear; owners that need order sort the array themselves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>

// One slot: an object pointer (ObjPtrList) or a 32-bit value (ValList).
using ObjSlot = intptr_t;
// Compares two items given pointers to their slots, as qsort passes them.
using ObjCompareFunc = int (*)(const void* a, const void* b);

// Ascending order of the values of two ValList slots, without overflow; a null slot
// pointer compares after every value.
int CompareInts(const void* a, const void* b);

class ObjList {
public:
    // An initial capacity above 0 allocates at once. A non-positive increment grows
    // one slot at a time.
    ObjList(int initialCapacity = 0, int increment = 20);
    virtual ~ObjList();
    ObjList(const ObjList&) = delete;
    ObjList& operator=(const ObjList&) = delete;

    // Grows until n more items fit; count stays.
    void Reserve(int n);
    // Opens n slots at index (0..count); they hold stale values until stored into.
    void InsertGap(int index, int n);
    void RemoveRange(int index, int n);
    virtual bool RemoveAt(int index);
    virtual void Clear();
    // Sorts in the list's own order; a plain list has none and stays as it is.
    virtual void Sort();
    virtual void SortWith(ObjCompareFunc compare);
    // Appends other's items from start on, in order.
    void AppendFrom(const ObjList& other, int start);
    int Count() const { return count; }

protected:
    // Appends one slot; answers its index.
    int AppendSlot(ObjSlot value);
    // index == count appends; an index inside the list opens a slot there; others do
    // nothing.
    void InsertSlot(int index, ObjSlot value);
    // Extends the list with zero slots until index is inside it.
    void ExtendTo(int index);

public:
    ObjSlot* items = nullptr;
    int count = 0;
    int increment;
    int capacity = 0;
};

// Object pointers, never owned: subclasses that own their items free them.
class ObjPtrList : public ObjList {
public:
    ObjPtrList(int initialCapacity = 0, int increment = 20);
    ~ObjPtrList() override;

    // With unique set, the index of the same pointer when already present.
    int Add(void* item, bool unique = false);
    int Push(void* item);
    // Removes and answers the last item; null when empty.
    void* Pop();
    // index == count appends; other indexes outside the list do nothing.
    void InsertAt(int index, void* item);
    int IndexOf(const void* item) const;
    void* GetAt(int index) const;
    virtual void SetAtIfNotNull(int index, void* item);
    // Overwrites the slot (the old item is not freed). An index at or beyond count is
    // refused unless grow is set, which first extends the list with null items.
    virtual void SetAt(int index, void* item, bool grow = false);
    virtual bool Remove(void* item);
    virtual bool Contains(const void* item) const;
};

// Distinct object pointers, never owned, in the order they were first added. Finding an
// item takes constant time, so that filing n items takes time linear in n. The list
// changes only through the operations below, which keep the two in step.
class UniquePtrList : public ObjPtrList {
public:
    using ObjPtrList::ObjPtrList;

    // Appends the item unless it is present; answers whether it was appended.
    bool Add(void* item);
    bool Contains(const void* item) const override;
    bool Remove(void* item) override;
    bool RemoveAt(int index) override;
    void Clear() override;
    void SetAt(int index, void* item, bool grow = false) override;
    int Push(void* item) = delete;
    void* Pop() = delete;
    void InsertAt(int index, void* item) = delete;
    void InsertGap(int index, int n) = delete;
    void RemoveRange(int index, int n) = delete;
    void AppendFrom(const ObjList& other, int start) = delete;

private:
    std::unordered_set<const void*> members;
};

// The finding part of a list of distinct pointers that its owner stores as it likes: a
// short list is scanned, and past ScanLength items it is searched through a hash set, so
// that filing n items costs n, not n squared, while the many short lists take no set. The
// owner tells the index of each change, so that the two stay in step.
template <typename T>
class DistinctIndex {
public:
    bool Contains(T* const* items, size_t count, const T* item) const {
        if (members) return members->count(item) != 0;
        return std::find(items, items + count, item) != items + count;
    }
    // The item was just stored among the count items of the list.
    void Added(T* const* items, size_t count, const T* item) {
        if (members)
            members->insert(item);
        else if (count > ScanLength)
            members = std::make_unique<std::unordered_set<const T*>>(items, items + count);
    }
    void Removed(const T* item) {
        if (members) members->erase(item);
    }

private:
    static constexpr size_t ScanLength = 16;
    std::unique_ptr<std::unordered_set<const T*>> members;
};

// Owned strings, allocated with the string helpers (common/util/strings.h) and freed by the list.
class StringList : public ObjPtrList {
public:
    StringList(bool caseInsensitive = false, int initialCapacity = 0, int increment = 20);
    ~StringList() override;

    // Appends a copy of text, or text itself (copy false), which the list then owns.
    int Add(const char* text, bool copy = true);
    int Find(const char* text) const;
    // The first item of exactly n characters equal to the first n of text.
    int FindN(const char* text, int n) const;
    // False (nothing taken) for an empty text or one already present.
    bool AddUnique(const char* text, bool copy = true);
    bool AddUniqueN(const char* text, int n);
    void AddAll(const StringList& other);
    // The stored string equal to text, stored first when absent; null for empty text.
    const char* Intern(const char* text);
    bool Replace(int index, const char* text, bool copy = true);
    bool RemoveAt(int index) override;
    void Clear() override;
    // The items joined by separator (only between non-empty parts), a new string; null
    // for an empty list.
    char* Join(char separator) const;
    char* GetAt(int index) const { return static_cast<char*>(ObjPtrList::GetAt(index)); }

    bool caseInsensitive;
};

// Splits text at delimiter into a new case-insensitive list of unique, non-empty pieces
// (trimmed when trim is set); null for an empty text. The caller deletes the list.
StringList* SplitString(const char* text, char delimiter, bool trim);

// Signed 32-bit values.
class ValList : public ObjList {
public:
    ValList(int initialCapacity = 0, int increment = 20);

    // Ascending values.
    void Sort() override;
    int Add(int32_t value);
    int Push(int32_t value);
    void Append(const ValList& other);
    // The last value, 0 when empty.
    int32_t Top() const;
    // The value at index, 0 outside the list.
    int32_t GetAt(int index) const;
    void InsertAt(int index, int32_t value);
    // An index at or beyond count first extends the list with zeros.
    void SetAt(int index, int32_t value);
    bool Contains(int32_t value) const;
};
