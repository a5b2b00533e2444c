// UTF-8 and UTF-16 through the Windows conversions.
#include "platform/windows/WideText.h"

#include <windows.h>

bool WideFromUtf8(const char* utf8, wchar_t* out, std::size_t capacity) {
    // With capacity 0 the call would only return the size needed, which would pass for success
    // with nothing written.
    if (capacity == 0) return false;
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out,
                                          static_cast<int>(capacity));
    if (units <= 0) {
        // A conversion that runs out of room can leave text without a NUL.
        out[0] = L'\0';
        return false;
    }
    return true;
}

bool Utf8FromWide(const wchar_t* wide, char* out, std::size_t capacity) {
    if (capacity == 0) return false;
    // Length -1 converts the NUL too; with flags 0 an unpaired surrogate is replaced, not refused.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, static_cast<int>(capacity),
                                          nullptr, nullptr);
    if (bytes <= 0) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool FullPathUtf8(const wchar_t* path, char* out, std::size_t capacity) {
    static wchar_t full[kWidePathUnits];
    // One unit short of the longest path: Wine answers a path relative to
    // another drive's current directory wrongly into a buffer of 65536
    // bytes or more.
    const DWORD length = GetFullPathNameW(path, kWidePathUnits - 1, full, nullptr);
    return length > 0 && length < kWidePathUnits - 1 && Utf8FromWide(full, out, capacity);
}
