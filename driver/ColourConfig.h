// The colour configuration screen that /C opens: the three stored pairs
// changed on a copy, shown in a chart and a preview of the listing, and on
// Enter kept for the runs that follow (in the program's own file, or in the
// user's, as the host decides), the last line saying where.
#pragma once

// Shows the screen until Enter, Esc or Ctrl-C; Enter saves. Never returns:
// the run ends through QuitProgram, since the ActiveScheme chosen before the
// screen opened would not show the new colours.
[[noreturn]] void ShowColourConfig();
