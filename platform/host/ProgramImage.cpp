// The program file's bytes, read in fixed chunks into space set aside once.
#include "platform/host/ProgramImage.h"

#include <cstring>

#include "platform/dos/CodePage.h"

namespace {

inline constexpr std::size_t kChunkBytes = 65536;  // read and written at a time

struct ProgramImageState {
    // A chunk with room in front for the part of a marker the last one ended with.
    std::uint8_t chunk[kMostMarkerBytes + kChunkBytes] = {};
    std::uint8_t other[kChunkBytes] = {};  // the program's chunk beside a left copy's
};
constinit ProgramImageState image;  // written only here

// Exactly count bytes, fewer only at the end of the file; -1 on a failure.
long long ReadFull(const ImageSource& source, std::uint8_t* into, std::size_t count) {
    std::size_t held = 0;
    while (held < count) {
        const long long got = source.read(source.file, into + held, count - held);
        if (got < 0) return -1;
        if (got == 0) break;
        held += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(held);
}

}  // namespace

SaveStatus FindMarker(const ImageSource& source, const std::uint8_t* marker, std::size_t marker_count,
                      std::uint64_t& marker_at) {
    if (marker_count == 0 || marker_count > kMostMarkerBytes) return SaveStatus::MarkerMissing;
    if (!source.rewind(source.file)) return SaveStatus::WriteFailed;
    std::size_t kept = 0;        // bytes from the last chunk kept in front: a marker may straddle
    std::uint64_t kept_at = 0;   // the file position of chunk[0]
    int found = 0;
    for (;;) {
        const long long got = source.read(source.file, image.chunk + kept, kChunkBytes);
        if (got < 0) return SaveStatus::WriteFailed;
        if (got == 0) break;
        const std::size_t held = kept + static_cast<std::size_t>(got);
        for (std::size_t at = 0; at + marker_count <= held; ++at) {
            if (image.chunk[at] == marker[0] && std::memcmp(image.chunk + at, marker, marker_count) == 0) {
                if (++found > 1) return SaveStatus::MarkerNotUnique;
                marker_at = kept_at + at;
            }
        }
        // Fewer than marker_count bytes are kept, so no marker is counted twice.
        const std::size_t keep = held < marker_count - 1 ? held : marker_count - 1;
        std::memmove(image.chunk, image.chunk + held - keep, keep);
        kept_at += held - keep;
        kept = keep;
    }
    return found == 1 ? SaveStatus::Saved : SaveStatus::MarkerMissing;
}

SaveStatus CopyWithChange(const ImageSource& from, const ImageSink& to, std::uint64_t file_size,
                          std::uint64_t change_at, const std::uint8_t* new_bytes, std::size_t count) {
    if (!from.rewind(from.file)) return SaveStatus::WriteFailed;
    std::uint64_t position = 0;
    for (;;) {
        const long long got = from.read(from.file, image.chunk, kChunkBytes);
        if (got < 0) return SaveStatus::WriteFailed;
        if (got == 0) break;
        const std::uint64_t chunk_end = position + static_cast<std::uint64_t>(got);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t at = change_at + i;
            if (at >= position && at < chunk_end) image.chunk[at - position] = new_bytes[i];
        }
        const SaveStatus put = to.write(to.file, image.chunk, static_cast<std::size_t>(got));
        if (put != SaveStatus::Saved) return put;
        position = chunk_end;
    }
    // A file that changed length while it was copied is not trusted.
    return position == file_size ? SaveStatus::Saved : SaveStatus::WriteFailed;
}

bool IsCopyOfProgram(const ImageSource& left, const ImageSource& program, std::uint64_t change_at,
                     std::size_t count) {
    if (!left.rewind(left.file) || !program.rewind(program.file)) return false;
    std::uint64_t position = 0;
    for (;;) {
        const long long got = ReadFull(left, image.chunk, kChunkBytes);
        if (got < 0) return false;
        if (got == 0) return true;
        const long long theirs = ReadFull(program, image.other, static_cast<std::size_t>(got));
        if (theirs != got) return false;  // longer than the program, or unreadable
        for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
            const std::uint64_t at = position + i;
            const bool changed_byte = at >= change_at && at < change_at + count;
            if (!changed_byte && image.chunk[i] != image.other[i]) return false;
        }
        position += static_cast<std::uint64_t>(got);
    }
}

ShortText<> ScreenTextOf(const char* host_text) {
    ShortText<> text;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(host_text);
    std::size_t left = std::strlen(host_text);
    while (left > 0 && text.length < 255) {
        std::size_t used = 1;
        const int glyph = Cp437FromUnicode(DecodeUtf8(bytes, left, used));
        AppendChar(text, glyph >= 0x20 ? static_cast<std::uint8_t>(glyph) : '?');
        bytes += used;
        left -= used;
    }
    return text;
}
