// A record of the fields that few objects of a kind use, kept apart so that the others do
// not carry them: made when the first of them is set, read as an empty record before that,
// so that reading never makes one.
#pragma once

#include <memory>

template <typename Record>
class OnDemand {
public:
    // The record to read: an empty one where none was made.
    const Record& Read() const {
        static const Record none{};
        return record ? *record : none;
    }
    // The record to fill, made now if it was not.
    Record& Own() {
        if (!record) record = std::make_unique<Record>();
        return *record;
    }
    // Sets one field; setting it to its empty value where no record was made makes none.
    template <typename Field>
    void Set(Field Record::*field, Field value) {
        if (record || value != Field{}) Own().*field = value;
    }
    // The record, or null where none was made.
    Record* Get() const { return record.get(); }

private:
    std::unique_ptr<Record> record;
};
