#define BROKEN 1
int broken(;
