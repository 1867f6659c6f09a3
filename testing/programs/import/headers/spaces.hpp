// C++ scopes: a namespace and a class.
namespace geo {
int area(int width, int height);
}
class Shape {
public:
    int sides;
};
