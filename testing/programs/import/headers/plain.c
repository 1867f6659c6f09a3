/* The function that plain.h declares. */
#include "plain.h"

int plain(int value)
{
    return value * 3;
}
