// Runs the built program (or another, such as a shell) as a child, as a
// user's shell would: in a chosen working directory, with arguments, our
// environment or one of its own, standard input from a pipe we type into
// (or /dev/null, closed, or a socket that can never deliver), standard output and standard error captured,
// and the exit status. No terminal anywhere, so the program uses its plain
// monitor.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Where the child's standard input comes from.
enum class InputKind {
    Pipe,     // a pipe: the typed chunks below, then its end
    DevNull,  // /dev/null
    Closed,   // descriptor 0 not open at all
    ListeningSocket,   // a UNIX stream socket that listens (nobody connects)
    UnboundDatagram,   // a UDP socket bound to nothing
};

// Bytes typed into the pipe once the program has written at least
// after_lines lines, pause_ms after that (0: at once).
struct TypedChunk {
    std::size_t after_lines = 0;
    unsigned pause_ms = 0;
    std::string bytes;
};

struct ChildRun {
    std::string program;                 // empty: the built program
    std::string working_directory;
    std::vector<std::string> arguments;  // without the program's own name
    // The child's whole environment ("NAME=value"); none given: ours.
    std::optional<std::vector<std::string>> environment;
    InputKind input = InputKind::Pipe;
    std::vector<TypedChunk> typed;       // only for InputKind::Pipe
};

struct ChildOutcome {
    std::string out;          // everything written to standard output
    std::string err;          // everything written to standard error
    int exit_code = -1;       // the exit code, or -1 when it did not exit by itself
    int signal = 0;           // the signal that ended it, if one did
    bool hung = false;        // killed by the watchdog: it never ended by itself
};

// Runs the program to its end. A run that has not ended
// after a generous while is killed and reported as hung, so a fault that
// leaves the program waiting fails the test instead of stopping the suite.
ChildOutcome RunProgram(const ChildRun& run);

// A socket of that kind (ListeningSocket or UnboundDatagram), for a
// standard input that can never deliver; -1 when it cannot be made. Safe
// between fork and exec.
int SocketThatNeverDelivers(InputKind kind);

// Typed all at once before the program reads anything (type-ahead).
ChildRun TypeAhead(const std::string& working_directory, std::vector<std::string> arguments,
                   const std::string& bytes);
