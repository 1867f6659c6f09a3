/* Variables that a C file defines and a program shares; defined in shared.c. */
#include <stdint.h>

typedef struct point { int16_t x; int16_t y; } point_t;

extern int16_t shared_counter;
extern int16_t shared_table[3];
extern point_t shared_origin;
void shared_bump(void);
