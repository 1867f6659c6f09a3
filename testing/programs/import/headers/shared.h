/* Variables that a C file defines and a program shares; defined in shared.c. */
#include <stdint.h>

typedef struct point { int16_t x; int16_t y; } point_t;
typedef union word { uint16_t whole; uint8_t low; } word_t;
struct pair { uint8_t a; uint8_t b; };

extern int16_t shared_counter;
extern int16_t shared_table[3];
extern point_t shared_origin;
void shared_bump(void);
uint8_t shared_high(word_t w);
uint8_t shared_pair_sum(struct pair *p);
