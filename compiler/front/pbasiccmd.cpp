// The PBasic commands that talk to devices on the pins (pulses, shift registers, X-10,
// buttons, tones), END and RANDOM: their checks beyond the argument kinds and their
// TQVM code.
#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/front/pbasic.h"
#include "compiler/front/pbasicmodel.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"

int32_t StmtPBasicFunc::CheckCommand() { return 0; }
