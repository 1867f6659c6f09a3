#include "compiler/model/constant.h"
