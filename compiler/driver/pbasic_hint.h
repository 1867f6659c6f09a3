// The hint for a PBasic program compiled in the Vandrel or BasicX mode.
#pragma once

struct RunSettings;

// After a failed run: a notice for each module that is not in the PBasic mode but starts
// like a PBasic program (a stamp directive, a PBasic declaration or command), printed
// after the run's other messages.
void NotePBasicLookalikes(RunSettings& s);
