// Where the tests find the built program and the committed sample tables.
#pragma once

#include <string>

// The program as the build made it (a host path). With STRUVU_MEMCHECK
// set to a folder (an absolute path), a script written there instead that
// runs it under valgrind's memcheck (valgrind -q --error-exitcode=1), each
// run's findings in a log of its own there, <pid>.log, empty when it has
// none: for the runs of the end-to-end tests (ctest -L end-to-end).
const std::string& BuiltProgram();

// The samples folder of the project, and a sample in it by its file name.
std::string SamplesFolder();
std::string SamplePath(const std::string& file_name);
