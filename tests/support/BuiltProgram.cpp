// The built program and the samples, as the build names them; under
// STRUVU_MEMCHECK, the program as valgrind's memcheck runs it.
#include "tests/support/BuiltProgram.h"

#include <cstdlib>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/support/Shell.h"
#endif

namespace {

#ifndef _WIN32

// A script in the folder, of this test program's own (two test programs
// may start at once), that runs the program under memcheck: its findings
// go to a log of the run's own (<pid>.log), never to the program's
// standard error, and a run with any finding ends with status 1.
std::string MemcheckScript(const std::string& folder) {
    std::string valgrind = ShellOutput("command -v valgrind");
    while (!valgrind.empty() && valgrind.back() == '\n') valgrind.pop_back();
    if (valgrind.empty()) valgrind = "valgrind";  // the run then fails as not found, and says so
    const std::string script = folder + "/struvu-" + std::to_string(getpid());
    const std::string written = script + ".new";
    {
        std::ofstream out(written);
        // The log is opened by the shell as descriptor 9: a log valgrind
        // opened itself would take the lowest free number, and so stand in
        // for a standard stream the run was started without.
        out << "#!/bin/sh\n"
            << "exec 9>" << ShellWord(folder) << "/$$.log\n"
            << "exec " << ShellWord(valgrind) << " -q --error-exitcode=1 --log-fd=9 "
            << ShellWord(STRUVU_BINARY) << " \"$@\"\n";
    }
    chmod(written.c_str(), 0755);
    std::rename(written.c_str(), script.c_str());
    return script;
}

std::string ProgramToRun() {
    const char* folder = std::getenv("STRUVU_MEMCHECK");
    if (folder == nullptr || folder[0] == '\0') return STRUVU_BINARY;
    return MemcheckScript(folder);
}
#else
// The Windows build's tests run the program under Wine: no memcheck.
std::string ProgramToRun() { return STRUVU_BINARY; }
#endif

}  // namespace

const std::string& BuiltProgram() {
    static const std::string path = ProgramToRun();
    return path;
}

std::string SamplesFolder() { return STRUVU_SAMPLES; }

std::string SamplePath(const std::string& file_name) { return SamplesFolder() + "/" + file_name; }
