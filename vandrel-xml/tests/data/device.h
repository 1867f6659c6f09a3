/*
 * Gives the AVR program tests literal and non-literal macro bodies, C declarations and one
 * conditional function. Names, values and even the line of add (25) are checked, so new lines
 * belong below it.
 */
#ifndef DEVICE_H
#define DEVICE_H
#include <avr/io.h>
#include <stdint.h>

#define LIMIT 100
#define MASK 0x1F
#define UPPER_MASK 0X1F
#define FLAG
#define PI 3.14
#define LETTER 'A'
#define TEXT "a<b"
#define QUOTED "say \"hi\" & 'go'>\\"
#define OFFSET -5
#define WIDE 100UL
#define SUM 1+2
#define DIFF 10-1
#define SQUARE(x) ((x) * (x))
#define ALIAS LIMIT
#define HUGE 99999999999999999999

struct point { int16_t x; int16_t y; };
typedef struct { uint8_t id; char name[10]; const volatile uint8_t *reg; } record_t;
enum mode { MODE_OFF, MODE_ON = 5, MODE_AUTO };
int add(int a, int b);
void move(struct point *p, long dx);
extern uint16_t counter;
#ifdef VANDREL_IMPORT
int imported_only(void);
#endif
#endif
