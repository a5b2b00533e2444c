// The colour configuration screen that /C opens: the three stored pairs
// changed on a copy, shown in a chart and a preview of the listing, and on
// Enter written into the program's own file for the runs that follow.
#pragma once

// Shows the screen until Enter, Esc or Ctrl-C; Enter saves. Never returns:
// the run ends through QuitProgram, since the ActiveScheme chosen before the
// screen opened would not show the new colours.
[[noreturn]] void ShowColourConfig();
