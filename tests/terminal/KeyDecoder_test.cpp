// The key decoder: bytes and the time between them in, PC key presses out.
#include "platform/keys/KeyDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A key as the tests write it: a character, or an extended key's scan code.
struct Key {
    int char_code;
    int scan_code;
    bool operator==(const Key&) const = default;
};

constexpr Key Char(int code) { return Key{code, 0}; }
constexpr Key Ext(int scan) { return Key{0, scan}; }

std::ostream& operator<<(std::ostream& out, const Key& key) {
    return out << "{" << key.char_code << "," << key.scan_code << "}";
}

std::vector<Key> Drain(KeyQueue& queue) {
    std::vector<Key> keys;
    KeyPress key;
    while (PopKey(queue, key)) keys.push_back(Key{key.char_code, key.scan_code});
    return keys;
}

void Feed(KeyDecoder& decoder, KeyQueue& queue, std::uint32_t elapsed_ms, const std::string& bytes) {
    DecodeKeys(decoder, elapsed_ms, reinterpret_cast<const std::uint8_t*>(bytes.data()),
               bytes.size(), queue);
}

struct SequenceCase {
    const char* bytes;
    std::vector<Key> keys;
};

const SequenceCase kSequences[] = {
    // Arrows: CSI, SS3, with a modifier parameter.
    {"\x1b[A", {Ext(72)}}, {"\x1b[B", {Ext(80)}}, {"\x1b[C", {Ext(77)}}, {"\x1b[D", {Ext(75)}},
    {"\x1bOA", {Ext(72)}}, {"\x1bOB", {Ext(80)}}, {"\x1bOC", {Ext(77)}}, {"\x1bOD", {Ext(75)}},
    {"\x1b[1;5A", {Ext(72)}}, {"\x1b[1;2D", {Ext(75)}},
    // Home and End in all their forms.
    {"\x1b[H", {Ext(71)}}, {"\x1b[F", {Ext(79)}}, {"\x1bOH", {Ext(71)}}, {"\x1bOF", {Ext(79)}},
    {"\x1b[1~", {Ext(71)}}, {"\x1b[4~", {Ext(79)}}, {"\x1b[7~", {Ext(71)}}, {"\x1b[8~", {Ext(79)}},
    // Ins, Del, PgUp, PgDn, also with a modifier.
    {"\x1b[2~", {Ext(82)}}, {"\x1b[3~", {Ext(83)}}, {"\x1b[5~", {Ext(73)}}, {"\x1b[6~", {Ext(81)}},
    {"\x1b[6;5~", {Ext(81)}},
    // F1 to F4: SS3, the old CSI form, the Linux console, with a modifier.
    {"\x1bOP", {Ext(59)}}, {"\x1bOQ", {Ext(60)}}, {"\x1bOR", {Ext(61)}}, {"\x1bOS", {Ext(62)}},
    {"\x1b[11~", {Ext(59)}}, {"\x1b[12~", {Ext(60)}}, {"\x1b[13~", {Ext(61)}}, {"\x1b[14~", {Ext(62)}},
    {"\x1b[[A", {Ext(59)}}, {"\x1b[[D", {Ext(62)}}, {"\x1b[[E", {Ext(63)}},
    {"\x1b[1;2P", {Ext(59)}},
    // F5 to F10.
    {"\x1b[15~", {Ext(63)}}, {"\x1b[17~", {Ext(64)}}, {"\x1b[18~", {Ext(65)}},
    {"\x1b[19~", {Ext(66)}}, {"\x1b[20~", {Ext(67)}}, {"\x1b[21~", {Ext(68)}},
    // Plain bytes.
    {"\r", {Char(13)}}, {"\n", {Char(13)}}, {"\x7f", {Char(8)}}, {"\x08", {Char(8)}},
    {"\t", {Char(9)}}, {"\x01", {Char(1)}}, {"\x03", {Char(3)}}, {"\x1a", {Char(26)}},
    {"a Z", {Char('a'), Char(' '), Char('Z')}},
    // Esc and an ordinary key that arrive together are both keys.
    {"\x1bq", {Char(27), Char('q')}}, {"\x1b\r", {Char(27), Char(13)}},
    // UTF-8 becomes code page 437; what it lacks is dropped.
    {"\xC3\xA9", {Char(130)}}, {"\xE2\x94\x80", {Char(196)}}, {"\xC3\x9F", {Char(225)}},
    {"\xE2\x82\xAC!", {Char('!')}}, {"\xC3" "a", {Char('a')}},
    // Unknown sequences are dropped whole: nothing of them leaks as keys.
    {"\x1b[99~x", {Char('x')}}, {"\x1b[<0;10;5Mx", {Char('x')}}, {"\x1b[5;1Rx", {Char('x')}},
    {"\x1b[Ix", {Char('x')}}, {"\x1bOkx", {Char('x')}}, {"\x1b[[Zx", {Char('x')}},
    {"\x1b[1;2;3;4;5;6;7;8;9;10;11Ax", {Char('x')}},
    // A sequence cut by a new one: the new one counts.
    {"\x1b[1\x1b[B", {Ext(80)}},
    // Keys in a row.
    {"\x1b[A\x1b[B\x1bOP\r", {Ext(72), Ext(80), Ext(59), Char(13)}},
};

TEST(KeyDecoder, SequencesAndBytesBecomeKeys) {
    for (const SequenceCase& c : kSequences) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        KeyDecoder decoder;
        KeyQueue queue;
        Feed(decoder, queue, 0, c.bytes);
        EXPECT_EQ(Drain(queue), c.keys);
        EXPECT_EQ(decoder.stage, DecoderStage::Ground);
    }
}

TEST(KeyDecoder, SequencesArrivingInPiecesGiveTheSameKeys) {
    for (const SequenceCase& c : kSequences) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        KeyDecoder decoder;
        KeyQueue queue;
        for (const char* p = c.bytes; *p != '\0'; ++p) Feed(decoder, queue, 20, std::string(1, *p));
        EXPECT_EQ(Drain(queue), c.keys);
    }
}

TEST(KeyDecoder, LoneEscIsToldFromASequenceByTheTimeout) {
    struct Case {
        const char* name;
        std::uint32_t timeout_ms;
        std::uint32_t elapsed_ms;  // between ESC and what follows
        std::vector<Key> keys;     // for ESC, then "[A" after elapsed_ms
    };
    const Case cases[] = {
        {"just inside the timeout: an arrow", 50, 49, {Ext(72)}},
        {"at the timeout: Esc, then two keys", 50, 50, {Char(27), Char('['), Char('A')}},
        {"a longer ESCDELAY, inside it", 200, 150, {Ext(72)}},
        {"a longer ESCDELAY, past it", 200, 200, {Char(27), Char('['), Char('A')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder;
        ResetKeyDecoder(decoder, c.timeout_ms);
        KeyQueue queue;
        Feed(decoder, queue, 0, "\x1b");
        EXPECT_EQ(KeyDecoderWaitMs(decoder, c.elapsed_ms),
                  static_cast<int>(c.elapsed_ms >= c.timeout_ms ? 0 : c.timeout_ms - c.elapsed_ms));
        Feed(decoder, queue, c.elapsed_ms, "[A");
        EXPECT_EQ(Drain(queue), c.keys);
    }
}

TEST(KeyDecoder, TimeWithoutBytesEndsALoneEscOrDropsAnUnfinishedSequence) {
    struct Case {
        const char* bytes;
        std::uint32_t elapsed_ms;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"\x1b", 49, {}},
        {"\x1b", 50, {Char(27)}},
        {"\x1b[", 50, {}},
        {"\x1b[1;5", 50, {}},
        {"\xE2\x94", 50, {}},
        {"x", 1000, {Char('x')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        KeyDecoder decoder;
        KeyQueue queue;
        Feed(decoder, queue, 0, c.bytes);
        DecodeKeys(decoder, c.elapsed_ms, nullptr, 0, queue);
        EXPECT_EQ(Drain(queue), c.keys);
    }
    KeyDecoder idle;
    EXPECT_EQ(KeyDecoderWaitMs(idle, 5000), -1);  // nothing waiting: wait for ever
}

TEST(KeyDecoder, EndOfAScriptFlushesAWaitingEsc) {
    struct Case {
        const char* bytes;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"q\x1b", {Char('q'), Char(27)}},
        {"\x1b\x1b", {Char(27), Char(27)}},
        {"\x1b[", {}},
        {"\xC3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        KeyDecoder decoder;
        KeyQueue queue;
        Feed(decoder, queue, 0, c.bytes);
        FinishKeyInput(decoder, queue);
        EXPECT_EQ(Drain(queue), c.keys);
        EXPECT_EQ(decoder.stage, DecoderStage::Ground);
    }
}

TEST(KeyDecoder, EscDelayText) {
    struct Case {
        const char* text;
        std::uint32_t timeout_ms;
    };
    const Case cases[] = {
        {nullptr, 50}, {"", 50}, {"25", 25}, {"1000", 1000}, {"0", 0},
        {"abc", 50}, {"12ms", 50}, {"-5", 50}, {"99999999999", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "unset" : c.text);
        EXPECT_EQ(EscTimeoutFromText(c.text), c.timeout_ms);
    }
}

TEST(KeyDecoder, AFullQueueDropsTheNewestKeys) {
    KeyDecoder decoder;
    KeyQueue queue;
    Feed(decoder, queue, 0, std::string(kKeyQueueKeys, 'a') + "bc");
    const std::vector<Key> keys = Drain(queue);
    ASSERT_EQ(keys.size(), kKeyQueueKeys);
    EXPECT_EQ(keys.back(), Char('a'));
    Feed(decoder, queue, 0, "z");  // room again
    EXPECT_EQ(Drain(queue), std::vector<Key>{Char('z')});
}

}  // namespace
