/* The variables that shared.h declares, and a function that changes them. */
#include "shared.h"

int16_t shared_counter = 5;
int16_t shared_table[3] = { 10, 20, 30 };
point_t shared_origin = { 1, 2 };

void shared_bump(void)
{
    shared_counter++;
    shared_origin.x += 10;
}
