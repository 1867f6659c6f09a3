// The whole-program campaign of the differential tester: each generated program is built
// for the TQ device and for the ATmega328P, with and without useless-code removal, and
// every run's lines are compared with the lines of the reference interpreter.
#pragma once

#include "testing/difftest/runner.h"
#include "testing/difftest/whole.h"

namespace difftest {

// Runs the campaign; the exit status of difftest: 0 all agreed, 1 some disagreed.
int RunWhole(const Campaign& campaign, const whole::Groups& groups, bool pbasic);

}  // namespace difftest
