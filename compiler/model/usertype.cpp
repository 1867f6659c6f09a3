#include "compiler/model/usertype.h"
