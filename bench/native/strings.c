// Strings in C as one writes them by hand: appends that keep the length (no rescan), a
// scan of the characters, two searches with strstr.
#include <string.h>

#include "peer.h"

static char s[256];
static uint8_t length;

// Joins n characters at the end, where the kept length says it is.
static void Append(const char* text, uint8_t n) {
    memcpy(s + length, text, n);
    length += n;
}

static uint8_t Find(const char* pattern, uint8_t start) {
    const char* at = strstr(s + start - 1, pattern);
    return at ? (uint8_t)(at - s + 1) : 0;
}

int main(void) {
    uint8_t i, count, first, second;
    ConsoleOpen();
    GPIOR0 = 1;
    length = 0;
    for (i = 1; i <= 20; i++) {
        Append("AB", 2);
        Append("CDE", 3);
        Append("F", 1);
    }
    s[length] = 0;
    count = 0;
    for (i = 1; i <= length; i++)
        if (s[i - 1] == 'E') count++;
    first = Find("EFA", 1);
    second = Find("FAB", 100);
    GPIOR0 = 2;
    PutText("length ");
    PutNumber(length);
    PutText(" E ");
    PutNumber(count);
    PutText(" found ");
    PutNumber(first);
    PutText(" ");
    PutNumber(second);
    PutText("\r\n");
    Stop();
    return 0;
}
