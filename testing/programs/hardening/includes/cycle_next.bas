' Included by include_cycle.bas, which it includes again.

#include "../include_cycle.bas"
