/* The device library that device.h declares. */
#include "device.h"

int16_t dev_add(int16_t a, int16_t b)
{
    return a + b;
}

uint8_t dev_fill(uint8_t *buffer, uint8_t count)
{
    /* The caller's buffer must hold count bytes. Values wrap at 8 bits: index 86 gives 258, stored
       as 2. */
    for (uint8_t i = 0; i < count; i++)
        buffer[i] = (uint8_t)(i * 3);
    return count;
}

int32_t dev_scale(int32_t value, float factor)
{
    /* The cast cuts toward zero: 3 times 2.5 gives 7. */
    return (int32_t)(value * factor);
}

void dev_store(reading_t *r, int16_t value)
{
    r->value = value;
    r->channel = 2;
}

int16_t dev_read(const reading_t *r)
{
    return r->value + r->channel;
}

uint16_t dev_mode_value(enum mode m)
{
    return (uint16_t)m * 10;
}

int16_t dev_double(int16_t *value)
{
    int16_t before = *value;
    *value *= 2;
    /* Returns the value from before the doubling: 5 is returned and 10 is left behind. */
    return before;
}

int16_t dev_sum(reading_t r)
{
    return r.value * 10 + r.channel;
}

enum mode dev_next_mode(enum mode m)
{
    /* MODE_OFF also goes to MODE_SLOW. */
    return m == MODE_SLOW ? MODE_FAST : MODE_SLOW;
}

char dev_letter(uint8_t n)
{
    return (char)('a' + n);
}
