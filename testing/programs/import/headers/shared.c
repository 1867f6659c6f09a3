/* The variables that shared.h declares, and the functions that use them. */
#include "shared.h"

int16_t shared_counter = 5;
int16_t shared_table[3] = { 10, 20, 30 };
point_t shared_origin = { 1, 2 };

void shared_bump(void)
{
    shared_counter++;
    shared_origin.x += 10;
}

uint8_t shared_high(word_t w)
{
    return (uint8_t)(w.whole >> 8);
}

uint8_t shared_pair_sum(struct pair *p)
{
    return p->a + p->b;
}
