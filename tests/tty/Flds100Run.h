// What the tty tests share for the 100-field sample on a terminal: its path
// as the program names it in the terminal's folder, and its listing started
// and waiting at the first prompt. Also the tests' fixture, which skips a
// test where tmux is not installed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TmuxTerminal.h"

class TmuxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    }
};

// C:\...\FLDS100.DBF in the terminal's folder.
std::string Flds100DosPath(const TmuxTerminal& terminal);

// Copies the sample into the terminal's folder and starts its listing. With
// no shell commands before the program, waits for the first prompt too.
::testing::AssertionResult StartAtFirstPrompt(TmuxTerminal& terminal, const std::string& before = "");
