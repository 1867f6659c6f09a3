/*
 * Hands out one shared constant table, built on first use.
 */
#include "common/util/dbcs.h"

const DbcsTable& DbcsTable::Instance() {
    static const DbcsTable table;
    return table;
}
