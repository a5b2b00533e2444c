// The key decoder: terminal bytes to PC key presses.
#include "platform/keys/KeyDecoder.h"

#include "platform/dos/CodePage.h"
#include "platform/pc/KeyCodes.h"

namespace {

constexpr std::uint8_t kEsc = 0x1B;

void PushChar(KeyQueue& queue, std::uint8_t char_code) {
    PushKey(queue, KeyPress{char_code, 0});
}

void PushExtended(KeyQueue& queue, std::uint8_t scan_code) {
    PushKey(queue, KeyPress{0, scan_code});
}

// The scan code of a final letter shared by the CSI and SS3 forms; 0 for none.
std::uint8_t LetterKey(std::uint8_t final_byte) {
    switch (final_byte) {
        case 'A': return kScanUp;
        case 'B': return kScanDown;
        case 'C': return kScanRight;
        case 'D': return kScanLeft;
        case 'H': return kScanHome;
        case 'F': return kScanEnd;
        case 'P': return kScanF1;
        case 'Q': return kScanF1 + 1;
        case 'R': return kScanF1 + 2;
        case 'S': return kScanF1 + 3;
        default: return 0;
    }
}

// The scan code of ESC [ n ~; 0 for none.
std::uint8_t TildeKey(unsigned number) {
    switch (number) {
        case 1: case 7: return kScanHome;
        case 2: return kScanIns;
        case 3: return kScanDel;
        case 4: case 8: return kScanEnd;
        case 5: return kScanPgUp;
        case 6: return kScanPgDn;
        case 11: case 12: case 13: case 14: case 15:
            return static_cast<std::uint8_t>(kScanF1 + (number - 11));  // F1 to F5
        case 17: case 18: case 19: case 20: case 21:
            return static_cast<std::uint8_t>(kScanF1 + 5 + (number - 17));  // F6 to F10
        default: return 0;
    }
}

// The parameters of a sequence: held from index 2 (after ESC and the
// introducer) to the final byte. first is the first number, or 1 when it
// is left out; is_private marks a leading '<', '=', '>' or '?'.
struct Parameters {
    unsigned first = 1;
    bool is_private = false;
    bool has_intermediate = false;
};

Parameters ReadParameters(const KeyDecoder& decoder) {
    Parameters params;
    std::size_t i = 2;
    const std::size_t end = decoder.count;  // the final byte is not held
    if (i < end && decoder.bytes[i] >= 0x3C && decoder.bytes[i] <= 0x3F) params.is_private = true;
    unsigned number = 0;
    bool any_digit = false;
    for (; i < end && decoder.bytes[i] >= '0' && decoder.bytes[i] <= '9'; ++i) {
        if (number < 1000) number = number * 10 + (decoder.bytes[i] - '0');
        any_digit = true;
    }
    if (any_digit) params.first = number;
    for (std::size_t j = 2; j < end; ++j) {
        if (decoder.bytes[j] >= 0x20 && decoder.bytes[j] <= 0x2F) params.has_intermediate = true;
    }
    return params;
}

// The key a finished sequence stands for, or 0 (dropped).
std::uint8_t SequenceKey(const KeyDecoder& decoder, std::uint8_t final_byte) {
    if (decoder.too_long) return 0;
    const Parameters params = ReadParameters(decoder);
    if (params.is_private || params.has_intermediate) return 0;
    if (decoder.stage == DecoderStage::Csi) {
        if (final_byte == '~') return TildeKey(params.first);
        if (final_byte == 'Z' && params.first == 1) return kScanShiftTab;
        // A modifier (ESC [ 1 ; 5 A) still gives the plain key. F1 to F4 in
        // this form must start with 1: ESC [ 5 ; 1 R is a cursor report.
        if (params.first != 1) return 0;
        return LetterKey(final_byte);
    }
    return LetterKey(final_byte);  // SS3: ESC O A, ESC O 5 P
}

void Forget(KeyDecoder& decoder) {
    decoder.stage = DecoderStage::Ground;
    decoder.count = 0;
    decoder.utf8_length = 0;
    decoder.too_long = false;
}

void Hold(KeyDecoder& decoder, std::uint8_t byte) {
    if (decoder.count < kSequenceBytes) {
        decoder.bytes[decoder.count++] = byte;
    } else {
        decoder.too_long = true;
    }
}

// A byte between keys.
void GroundByte(KeyDecoder& decoder, std::uint8_t byte, KeyQueue& queue) {
    if (byte == kEsc) {
        decoder.stage = DecoderStage::Escape;
        decoder.count = 0;
        Hold(decoder, byte);
        return;
    }
    if (byte >= 0x80) {
        std::uint8_t length = 0;
        if (byte >= 0xC2 && byte <= 0xDF) length = 2;
        else if (byte >= 0xE0 && byte <= 0xEF) length = 3;
        else if (byte >= 0xF0 && byte <= 0xF4) length = 4;
        if (length == 0) return;  // not a lead byte: nothing to show for it
        decoder.stage = DecoderStage::Utf8;
        decoder.count = 0;
        decoder.utf8_length = length;
        Hold(decoder, byte);
        return;
    }
    switch (byte) {
        case 0x00: PushExtended(queue, kScanCtrlAt); return;
        case '\r': case '\n': PushChar(queue, 13); return;
        case 0x7F: case 0x08: PushChar(queue, 8); return;
        default: PushChar(queue, byte); return;  // Tab 9, Ctrl-letters 1 to 26, the rest as they are
    }
}

void Utf8Byte(KeyDecoder& decoder, std::uint8_t byte, KeyQueue& queue) {
    if ((byte & 0xC0) != 0x80) {  // the character broke off: drop it, start again
        Forget(decoder);
        GroundByte(decoder, byte, queue);
        return;
    }
    Hold(decoder, byte);
    if (decoder.count < decoder.utf8_length) return;
    std::size_t used = 0;
    const char32_t code_point = DecodeUtf8(decoder.bytes, decoder.count, used);
    const int ch = used == decoder.count ? Cp437FromUnicode(code_point) : -1;
    Forget(decoder);
    if (ch >= 0) PushChar(queue, static_cast<std::uint8_t>(ch));
}

void SequenceByte(KeyDecoder& decoder, std::uint8_t byte, KeyQueue& queue) {
    if (byte < 0x20 || byte >= 0x7F) {
        // A control byte or ESC cannot be inside a sequence: the unfinished
        // one is dropped and the byte starts afresh. After a lone ESC both
        // are keys (Esc, then Enter; Esc, then Esc again).
        const bool lone_esc = decoder.stage == DecoderStage::Escape;
        Forget(decoder);
        if (lone_esc) PushChar(queue, 27);
        GroundByte(decoder, byte, queue);
        return;
    }
    switch (decoder.stage) {
        case DecoderStage::Escape:
            if (byte == '[') {
                decoder.stage = DecoderStage::Csi;
                Hold(decoder, byte);
            } else if (byte == 'O') {
                decoder.stage = DecoderStage::Ss3;
                Hold(decoder, byte);
            } else {
                // ESC and an ordinary key (a script's "Esc, then q"): both keys.
                Forget(decoder);
                PushChar(queue, 27);
                GroundByte(decoder, byte, queue);
            }
            return;
        case DecoderStage::Csi:
            if (byte == '[' && decoder.count == 2) {
                decoder.stage = DecoderStage::LinuxKey;
                Hold(decoder, byte);
                return;
            }
            [[fallthrough]];
        case DecoderStage::Ss3:
            if (byte >= 0x40) {  // the final byte
                const std::uint8_t scan_code = SequenceKey(decoder, byte);
                Forget(decoder);
                if (scan_code != 0) PushExtended(queue, scan_code);
            } else {
                Hold(decoder, byte);  // a parameter or an intermediate
            }
            return;
        case DecoderStage::LinuxKey: {
            Forget(decoder);
            if (byte >= 'A' && byte <= 'E') {
                PushExtended(queue, static_cast<std::uint8_t>(kScanF1 + (byte - 'A')));
            }
            return;
        }
        case DecoderStage::Ground:
        case DecoderStage::Utf8:
            return;  // not reached: handled by the caller
    }
}

// The time since the last byte has run out: a lone Esc is the Esc key, any
// other unfinished sequence or character is dropped.
void TimeOut(KeyDecoder& decoder, KeyQueue& queue) {
    if (decoder.stage == DecoderStage::Escape) PushChar(queue, 27);
    Forget(decoder);
}

}  // namespace

void PushKey(KeyQueue& queue, KeyPress key) {
    if (queue.count >= kKeyQueueKeys) return;
    queue.keys[(queue.first + queue.count) % kKeyQueueKeys] = key;
    ++queue.count;
}

bool PopKey(KeyQueue& queue, KeyPress& key) {
    if (queue.count == 0) return false;
    key = queue.keys[queue.first];
    queue.first = static_cast<std::uint8_t>((queue.first + 1) % kKeyQueueKeys);
    --queue.count;
    return true;
}

void ResetKeyDecoder(KeyDecoder& decoder, std::uint32_t esc_timeout_ms) {
    decoder = KeyDecoder{};
    decoder.esc_timeout_ms = esc_timeout_ms;
}

std::uint32_t EscTimeoutFromText(const char* escdelay) {
    if (escdelay == nullptr || escdelay[0] == '\0') return kDefaultEscTimeoutMs;
    std::uint32_t value = 0;
    for (const char* p = escdelay; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return kDefaultEscTimeoutMs;
        value = value * 10 + static_cast<std::uint32_t>(*p - '0');
        if (value > 60000) return kDefaultEscTimeoutMs;
    }
    return value;
}

void DecodeKeys(KeyDecoder& decoder, std::uint32_t elapsed_ms, const std::uint8_t* bytes,
                std::size_t count, KeyQueue& queue) {
    if (decoder.stage != DecoderStage::Ground && elapsed_ms >= decoder.esc_timeout_ms) {
        TimeOut(decoder, queue);
    }
    for (std::size_t i = 0; i < count; ++i) {
        switch (decoder.stage) {
            case DecoderStage::Ground: GroundByte(decoder, bytes[i], queue); break;
            case DecoderStage::Utf8: Utf8Byte(decoder, bytes[i], queue); break;
            default: SequenceByte(decoder, bytes[i], queue); break;
        }
    }
}

void FinishKeyInput(KeyDecoder& decoder, KeyQueue& queue) { TimeOut(decoder, queue); }

int KeyDecoderWaitMs(const KeyDecoder& decoder, std::uint32_t elapsed_ms) {
    if (decoder.stage == DecoderStage::Ground) return -1;
    if (elapsed_ms >= decoder.esc_timeout_ms) return 0;
    return static_cast<int>(decoder.esc_timeout_ms - elapsed_ms);
}
