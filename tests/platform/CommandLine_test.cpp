// The command tail and the drives as the program asks DOS for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/Dos.h"
#include "platform/test/TestMachine.h"

namespace {

// Runs small programs on the test machine that ask for their arguments, the current drive and the
// current directories, and compares the answers with tables of cases. A program here is a function
// without parameters or result, so it hands its findings back through the variables of this
// namespace. A test therefore fills a setup, clears the list, runs the program and only then
// compares, since the programs append to the list and never empty it.
std::vector<std::string> args_seen;
bool tail_whole = false;

// Serves each text type that has chars and length. The length decides where the text ends, not a
// zero byte.
template <typename Text>
std::string AsString(const Text& text) {
    return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

void CollectArguments() {
    for (int i = 1; i <= ArgCount(); ++i) {
        args_seen.push_back(AsString(ArgText(i)));
        // Its start: the first 255 characters, what tells an option from a name.
        EXPECT_EQ(AsString(ArgStart(i)), args_seen.back().substr(0, 255)) << "argument " << i;
    }
    // Arguments count from 1, so 0 and ArgCount() + 1 are both out of range and must give empty
    // text. The entry is then exactly "[]", and the list is one longer than the arguments.
    args_seen.push_back("[" + AsString(ArgText(0)) + AsString(ArgText(ArgCount() + 1)) + AsString(ArgStart(0)) +
                        AsString(ArgStart(ArgCount() + 1)) + "]");
    tail_whole = CommandTailWhole();
    ExitProgram(0);
}

TEST(CommandLine, ArgumentsAreRunsAboveBlank) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> seen;  // each argument, then "[]" for the ones out of range
    };
    // The literal "\x01" "d" is in two pieces because a hex escape takes in all the hex digits
    // that follow, and d is one of them.
    const Case cases[] = {
        {"none", {}, {"[]"}},
        {"a name and an option", {"cust", "/I"}, {"cust", "/I", "[]"}},
        {"blanks, tabs and control bytes separate", {"a b\tc\x01" "d"}, {"a", "b", "c", "d", "[]"}},
        {"quotes mean nothing", {"\"my", "file\""}, {"\"my", "file\"", "[]"}},
        {"empty words leave only blanks", {"", "x", ""}, {"x", "[]"}},
        {"bytes above 7Fh belong to a word", {"\x8e" "PFEL"}, {"\x8e" "PFEL", "[]"}},
        // Not cut to DOS's 126 characters: a cut argument names another file.
        {"the tail keeps its words whole", {std::string(120, 'a'), "bcdefgh"},
         {std::string(120, 'a'), "bcdefgh", "[]"}},
        {"one word longer than a DOS tail", {std::string(130, 'z')}, {std::string(130, 'z'), "[]"}},
        {"a word longer than its start", {std::string(300, 'y') + "x"}, {std::string(300, 'y') + "x", "[]"}},
        // The first ones are kept apart from the rest: each still in its place.
        {"more arguments than are kept with the tail's start",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t"},
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "[]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachineSetup setup;
        setup.args = c.args;
        args_seen.clear();
        RunOnTestMachine(setup, CollectArguments);
        EXPECT_EQ(args_seen, c.seen);
        EXPECT_TRUE(tail_whole);
    }
}

TEST(CommandLine, WordsPastTheTailAreLeftOutAndTheTailIsNotWhole) {
    TestMachineSetup setup;
    // 32 words with a blank each come to 32 * 1001 = 32032 characters, within 32768; 33 words come
    // to 33000 even without blanks.
    setup.args.assign(40, std::string(1000, 'w'));  // 32 fit the 32 KiB
    args_seen.clear();
    RunOnTestMachine(setup, CollectArguments);
    EXPECT_EQ(args_seen.size(), 32u + 1);
    EXPECT_FALSE(tail_whole);
}

TEST(CommandLine, ArgumentsPastTheirCountAreLeftOutTheOthersEachInPlace) {
    TestMachineSetup setup;
    // The numbers hold 3013 digits in all, so with a blank each they stay far below 32 KiB and the
    // count is the limit that is met.
    for (int i = 1; i <= 1030; ++i) setup.args.push_back(std::to_string(i));  // 1024 are kept
    args_seen.clear();
    RunOnTestMachine(setup, CollectArguments);
    ASSERT_EQ(args_seen.size(), 1024u + 1);
    for (std::size_t i = 0; i < 1024; ++i) EXPECT_EQ(args_seen[i], std::to_string(i + 1));
    EXPECT_FALSE(tail_whole);
}

struct DirectoryAnswer {
    char letter;
    bool answered;
    std::string directory;
};
std::vector<DirectoryAnswer> answers;
char current_drive;

void AskForDirectories() {
    current_drive = static_cast<char>(CurrentDrive());
    // The letter is asked for in both cases: d and D must give the same answer.
    for (char letter : {'C', 'd', 'D', 'Q', 'a'}) {
        // The text set beforehand shows that a call that fails leaves the caller's path alone.
        PathText directory("unchanged");
        const bool answered = CurrentDirectory(static_cast<std::uint8_t>(letter), directory);
        answers.push_back({letter, answered, AsString(directory)});
    }
    ExitProgram(0);
}

TEST(Drives, CurrentDriveAndDirectories) {
    struct Case {
        const char* name;
        std::vector<TestDrive> drives;
        char current;
        std::vector<DirectoryAnswer> expected;
    };
    // A directory comes back without drive letter or leading backslash, so the root is empty text.
    // In the second case D: is current because it is given first, not by its letter.
    const Case cases[] = {
        {"no drives given: C: as the host root", {}, 'C',
         {{'C', true, ""}, {'d', false, "unchanged"}, {'D', false, "unchanged"}, {'Q', false, "unchanged"},
          {'a', false, "unchanged"}}},
        {"the first drive is current", {{'D', "/tmp", "WORK\\OLD"}, {'C', "/", "DATA"}}, 'D',
         {{'C', true, "DATA"}, {'d', true, "WORK\\OLD"}, {'D', true, "WORK\\OLD"}, {'Q', false, "unchanged"},
          {'a', false, "unchanged"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachineSetup setup;
        setup.drives = c.drives;
        answers.clear();
        RunOnTestMachine(setup, AskForDirectories);
        EXPECT_EQ(current_drive, c.current);
        // The loop below indexes both lists together, so a difference in length has to end the
        // test here.
        ASSERT_EQ(answers.size(), c.expected.size());
        for (std::size_t i = 0; i < answers.size(); ++i) {
            SCOPED_TRACE(answers[i].letter);
            EXPECT_EQ(answers[i].answered, c.expected[i].answered);
            EXPECT_EQ(answers[i].directory, c.expected[i].directory);
        }
    }
}

}  // namespace
