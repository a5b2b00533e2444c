// The Windows host's text output: which code page a pipe or a file that
// standard output or standard error leads to is written in.
#pragma once

#include <cstddef>

// The output code page of the process's console (437, 850, 65001 for
// UTF-8 ...), or 0 when it has none. Text for a pipe or a file is written
// in it, as UTF-8 where it is 0 or 65001.
unsigned OutputCodePage();

// Data in UTF-8 (--json's lines) to a standard stream: to a pipe or a file
// byte for byte, whatever the console's code page; to the console itself
// through the wide console calls. 0, or the Windows error.
int WriteData(int fd, const char* bytes, std::size_t count);
