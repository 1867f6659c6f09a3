// An empty program with a minimal polled console.
#include "peer.h"

int main(void) {
    ConsoleOpen();
    Stop();
    return 0;
}
