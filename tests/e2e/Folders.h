// The folders the runs take place in besides a scratch folder of our own
// and the committed samples (both in tests/support): the DOS form of a
// folder the program is asked for, and the tables written by other
// programs, used where they lie.
#pragma once

#include <string>
#include <vector>

#include "tests/support/BuiltProgram.h"
#include "tests/support/ChildRun.h"
#include "tests/support/ScratchFolder.h"

// The DOS form, as the program shows it, of a file named `name` (an 8.3
// name in upper case) in a host folder. Asked of the program itself (a run
// that reports the file missing), since the folder's place on the host is
// not ours to choose; the name at its end is checked to be as asked.
std::string DosPathOfProbe(const std::string& host_folder, const std::string& name);

// The folder of the tables other programs wrote (tests/fixtures/writers).
std::string WriterTablesFolder();

// A run of the program on one name in the folder, standard input
// /dev/null.
ChildOutcome ListInFolder(const ScratchFolder& folder, const std::string& name);
