// One line on the console.
#include "peer.h"

int main(void) {
    ConsoleOpen();
    PutText("hello\r\n");
    Stop();
    return 0;
}
