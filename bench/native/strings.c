// Strings in C: appends with strcat, a scan of the characters, two searches with strstr.
#include <string.h>

#include "peer.h"

static char s[256];

static uint8_t Find(const char* pattern, uint8_t start) {
    const char* at = strstr(s + start - 1, pattern);
    return at ? (uint8_t)(at - s + 1) : 0;
}

int main(void) {
    uint8_t i, count, first, second, length;
    ConsoleOpen();
    GPIOR0 = 1;
    s[0] = 0;
    for (i = 1; i <= 20; i++) {
        strcat(s, "AB");
        strcat(s, "CDE");
        strcat(s, "F");
    }
    count = 0;
    length = (uint8_t)strlen(s);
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
