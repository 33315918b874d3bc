#include "alpha/api.h"
#include "../../alpha/src/private.h"
#include <vector>
