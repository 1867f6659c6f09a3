// The library that calc.hpp declares.
#include "calc.hpp"

namespace calc {

int16_t twice(int16_t &value)
{
    value *= 2;
    return value + 1;
}

int16_t add(int16_t a, int16_t b)
{
    return a + b;
}

float half(float v)
{
    return v / 2;
}

}
