// Bytes from redirected standard input as PC key presses, through the key
// decoder. A pipe is looked at before it is read, so that a lone Esc can
// time out and a break ends the wait for bytes that do not come; a pipe
// that cannot be looked into (Wine's for a Unix pipe) is read by a thread
// of its own while the program waits for its bytes or the break.
#include "platform/windows/ByteKeyboard.h"

#include <windows.h>

#include <cstdlib>

#include "platform/dos/Console.h"
#include "platform/keys/KeyDecoder.h"
#include "platform/windows/ConsoleBreak.h"

namespace {

inline constexpr DWORD kChunkBytes = 256;

enum class InputKind : std::uint8_t {
    File,        // read as it comes: a read never waits long
    Pipe,        // looked at before it is read
    ReadAside,   // a pipe read by the reader thread
};

// The reader thread's side: asked for a chunk, it reads one and says so.
// The program's thread touches chunk and the counts only after done is set.
struct ReaderState {
    HANDLE thread = nullptr;
    HANDLE wanted = nullptr;  // set by the program: read the next chunk
    HANDLE done = nullptr;    // set by the reader: the chunk is in
    bool asked = false;       // a chunk has been asked for and not yet taken
    std::uint8_t chunk[kChunkBytes] = {};
    DWORD got = 0;            // its bytes; 0 at the end or on a failure
};

struct ByteKeyboardState {
    HANDLE input = INVALID_HANDLE_VALUE;  // standard input
    InputKind kind = InputKind::File;
    bool ended = false;                   // its end was read
    KeyDecoder decoder;                   // bytes to keys
    KeyQueue queue;                       // keys decoded, not yet read
    ULONGLONG last_byte_ms = 0;           // when the last bytes came
};

ByteKeyboardState bytes_in;  // written only here
ReaderState reader;          // written here and, chunk and got, by the reader thread

std::uint32_t ElapsedMs() {
    const ULONGLONG now = GetTickCount64();
    const ULONGLONG elapsed = now - bytes_in.last_byte_ms;
    return elapsed > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(elapsed);
}

void TakeBytes(const std::uint8_t* chunk, DWORD got) {
    if (got == 0) {
        bytes_in.ended = true;
        FinishKeyInput(bytes_in.decoder, bytes_in.queue);
        return;
    }
    DecodeKeys(bytes_in.decoder, ElapsedMs(), chunk, got, bytes_in.queue);
    bytes_in.last_byte_ms = GetTickCount64();
}

DWORD WINAPI ReadAside(void*) {
    for (;;) {
        if (WaitForSingleObject(reader.wanted, INFINITE) != WAIT_OBJECT_0) return 0;
        DWORD got = 0;
        if (ReadFile(bytes_in.input, reader.chunk, kChunkBytes, &got, nullptr) == 0) got = 0;
        reader.got = got;
        SetEvent(reader.done);
        if (got == 0) return 0;
    }
}

// From here on the pipe is read by the reader thread; false when it cannot
// be started (the pipe is then read where the program waits).
bool StartReader() {
    reader.wanted = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    reader.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (reader.wanted != nullptr && reader.done != nullptr) {
        reader.thread = CreateThread(nullptr, 64 * 1024, ReadAside, nullptr, 0, nullptr);
    }
    bytes_in.kind = reader.thread != nullptr ? InputKind::ReadAside : InputKind::File;
    return reader.thread != nullptr;
}

// Waits at most wait_ms (INFINITE: as long as it takes) for the reader's
// chunk or the break; takes the chunk when it came.
void WaitForReader(DWORD wait_ms) {
    if (!reader.asked) {
        SetEvent(reader.wanted);
        reader.asked = true;
    }
    HANDLE waits[2] = {reader.done, BreakEvent()};
    const DWORD woke = WaitForMultipleObjects(waits[1] != nullptr ? 2 : 1, waits, FALSE, wait_ms);
    if (woke != WAIT_OBJECT_0) return;
    reader.asked = false;
    TakeBytes(reader.chunk, reader.got);
}

// Bytes waiting in a pipe; a pipe whose writer has gone counts as its end.
// A pipe that cannot be looked into goes to the reader thread.
bool PipeHasBytes(bool& at_end) {
    DWORD available = 0;
    if (PeekNamedPipe(bytes_in.input, nullptr, 0, nullptr, &available, nullptr) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED || !StartReader()) {
            at_end = error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
            return !at_end;
        }
        return false;
    }
    return available > 0;
}

void ReadMore() {
    std::uint8_t chunk[kChunkBytes];
    DWORD got = 0;
    if (ReadFile(bytes_in.input, chunk, sizeof chunk, &got, nullptr) == 0) got = 0;
    TakeBytes(chunk, got);
}

KeyResult ReadKeyFromBytes(KeyPress& key) {
    for (;;) {
        if (PopKey(bytes_in.queue, key)) return KeyResult::Key;
        if (BreakPending()) return KeyResult::Break;
        if (bytes_in.ended) return KeyResult::End;
        const int wait_ms = KeyDecoderWaitMs(bytes_in.decoder, ElapsedMs());
        if (bytes_in.kind == InputKind::ReadAside) {
            if (wait_ms == 0) {
                DecodeKeys(bytes_in.decoder, ElapsedMs(), nullptr, 0, bytes_in.queue);
            } else {
                WaitForReader(wait_ms > 0 ? static_cast<DWORD>(wait_ms) : INFINITE);
            }
            continue;
        }
        if (bytes_in.kind == InputKind::Pipe) {
            bool at_end = false;
            if (!PipeHasBytes(at_end)) {
                if (at_end) {
                    bytes_in.ended = true;
                    FinishKeyInput(bytes_in.decoder, bytes_in.queue);
                } else if (wait_ms == 0) {
                    DecodeKeys(bytes_in.decoder, ElapsedMs(), nullptr, 0, bytes_in.queue);
                } else if (bytes_in.kind == InputKind::Pipe) {
                    // Until bytes come, or the break does.
                    SleepUnlessBreak(wait_ms > 0 && wait_ms < 10 ? static_cast<std::uint16_t>(wait_ms) : 10);
                }
                continue;
            }
        }
        ReadMore();
    }
}

bool ByteKeyWaiting() {
    if (bytes_in.queue.count > 0) return true;
    if (bytes_in.ended) return false;
    if (bytes_in.kind == InputKind::Pipe) {
        bool at_end = false;
        if (!PipeHasBytes(at_end)) return false;
    }
    if (bytes_in.kind == InputKind::ReadAside) {
        WaitForReader(0);
    } else {
        ReadMore();
    }
    return bytes_in.queue.count > 0;
}

}  // namespace

Keyboard WindowsByteKeyboard() {
    bytes_in = ByteKeyboardState{};
    bytes_in.input = GetStdHandle(STD_INPUT_HANDLE);
    bytes_in.kind = GetFileType(bytes_in.input) == FILE_TYPE_PIPE ? InputKind::Pipe : InputKind::File;
    ResetKeyDecoder(bytes_in.decoder, EscTimeoutFromText(std::getenv("ESCDELAY")));
    bytes_in.last_byte_ms = GetTickCount64();
    return Keyboard{ReadKeyFromBytes, ByteKeyWaiting, SleepUnlessBreak};
}
