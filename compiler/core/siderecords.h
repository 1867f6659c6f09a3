// The records of the fields that few objects of a kind use, kept in a table beside the
// objects and keyed by them, so that the others carry not even a link to a record. Each
// object keeps one bit that tells whether it has a record: reading asks the table only
// then, and reading never makes a record.
#pragma once

#include <unordered_map>

template <typename Record>
class SideRecords {
public:
    // The record to read: an empty one where the object has none.
    static const Record& Read(const void* owner, bool has) {
        return has ? Records().find(owner)->second : none;
    }
    // The record of the object, made now if it has none; it stays where it is until
    // dropped.
    static Record& Own(const void* owner) { return Records()[owner]; }
    static void Drop(const void* owner) { Records().erase(owner); }

private:
    static inline const Record none{};

    // The table lives as long as the process: objects may outlive every other static
    // object.
    static std::unordered_map<const void*, Record>& Records() {
        static auto* table = new std::unordered_map<const void*, Record>;
        return *table;
    }
};
