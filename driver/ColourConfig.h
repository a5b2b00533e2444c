// The colour configuration screen that /C opens.
#pragma once

void ShowColourConfig();
