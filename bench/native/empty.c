// An empty program.
#include "peer.h"

int main(void) {
    Halt();
    return 0;
}
