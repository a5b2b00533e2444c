// Runs of the colour configuration screen on the test machine: key scripts
// made of named keys, the screen's rows as text, and a stand-in program file
// that holds the colour record behind its marker.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/test/TestMachine.h"
#include "tests/support/ProgramRun.h"

using Page = std::array<std::uint8_t, kVideoPageBytes>;
using KeyScript = std::vector<int>;

// Keys as ReadKey gives them.
inline const KeyScript kUp{0, 72};
inline const KeyScript kDown{0, 80};
inline const KeyScript kLeft{0, 75};
inline const KeyScript kRight{0, 77};
inline const KeyScript kPgUp{0, 73};
inline const KeyScript kPgDn{0, 81};
inline const KeyScript kF1{0, 59};
inline const KeyScript kTab{9};
inline const KeyScript kEnter{13};
inline const KeyScript kEsc{27};
inline const KeyScript kCtrlC{3};

// The keys one after another.
KeyScript Keys(std::initializer_list<KeyScript> keys);
// A key typed count times.
KeyScript Repeat(const KeyScript& key, std::size_t count);

// STRUVU /C on the test machine with the keys.
TestMachineResult RunConfig(const KeyScript& keys, TestMachineSetup setup = {});

// Rows from..to as UTF-8, trailing blanks removed, one '\n' after each.
std::string Rows(const Page& page, int from, int to);

// The bytes of a stand-in program file: filler of the given length with the
// colour record (marker, spare set, current set, then a tail of labels)
// placed at each offset given. The marker is taken from ColourSettings.
std::vector<std::uint8_t> ProgramImage(std::size_t length, std::initializer_list<std::size_t> record_at);

// The marker's length, and how far the current set lies behind its start.
std::size_t MarkerLength();
std::size_t CurrentSetOffset();

// A host file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& host_path);

// A folder holding a copy of the built program, as a user might install it.
struct ProgramCopy {
    ProgramCopy();
    std::string Path() const { return tree.HostPath("bin/struvu"); }
    std::string Folder() const { return tree.HostPath("bin"); }
    TempFolderTree tree;
};
