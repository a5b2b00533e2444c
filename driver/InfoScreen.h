// The information screen: title, version, what the program works with, and
// the three stored colour pairs, each in its own colours; the run ends a
// second later.
#pragma once

[[noreturn]] void ShowInfoScreen();
