#include "compiler/model/variable.h"
