// A host path as the DOS side builds it: up to the host's 4095 bytes and a
// NUL, held in place, with its length; and a component added behind a
// "/". Both the resolution of a DOS path and the DOS form of a host name
// build their paths with it.
#pragma once

#include <cstddef>
#include <cstring>

inline constexpr std::size_t kHostPathCapacity = 4096;  // bytes of a host path, NUL included

// A new path is the root; the bytes past its NUL are left unset (a path
// made at run time clears none of its 4 KiB).
struct HostPath {
    char text[kHostPathCapacity];  // NUL-terminated; the root until set
    std::size_t length = 1;        // bytes before the NUL
    HostPath() {
        text[0] = '/';
        text[1] = '\0';
    }
};

// Adds name (count bytes) behind a "/" (none after a path that ends in one,
// as the root does); false, the path unchanged, when it would not fit.
inline bool AppendComponent(HostPath& path, const char* name, std::size_t count) {
    const bool at_slash = path.length > 0 && path.text[path.length - 1] == '/';
    if (path.length + (at_slash ? 0 : 1) + count + 1 > kHostPathCapacity) return false;
    if (!at_slash) path.text[path.length++] = '/';
    std::memcpy(path.text + path.length, name, count);
    path.length += count;
    path.text[path.length] = '\0';
    return true;
}
