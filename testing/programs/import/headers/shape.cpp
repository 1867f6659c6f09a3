// The classes that shape.hpp declares.
#include "shape.hpp"

Shape::Shape() : sides(3), hidden(0) {}
// hidden starts again at 0 instead of being copied.
Shape::Shape(const Shape &other) : sides(other.sides), hidden(0) {}
Shape::~Shape() {}

int16_t Shape::twice() const
{
    return sides * 2;
}

void Shape::grow(int16_t by)
{
    sides += by;
}

int16_t Shape::count(int16_t &counter)
{
    // Changes the caller's variable and returns the new value.
    return ++counter;
}

Square::Square() : side(5)
{
    // Shape's constructor has already set 3.
    sides = 4;
}

int16_t Square::area() const
{
    return side * side;
}
