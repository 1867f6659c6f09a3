/* A small device library; its functions are defined in device.c. */
#ifndef DEVICE_H
#define DEVICE_H
#include <stdint.h>

#define DEVICE_LIMIT 100
#define DEVICE_NAME "dev"
#define DEVICE_SCALE 2.5

/* MODE_OFF is 0, and MODE_FAST follows MODE_SLOW, so it is 5. */
enum mode { MODE_OFF, MODE_SLOW = 4, MODE_FAST };

typedef struct reading {
    int16_t value;
    uint8_t channel;
} reading_t;

int16_t dev_add(int16_t a, int16_t b);
uint8_t dev_fill(uint8_t *buffer, uint8_t count);
int32_t dev_scale(int32_t value, float factor);
/* Writes both fields, so the reading need not be initialised first. */
void dev_store(reading_t *r, int16_t value);
int16_t dev_read(const reading_t *r);
uint16_t dev_mode_value(enum mode m);
int16_t dev_double(int16_t *value);
/* Takes the reading by value, unlike dev_read, which takes a pointer. */
int16_t dev_sum(reading_t r);
enum mode dev_next_mode(enum mode m);
char dev_letter(uint8_t n);
#endif
