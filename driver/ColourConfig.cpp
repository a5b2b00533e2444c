// The colour configuration screen that /C opens. Not built yet: it returns
// at once, and the command line scan goes on after it.
#include "driver/ColourConfig.h"

void ShowColourConfig() {}
