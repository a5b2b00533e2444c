// Text between the program's UTF-8 host paths and the UTF-16 that the
// Windows calls take, in fixed buffers.
#pragma once

#include <cstddef>

inline constexpr std::size_t kWidePathUnits = 32768;  // the longest path Windows takes, NUL included

// The UTF-16 form of NUL-terminated UTF-8 text into out (capacity units,
// NUL included); false when the text is not valid UTF-8 or does not fit.
bool WideFromUtf8(const char* utf8, wchar_t* out, std::size_t capacity);

// The UTF-8 form of NUL-terminated UTF-16 text into out (capacity bytes, NUL
// included); false when it does not fit.
bool Utf8FromWide(const wchar_t* wide, char* out, std::size_t capacity);

// The full path of a path as the process resolves it (against the current
// directory, or a drive's own for "D:x"), in UTF-8 into out (capacity
// bytes, NUL included); false when it has none or it does not fit.
bool FullPathUtf8(const wchar_t* path, char* out, std::size_t capacity);
