// Shell commands for the tests: a command's standard output, and text
// quoted as one shell word.
#pragma once

#include <string>

// What `sh -c command` writes to its standard output (its standard input
// and error are ours).
std::string ShellOutput(const std::string& command);

// The text in single quotes, each quote in it written as '\'', so that the
// shell reads it back as it stands.
std::string ShellWord(const std::string& text);
