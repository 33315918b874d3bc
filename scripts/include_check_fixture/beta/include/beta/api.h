#pragma once
#include "alpha/api.h"
