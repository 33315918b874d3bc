#pragma once
#include "beta/api.h"
