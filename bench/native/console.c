// The console opened and nothing sent.
#include "peer.h"

int main(void) {
    ConsoleOpen();
    Stop();
    return 0;
}
