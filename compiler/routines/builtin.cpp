#include "compiler/routines/builtin.h"
