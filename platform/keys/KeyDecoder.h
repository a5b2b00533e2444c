// The key decoder: bytes from a terminal or a script, and the time between
// them, become PC key presses. Pure: no I/O, no clock; the caller says how
// long it has been since the last byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/Monitor.h"

inline constexpr std::uint32_t kDefaultEscTimeoutMs = 50;  // a lone Esc after this long
inline constexpr std::size_t kSequenceBytes = 16;          // longest sequence kept whole
inline constexpr std::size_t kKeyQueueKeys = 32;           // keys decoded and not yet taken

// Keys decoded and waiting to be read, oldest first. A key that finds the
// queue full is dropped, as the PC's keyboard buffer drops it.
struct KeyQueue {
    KeyPress keys[kKeyQueueKeys] = {};
    std::uint8_t first = 0;  // index of the oldest key
    std::uint8_t count = 0;  // keys waiting
};

void PushKey(KeyQueue& queue, KeyPress key);
bool PopKey(KeyQueue& queue, KeyPress& key);  // false when the queue is empty

// Where the decoder stands in the byte stream.
enum class DecoderStage : std::uint8_t {
    Ground,    // between keys
    Escape,    // an ESC came; a sequence or a lone Esc follows
    Csi,       // ESC [ and its parameters so far
    LinuxKey,  // ESC [ [ (the Linux console's F1 to F5): one letter follows
    Ss3,       // ESC O and its parameters so far
    Utf8,      // inside a UTF-8 character
};

struct KeyDecoder {
    std::uint32_t esc_timeout_ms = kDefaultEscTimeoutMs;  // lone Esc against sequence
    DecoderStage stage = DecoderStage::Ground;
    std::uint8_t bytes[kSequenceBytes] = {};  // the sequence or character so far
    std::uint8_t count = 0;                   // bytes held
    std::uint8_t utf8_length = 0;             // bytes the UTF-8 character takes
    bool too_long = false;  // the sequence outgrew bytes: dropped at its final byte
};

// A fresh decoder with the given Esc timeout.
void ResetKeyDecoder(KeyDecoder& decoder, std::uint32_t esc_timeout_ms);

// The Esc timeout an ESCDELAY value asks for, in milliseconds: a decimal
// number (at most 60000); nullptr, empty or anything else gives the default.
std::uint32_t EscTimeoutFromText(const char* escdelay);

// Decodes bytes that arrived elapsed_ms after the last byte before them.
// The time is looked at first: a lone Esc waiting at least the timeout
// becomes the Esc key, and a sequence left unfinished that long is dropped.
// Then the bytes are decoded; the keys they finish go to the queue. Call
// with count 0 when time has passed without bytes (elapsed_ms still counted
// from the last byte). An unknown sequence is dropped whole; a UTF-8
// character becomes its code page 437 code, or nothing where there is none.
void DecodeKeys(KeyDecoder& decoder, std::uint32_t elapsed_ms, const std::uint8_t* bytes,
                std::size_t count, KeyQueue& queue);

// The input has ended (a script's last byte): a waiting Esc is the Esc key,
// anything unfinished is dropped.
void FinishKeyInput(KeyDecoder& decoder, KeyQueue& queue);

// How much longer, in milliseconds, to wait for the next byte before
// DecodeKeys should be called without one: -1 when nothing is waiting on a
// timeout (wait for ever), 0 when the timeout has run out.
int KeyDecoderWaitMs(const KeyDecoder& decoder, std::uint32_t elapsed_ms);
