// A C++ class library: members, methods, constructors and a derived class; defined in
// shape.cpp.
#include <stdint.h>

class Shape {
public:
    Shape();
    Shape(const Shape &other);
    ~Shape();
    int16_t sides;
    int16_t twice() const;
    void grow(int16_t by);
    int16_t count(int16_t &counter);
private:
    int16_t hidden;
};

class Square : public Shape {
public:
    Square();
    int16_t side;
    int16_t area() const;
};
