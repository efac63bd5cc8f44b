#include "Exception.h"
// Keeps the platform layer a real library from the start; the class itself is header-only.
