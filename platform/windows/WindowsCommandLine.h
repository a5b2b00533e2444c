// The process's command line split into words as Windows programs split it
// (the rules of CommandLineToArgvW and the C run time), without the shell
// library that CommandLineToArgvW would load. Pure: no Windows calls.
#pragma once

#include <cstddef>

// Splits line into at most max_words words, each NUL-terminated in pool
// (pool_units units); words[i] points at each. The first word, the
// program's name, ends at the next blank, or at the closing quote when it
// begins with one, and takes no other rule. Every other word ends at a
// blank or tab outside quotes; a quote begins or ends a quoted part (two in
// a row inside one give a quote); 2n backslashes before a quote give n and
// the quote is a quote, 2n + 1 give n and a quote as a character;
// backslashes before anything else are themselves. Returns the word count;
// words that do not fit the pool, and words past max_words, are left out,
// and all_taken is then false.
int SplitCommandLine(const wchar_t* line, wchar_t* pool, std::size_t pool_units, wchar_t** words,
                     int max_words, bool& all_taken);
