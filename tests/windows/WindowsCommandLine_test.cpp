// The command line split into words by the Windows programs' rules.
#include "platform/windows/WindowsCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a command line is cut into words, and what happens when the room for them runs out.
// The helper gives SplitCommandLine a character pool and an array for the words, then returns them
// as strings of their own. One test runs a table of lines with ample room; the other shrinks the
// pool or the word limit and also reads the flag that tells whether everything was taken. A caller
// must keep max_words at 16 or less, the size of the array.
std::vector<std::wstring> Split(const wchar_t* line, std::size_t pool_units = 256, int max_words = 16,
                                bool* all_taken = nullptr) {
    std::vector<wchar_t> pool(pool_units);
    wchar_t* words[16];
    bool taken = false;
    const int count = SplitCommandLine(line, pool.data(), pool.size(), words, max_words, taken);
    if (all_taken != nullptr) *all_taken = taken;
    return std::vector<std::wstring>(words, words + count);
}

struct LineCase {
    const wchar_t* line;
    std::vector<std::wstring> words;
    const char* why;
};

TEST(WindowsCommandLine, WordsAsWindowsProgramsSplitThem) {
    // Each backslash and quote is escaped once more for C++. The 2n row really ends in two
    // backslashes and a quote, so n is 1 and one backslash stays; the 2n + 1 row has a single
    // backslash, so n is 0 and just the quote stays.
    const LineCase cases[] = {
        {L"struvu.exe customer", {L"struvu.exe", L"customer"}, "two words"},
        {L"struvu.exe   /I\t-c ", {L"struvu.exe", L"/I", L"-c"}, "blanks and tabs between, none kept"},
        {L"\"C:\\Program Files\\struvu.exe\" x", {L"C:\\Program Files\\struvu.exe", L"x"}, "a quoted program name"},
        {L"s \"C:\\My Data\\Customers 2024.dbf\"", {L"s", L"C:\\My Data\\Customers 2024.dbf"}, "a quoted path"},
        {L"s C:\\data\\x.dbf", {L"s", L"C:\\data\\x.dbf"}, "backslashes before no quote are themselves"},
        {L"s \"C:\\data\\\\\"", {L"s", L"C:\\data\\"}, "2n backslashes before a quote: n, and the quote ends"},
        {L"s a\\\"b", {L"s", L"a\"b"}, "2n + 1 backslashes: n and a quote as a character"},
        {L"s \"a \"\" b\"", {L"s", L"a \" b"}, "two quotes inside quotes: one quote"},
        {L"s ab\"c d\"e", {L"s", L"abc de"}, "quotes inside a word"},
        {L"s \"\"", {L"s", L""}, "an empty quoted word is a word"},
        {L"s G\u00f6\u00df\u00e9", {L"s", L"G\u00f6\u00df\u00e9"}, "characters beyond ASCII as they are"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Split(c.line), c.words);
    }
}

// A word too long for the pool, or words past the room for them, are left
// out whole, never cut, and the split says so.
TEST(WindowsCommandLine, WordsThatDoNotFitAreLeftOutNotCut) {
    bool all_taken = false;
    EXPECT_EQ(Split(L"s abcdefgh xy", 256, 16, &all_taken), (std::vector<std::wstring>{L"s", L"abcdefgh", L"xy"}));
    EXPECT_TRUE(all_taken);
    // With its terminator "abcdefgh" needs 9 units and can't fit in 8, while "s" and "xy" take 2 +
    // 3 = 5, so a word left out doesn't end the split.
    EXPECT_EQ(Split(L"s abcdefgh xy", 8, 16, &all_taken), (std::vector<std::wstring>{L"s", L"xy"}));
    EXPECT_FALSE(all_taken);
    // The program name counts toward the limit: "s", "a" and "b" fill the three places and "c" is
    // left out.
    EXPECT_EQ(Split(L"s a b c", 256, 3, &all_taken), (std::vector<std::wstring>{L"s", L"a", L"b"}));
    EXPECT_FALSE(all_taken);
}

}  // namespace
