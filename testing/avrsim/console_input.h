// What the simulated device types at the console (console_input.cpp).
#ifndef VANDREL_TESTING_AVRSIM_CONSOLE_INPUT_H
#define VANDREL_TESTING_AVRSIM_CONSOLE_INPUT_H

#include <simavr/sim_avr.h>

#include <string>

// The bytes the console (USART 0) receives, one each millisecond from the first on, as a
// line typed at a terminal comes. The text must outlive the run.
void TypeAtConsole(avr_t* avr, const std::string& text);

#endif
