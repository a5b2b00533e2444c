// What the driver's tests share: the usage text as the console shows it, a
// machine with drive C: (C:\DATA current) and drive D: (D:\WORK current),
// and a fixture that puts the stored colours back after each test.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/ColourScheme.h"
#include "platform/test/TestMachine.h"
#include "tests/support/ProgramRun.h"

inline const std::string kUsageText =
    "Syntax : STRUVU filename[.DBF]\r\n"
    "(The \".DBF\" extension is assumed).\r\n"
    "\r\n"
    "Options :\r\n"
    "STRUVU /I - Information Screen.\r\n"
    "STRUVU /C - Color Configuration Screen.\r\n";

// Drive C: is the tree with C:\DATA current, drive D: the same tree with
// D:\WORK current: the memory disk's (by default) or the host's.
template <typename Tree>
TestMachineSetup SetupWith(const Tree& tree, std::vector<std::string> args) {
    TestMachineSetup setup;
    setup.args = std::move(args);
    setup.drives = {tree.Drive('C', "DATA"), tree.Drive('D', "WORK")};
    return setup;
}

// For the tests that change the stored colours.
class StoredColoursTest : public ::testing::Test {
protected:
    void TearDown() override { ColourSettings = saved; }
    const ColourSettingsRecord saved = ColourSettings;
};
