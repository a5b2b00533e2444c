// The information screen: title, version, what the program works with, and
// the three stored colour pairs, each in its own colours; the run ends a
// second later.
#pragma once

// Cold: few runs open it, so its code, and the code only it calls, is kept
// apart from the code every listing runs (the release link's layout).
[[noreturn, gnu::cold]] void ShowInfoScreen();
