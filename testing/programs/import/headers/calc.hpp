// A C++ library: references and default arguments; defined in calc.cpp.
#include <stdint.h>

#define CALC_BASE 7
#define CALC_UNIT 'u'

namespace calc {
int16_t twice(int16_t &value);
int16_t add(int16_t a, int16_t b = 3);
float half(float v = 9.0f);
}
