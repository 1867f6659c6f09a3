// Dimension records of plain number bounds, for tests that declare arrays.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "compiler/model/variable.h"

inline DimRecord Dims(std::initializer_list<std::pair<int32_t, int32_t>> bounds) {
    DimRecord dims;
    for (auto [low, high] : bounds) {
        dims.lowBounds[dims.count].number = low;
        dims.highBounds[dims.count].number = high;
        dims.count++;
    }
    return dims;
}
