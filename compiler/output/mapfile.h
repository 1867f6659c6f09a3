// The map file's task rows, shared by the compiler's task table and the CallTask
// statements that add their own rows.
#pragma once

#include <cstdint>
#include <cstdio>

class Procedure;
class Statement;

// One row of the task table: the task's stack need and margin, the actual size ("???"
// when 0), its name and where it is started ("[startup]" without a statement); nothing
// without a task. Answers whether the need is uncertain.
bool WriteTaskStackRow(FILE* file, Procedure* task, uint32_t actual, Statement* invoker,
                       uint32_t line);
