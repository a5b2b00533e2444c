// The program file's bytes as a save goes over them, the same on every host:
// the one marker found in chunks, the copy written with the changed bytes
// put in on the way, and a file left by a save cut short told from any
// other. Each host hands over its files as a source and a sink.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/SettingsStore.h"

// A file read from the start: up to count bytes from where the last read
// ended (the count, 0 at the end, -1 on a failure), and a way back to its
// first byte.
struct ImageSource {
    void* file = nullptr;  // the host's handle of it
    long long (*read)(void* file, std::uint8_t* into, std::size_t count) = nullptr;
    bool (*rewind)(void* file) = nullptr;
};

// A file written in order: all count bytes, or why not.
struct ImageSink {
    void* file = nullptr;
    SaveStatus (*write)(void* file, const std::uint8_t* from, std::size_t count) = nullptr;
};

// The longest marker looked for.
inline constexpr std::size_t kMostMarkerBytes = 64;

// Where the marker (marker_count bytes, 1 to kMostMarkerBytes) begins: found
// once, Saved with marker_at; never, MarkerMissing; twice, MarkerNotUnique;
// WriteFailed when the file cannot be read.
SaveStatus FindMarker(const ImageSource& source, const std::uint8_t* marker, std::size_t marker_count,
                      std::uint64_t& marker_at);

// The whole source into the sink, the count bytes at change_at replaced by
// new_bytes. A source that is not file_size bytes long by then is not
// trusted (WriteFailed).
SaveStatus CopyWithChange(const ImageSource& from, const ImageSink& to, std::uint64_t file_size,
                          std::uint64_t change_at, const std::uint8_t* new_bytes, std::size_t count);

// Could left have been written by CopyWithChange from program, and been cut
// short anywhere? True when it is no longer than program and every byte of
// it is program's byte at the same place, except the count at change_at.
bool IsCopyOfProgram(const ImageSource& left, const ImageSource& program, std::uint64_t change_at,
                     std::size_t count);

// A host name or path (UTF-8) as the screen shows it, in code page 437: a
// character it has no glyph for as '?'; cut at 255 characters.
ShortText<> ScreenTextOf(const char* host_text);
