// Keys from the console for the monitors of the serial tools: standard input raw and
// without echo while a monitor runs, polled without blocking. Standard input that is
// not a terminal (a pipe, a file, /dev/null) is read as it is.
#pragma once

namespace console {

// Puts a terminal on standard input into raw mode; restored by End, at exit and on
// SIGINT.
void Begin();
void End();
// Whether a key waits.
bool KeyPressed();
// The next key, or -1 when standard input has ended.
int ReadKey();
// Whether keys can still come (standard input has not ended).
bool InputOpen();

}  // namespace console
