// What the fuzz targets share: the check that stops a run when something
// that must always hold does not, and scratch folders in /tmp that go when
// the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Stops the run (abort, which the fuzzer and the replay both report) with
// the broken rule named on standard error.
void Require(bool holds, const char* rule);

// A fresh folder in /tmp for this process, removed with all it holds when
// the process ends. Each call makes another. Its name is a valid 8.3 name
// ("SF" and six letters or digits), so its DOS form stays the same while
// other folders come and go in /tmp (a long name's alias could change).
std::string ScratchFolder();

// Writes the bytes as the whole of a host file.
void WriteHostFile(const std::string& path, const std::uint8_t* bytes, std::size_t count);
