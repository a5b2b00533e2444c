// Fuzz target: the key decoder. The input is a stream of terminal bytes in
// chunks, each with the time since the last byte before it, and the Esc
// timeout in front. What must always hold: every key is a character or a
// known extended key; the decoder's waits agree with its stage; Ctrl-C and
// Enter are never swallowed; the input's end leaves nothing pending; and the
// keys do not depend on how the bytes were split into reads, only on the
// time between them (fed one byte at a time, the same stream gives the same
// keys).
//
// Input: timeout (2 bytes, little-endian, taken modulo 1001 ms), then
// chunks of elapsed time (2 bytes, modulo 2001 ms), length (1 byte, modulo
// 16) and that many bytes.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/pc/KeyCodes.h"
#include "platform/keys/KeyDecoder.h"

namespace {

struct Chunk {
    std::uint32_t elapsed_ms;
    const std::uint8_t* bytes;
    std::size_t count;
};

bool IsKnownExtendedKey(std::uint8_t scan_code) {
    if (scan_code >= kScanF1 && scan_code < kScanF1 + 10) return true;
    switch (scan_code) {
        case kScanCtrlAt: case kScanShiftTab: case kScanHome: case kScanUp: case kScanPgUp:
        case kScanLeft: case kScanRight: case kScanEnd: case kScanDown: case kScanPgDn:
        case kScanIns: case kScanDel:
            return true;
        default:
            return false;
    }
}

void CheckDecoder(const KeyDecoder& decoder, std::uint32_t elapsed_ms) {
    Require(decoder.count <= kSequenceBytes, "a sequence never outgrows its bytes");
    const int wait_ms = KeyDecoderWaitMs(decoder, elapsed_ms);
    if (decoder.stage == DecoderStage::Ground) {
        Require(wait_ms == -1, "between keys nothing waits on a timeout");
    } else if (elapsed_ms >= decoder.esc_timeout_ms) {
        Require(wait_ms == 0, "a timeout that has run out waits no longer");
    } else {
        Require(wait_ms == static_cast<int>(decoder.esc_timeout_ms - elapsed_ms),
                "an unfinished sequence waits for the rest of its timeout");
    }
}

// Takes every key waiting, checking each.
void TakeKeys(KeyQueue& queue, std::vector<KeyPress>& keys) {
    Require(queue.count <= kKeyQueueKeys, "the queue never holds more than it has room for");
    KeyPress key;
    while (PopKey(queue, key)) {
        Require(key.char_code != kKeyExtended || IsKnownExtendedKey(key.scan_code),
                "an extended key is one the PC keyboard has");
        keys.push_back(key);
    }
}

// The stream decoded with one call per chunk (at most 15 bytes, so at most
// 31 keys: the queue never fills), or one call per byte.
std::vector<KeyPress> Decode(std::uint32_t timeout_ms, const std::vector<Chunk>& chunks, bool byte_by_byte) {
    KeyDecoder decoder;
    ResetKeyDecoder(decoder, timeout_ms);
    KeyQueue queue;
    std::vector<KeyPress> keys;
    for (const Chunk& chunk : chunks) {
        if (!byte_by_byte || chunk.count == 0) {
            DecodeKeys(decoder, chunk.elapsed_ms, chunk.bytes, chunk.count, queue);
            CheckDecoder(decoder, 0);
            CheckDecoder(decoder, chunk.elapsed_ms);
            TakeKeys(queue, keys);
            continue;
        }
        for (std::size_t i = 0; i < chunk.count; ++i) {
            DecodeKeys(decoder, i == 0 ? chunk.elapsed_ms : 0, chunk.bytes + i, 1, queue);
            TakeKeys(queue, keys);
        }
    }
    FinishKeyInput(decoder, queue);
    TakeKeys(queue, keys);
    Require(decoder.stage == DecoderStage::Ground && decoder.count == 0, "the input's end leaves nothing pending");
    Require(KeyDecoderWaitMs(decoder, 0) == -1, "after the end nothing waits");
    return keys;
}

std::size_t CountOf(const std::vector<KeyPress>& keys, std::uint8_t char_code) {
    std::size_t count = 0;
    for (const KeyPress& key : keys) count += key.char_code == char_code ? 1 : 0;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint32_t timeout_ms = (data[0] | (data[1] << 8)) % 1001u;
    std::vector<Chunk> chunks;
    std::size_t ctrl_c_bytes = 0;
    std::size_t enter_bytes = 0;
    for (std::size_t at = 2; at + 3 <= size;) {
        Chunk chunk;
        chunk.elapsed_ms = (data[at] | (data[at + 1] << 8)) % 2001u;
        chunk.count = std::min<std::size_t>(data[at + 2] % 16u, size - at - 3);
        chunk.bytes = data + at + 3;
        for (std::size_t i = 0; i < chunk.count; ++i) {
            ctrl_c_bytes += chunk.bytes[i] == kKeyCtrlC ? 1 : 0;
            enter_bytes += chunk.bytes[i] == '\r' ? 1 : 0;
        }
        chunks.push_back(chunk);
        at += 3 + chunk.count;
    }

    const std::vector<KeyPress> keys = Decode(timeout_ms, chunks, false);
    Require(CountOf(keys, kKeyCtrlC) >= ctrl_c_bytes, "no Ctrl-C byte is swallowed");
    Require(CountOf(keys, kKeyEnter) >= enter_bytes, "no Enter is swallowed");

    // With no timeout at all every pause ends a sequence, even one of no
    // time; otherwise only the time between bytes counts, not the reads.
    if (timeout_ms > 0) {
        const std::vector<KeyPress> one_by_one = Decode(timeout_ms, chunks, true);
        Require(one_by_one.size() == keys.size(), "as many keys however the bytes were read");
        for (std::size_t i = 0; i < keys.size(); ++i) {
            Require(one_by_one[i].char_code == keys[i].char_code && one_by_one[i].scan_code == keys[i].scan_code,
                    "the same keys however the bytes were read");
        }
    }
    return 0;
}
