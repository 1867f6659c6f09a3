// A function that holds the name of a namespace of spaces.hpp.
int geo(int value);
