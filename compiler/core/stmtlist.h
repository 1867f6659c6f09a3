// A list of statements; the statement or block that made them deletes them.
#pragma once

#include "compiler/core/containers.h"

class Statement;

class StmtList : public ObjPtrList {
public:
    StmtList(int32_t capacity = 0, int32_t increment = 20) : ObjPtrList(capacity, increment) {}
    Statement* At(int32_t i) const { return static_cast<Statement*>(GetAt(i)); }
};
