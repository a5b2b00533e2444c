// The host's standard streams around a run: descriptors 0 to 2 kept open,
// what standard input is as a source of keys,
// the program's messages copied to standard error when standard output is
// not a terminal, a failed write of the output reported there, and the
// host's own options --help and --version, taken before the program starts.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kStandardInputFd = 0;
inline constexpr int kStandardOutputFd = 1;
inline constexpr int kStandardErrorFd = 2;

// Each of descriptors 0, 1 and 2 that is closed gets /dev/null in its
// place, so that no file the program opens takes its number: standard input
// reads its end at once, standard output is opened for reading only, so
// every write to it fails and is reported, and standard error takes
// nothing.
void ProvideStandardStreams();

// What standard input is as a source of keys:
//   Terminal  a terminal: its keys read raw;
//   Stream    a pipe, a FIFO or a regular file (a script's input): its
//             bytes read as keys until its end;
//   NoKeys    anything else (/dev/null or another device that is not a
//             terminal, a socket, a folder, a descriptor fstat refuses):
//             it gives no keys and is never read, so that a socket that
//             only listens, or was never connected, cannot keep the run
//             waiting for ever.
enum class StandardInputKind { Terminal, Stream, NoKeys };
StandardInputKind ClassifyStandardInput(int fd);

// True when the program's messages should also go to standard error, for
// a run whose standard output is not a terminal (the caller has found
// that): standard error is not the same file (as after 2>&1), which would
// show every message twice.
bool MessagesWantStandardError();

// The console's messages as the console writes them (code page 437 bytes,
// CR LF line ends) onto standard error as UTF-8 lines; a line goes out in
// one write once it ends. For SetConsoleCopy.
void CopyToStandardError(const std::uint8_t* bytes, std::size_t count);

// The same for a run whose standard output is not a terminal, unless
// standard error is the same file (MessagesWantStandardError, asked at the
// first message: a run that has none never asks).
void CopyToStandardErrorApart(const std::uint8_t* bytes, std::size_t count);

// Sends the part of a line still held back (a message without its line end).
void FlushStandardError();

// Writes count bytes to fd however many writes the host needs (waiting
// where the descriptor does not block); 0, or the errno of the failure.
int WriteWhole(int fd, const char* bytes, std::size_t count);

// WriteWhole for the program's output (the plain monitor's writer). A pipe
// handed a long listing's pages in large writes is first given room for
// the longest listing, where the host allows it and it has less, so that
// the writer does not wait for the reader after every 64 KiB of it (the
// POSIX host; the Windows host hands WriteWhole over).
int WriteOutput(int fd, const char* bytes, std::size_t count);

// The host's text for the error a write gave (an errno on POSIX, a Windows
// error code on Windows).
const char* HostErrorText(int error);

// One line on standard error: "struvu: cannot write the output: " and the
// host's text for error.
void ReportOutputFailure(int error);

// The text --help writes: this host's program described, before and after
// the keys every host's program takes (HostStreams.cpp has those).
struct HostHelp {
    const char* before_keys;
    const char* after_keys;
};
HostHelp HostHelpText();

// --help or --version anywhere among the options (before any "--"): the
// text goes to standard output and exit_code is 0 (1 when it could not be
// written, with the failure on standard error). False when neither is
// there: the program runs as the DOS command line says.
bool TakeHostOption(int argc, const char* const* argv, int& exit_code);

// --json among the options (before any "--"): the program writes the
// structure as JSON on standard output, and the host shows no screen, reads
// no keys and sends every message to standard error only.
bool JsonAsked(int argc, const char* const* argv);
