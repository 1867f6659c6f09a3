// A state machine over an array of structures: each step takes a cell by a pseudo-random
// number and moves it on by its state, chosen with a switch.
#include "peer.h"

struct Cell {
    uint8_t state;
    int16_t hits;
    int32_t total;
};

static struct Cell cells[16];

int main(void) {
    int16_t r, n, done, hits;
    int32_t total;
    uint8_t k;
    ConsoleOpen();
    GPIOR0 = 1;
    r = 1;
    done = 0;
    for (n = 1; n <= 1000; n++) {
        r = (int16_t)(((uint16_t)r * 75u + 74u) & 0x7FFF);
        k = (uint8_t)(r & 15);
        struct Cell* cell = &cells[k];
        switch (cell->state) {
        case 0: cell->state = (uint8_t)(r >> 13); break;
        case 1:
        case 2:
            cell->state++;
            cell->hits++;
            break;
        case 3:
            cell->total += r;
            cell->state = 0;
            done++;
            break;
        }
    }
    hits = 0;
    total = 0;
    for (k = 0; k < 16; k++) {
        hits += cells[k].hits;
        total += cells[k].total;
    }
    GPIOR0 = 2;
    PutText("state ");
    PutNumber(done);
    PutText(" ");
    PutNumber(hits);
    PutText(" ");
    PutNumber(total);
    PutText("\r\n");
    Stop();
    return 0;
}
