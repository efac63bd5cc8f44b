#pragma once
// The view search dialog lives with the table search dialog, which it mirrors.
#include "fSelectTableQBE.h"
