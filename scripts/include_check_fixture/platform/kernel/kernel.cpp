#include "windows.h"
#include "alpha/api.h"
