// The command line: options, the table's name, and its completion to the
// FullPath against the current drive and directory.
#pragma once

#include <cstdint>

#include "platform/dos/ShortText.h"

// The most table names a command line holds: one for each argument DOS
// keeps.
inline constexpr int kMostTableNames = 1024;

// What the scan found. Written only by ParseCommandLine.
struct CommandLineState {
    bool json;                                 // --json: the structure as JSON Lines, no screen
    int name_count;                            // the table names, in the order given
    std::uint16_t name_arguments[kMostTableNames];  // the argument number of each
};
extern CommandLineState CommandLine;

// The options, each acting where it stands (I ends the run on the
// information screen, C opens the colour screen, an option letter not
// known is reported and the information screen follows; so is a word of
// two dashes that is none of the program's, whole, as "--jsn"), and the
// table names found between them. An argument that begins with "/" or "-" is an
// option group unless it holds a ".", a "\", a ":" or a second "/": then
// it can only be a name. "--" ends the options: every argument after it is
// a name; "--json" before it asks for the structure as JSON, and with it
// I and C, which show a screen, are refused as incorrect options (status 2)
// wherever they stand. Returns only when there is at least one name; with
// none the usage text ends the run.
void ParseCommandLine();

// The command line did not reach the program whole (more names than DOS
// keeps, or more text than its tail holds): the names that came are each
// listed, and this one line says the rest were not taken; the run ends
// with kExitNotListed.
[[noreturn]] void ReportNamesNotTaken();

// Table name number name_number (1 to CommandLine.name_count) completed
// into full_path, returning only when it names what may be a table. A
// completion that cannot be a path (too long for the host, or against a
// current directory DOS would not give) ends the run with the report of a
// path not found, naming as much of it as fits; one that names a folder (or ends in
// a backslash) with the report that it is a folder (or of the path not
// found, where that folder is not there); a name whose last part is only
// an extension with the usage text; an empty name (the host's shell can
// give one) with the report that it is not found, as DOS refuses it, its
// path the current folder's with nothing after it.
void CompleteTableName(int name_number, PathText& full_path);

// The path completed against the current drive and directory, "." and ".."
// taken out, upper-cased. directory_known is false when DOS refused the
// drive's current directory: the completion is then not the path meant.
// A network path ("\\server\share\t.dbf") has no drive: it stays as it
// is, upper-cased, ".." never going above its share.
PathText ExpandPath(const PathText& path, bool& directory_known);

// A path's directory (up to its last backslash or colon), name (up to the
// first dot after that) and extension (from that dot), each whole.
struct SplitResult {
    PathText directory;
    PathText name;
    PathText extension;
};
SplitResult SplitPath(const PathText& path);
