// Brings the emulated PC up on the real host: the command line from argv,
// drive C: as the host's root with the working directory current, the
// monitor (terminal or plain) and the keyboard (standard input) chosen from
// what standard input and output are, and the signals; then runs the program
// and ends the process with its exit code once the host is restored. Returns
// only for the host's own options (--help, --version): their exit code.
#pragma once

int RunOnHost(int argc, char** argv, void (*program)());
