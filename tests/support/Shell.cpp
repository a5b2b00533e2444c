// Shell commands: popen for the output, single quotes for a word.
#include "tests/support/Shell.h"

#include <cstdio>

// Collects what a command prints through popen, with ShellWord to quote its arguments. A failed
// popen gives an empty string, as a silent command does.
std::string ShellOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
    return out;
}

std::string ShellWord(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}
