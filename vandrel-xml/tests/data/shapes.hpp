/*
 * Gives the ESP8266 test a class in a namespace, with access levels.
 */
#pragma once
namespace geo {
class Shape {
public:
    Shape(int sides);
    virtual ~Shape();
    virtual double area() const = 0;
    int sides() const { return n; }
protected:
    int n;
};
struct Size { long w; long h; wchar_t tag; };
}
#define SHAPES_MAX 16
