/*
 * Creates a label symbol; it starts without the statement marking its place.
 */
#include "compiler/routines/label.h"

#include "compiler/core/module.h"

Label::Label(const char* name, Module* module) : Symbol(name, 0, module, 0) {}
