// Bytes from redirected standard input as PC key presses, through the key
// decoder; a pipe is looked at before it is read, so a lone Esc can time out.
#include "platform/windows/ByteKeyboard.h"

#include <windows.h>

#include <cstdlib>

#include "platform/dos/Console.h"
#include "platform/terminal/KeyDecoder.h"
#include "platform/windows/ConsoleBreak.h"

namespace {

struct ByteKeyboardState {
    HANDLE input = INVALID_HANDLE_VALUE;  // standard input
    bool is_pipe = false;                 // a pipe: asked how much waits before a read
    bool ended = false;                   // its end was read
    KeyDecoder decoder;                   // bytes to keys
    KeyQueue queue;                       // keys decoded, not yet read
    ULONGLONG last_byte_ms = 0;           // when the last bytes came
};

ByteKeyboardState bytes_in;  // written only here

std::uint32_t ElapsedMs() {
    const ULONGLONG now = GetTickCount64();
    const ULONGLONG elapsed = now - bytes_in.last_byte_ms;
    return elapsed > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(elapsed);
}

// Bytes waiting in a pipe; a pipe whose writer has gone counts as its end.
bool PipeHasBytes(bool& at_end) {
    DWORD available = 0;
    if (PeekNamedPipe(bytes_in.input, nullptr, 0, nullptr, &available, nullptr) == 0) {
        at_end = true;
        return false;
    }
    return available > 0;
}

void ReadMore() {
    std::uint8_t chunk[256];
    DWORD got = 0;
    const BOOL read = ReadFile(bytes_in.input, chunk, sizeof chunk, &got, nullptr);
    if (read == 0 || got == 0) {
        bytes_in.ended = true;
        FinishKeyInput(bytes_in.decoder, bytes_in.queue);
        return;
    }
    DecodeKeys(bytes_in.decoder, ElapsedMs(), chunk, got, bytes_in.queue);
    bytes_in.last_byte_ms = GetTickCount64();
}

KeyResult ReadKeyFromBytes(KeyPress& key) {
    for (;;) {
        if (PopKey(bytes_in.queue, key)) return KeyResult::Key;
        if (BreakPending()) return KeyResult::Break;
        if (bytes_in.ended) return KeyResult::End;
        const int wait_ms = KeyDecoderWaitMs(bytes_in.decoder, ElapsedMs());
        if (bytes_in.is_pipe && wait_ms >= 0) {
            // An Esc waits to be told from a sequence: look before reading.
            bool at_end = false;
            if (!PipeHasBytes(at_end)) {
                if (at_end) {
                    bytes_in.ended = true;
                    FinishKeyInput(bytes_in.decoder, bytes_in.queue);
                } else if (wait_ms == 0) {
                    DecodeKeys(bytes_in.decoder, ElapsedMs(), nullptr, 0, bytes_in.queue);
                } else {
                    Sleep(wait_ms < 5 ? static_cast<DWORD>(wait_ms) : 5);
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
    if (bytes_in.is_pipe) {
        bool at_end = false;
        if (!PipeHasBytes(at_end)) return false;
    }
    ReadMore();
    return bytes_in.queue.count > 0;
}

}  // namespace

Keyboard WindowsByteKeyboard() {
    bytes_in = ByteKeyboardState{};
    bytes_in.input = GetStdHandle(STD_INPUT_HANDLE);
    bytes_in.is_pipe = GetFileType(bytes_in.input) == FILE_TYPE_PIPE;
    ResetKeyDecoder(bytes_in.decoder, EscTimeoutFromText(std::getenv("ESCDELAY")));
    bytes_in.last_byte_ms = GetTickCount64();
    return Keyboard{ReadKeyFromBytes, ByteKeyWaiting, SleepUnlessBreak};
}
