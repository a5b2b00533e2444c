// The plain monitor: for standard output that is not a terminal (or one
// that cannot place the cursor). Console text goes out as lines; once the
// program has drawn on the screen directly, the whole page goes out as 25
// lines of UTF-8 text at every update and once at the end. Every byte is
// shown as its glyph, so no control byte from a table or an argument ever
// reaches the host.
#pragma once

#include <cstddef>

#include "platform/Monitor.h"

// The plain monitor writing to the host descriptor out_fd (standard output
// on a real run, a pipe in a test). Starts a fresh output: nothing written
// yet, at the start of a line.
Monitor PlainMonitor(int out_fd);

// The errno of the first write of this monitor that failed (after it,
// nothing more was sent), or 0.
int PlainWriteError();

// The page as the plain monitor writes it: 25 lines of glyphs, trailing
// blanks removed, each ending in '\n'. Returns the bytes written into out,
// which must hold kPlainPageBytes.
inline constexpr std::size_t kPlainPageBytes = 25 * (80 * 3 + 1);
std::size_t PlainPageText(const MachineState& machine, char* out);
