#include "private.h"
#include "alpha/api.h"
#include "windows.h"
