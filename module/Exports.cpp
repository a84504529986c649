#include "module/KordaExports.h"

extern "C" const char* KordaVersion(void) { return KORDA_VERSION; }
