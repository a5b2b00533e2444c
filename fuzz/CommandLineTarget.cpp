// Fuzz target: the command line. The input is the arguments as a shell hands
// them over, separated by NUL bytes; they go through the host's translation
// into DOS form against a working directory in a scratch tree (long names,
// blanks, accents, a link, a FIFO, a folder named like a table), then the
// program's scan, completion and open on the test machine. What must always
// hold: an argument that names an existing file is, in its DOS form, that
// same file; the run ends through the program's own ways out, with 2 for the
// usage text or an incorrect option and 1 after an error report; a listed
// table is a regular file inside the tree, reached from the FullPath; and an
// error report is one line that names the FullPath and tells the truth
// about it.
//
// Arguments of any length (up to the whole command tail, 32 KiB) and any
// number of ".." are tried, but kept in the tree, so that the fuzzer never
// wanders the host's own files: an absolute path is taken below the tree's
// root, and where a run of ".." climbs above the root (at "/" the host
// stays at "/"), the root's own folders follow it, from where the climb
// stands, so that the ".." are all still there and lead back into the
// tree. An input with a DOS path of its own (a backslash or a drive) is
// not tried: DOS paths come from the translation.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/CommandLine.h"
#include "driver/Program.h"
#include "run/Run.h"
#include "fuzz/FuzzSupport.h"
#include "platform/host/HostFiles.h"
#include "platform/host/ProgramFile.h"
#include "platform/dos/Dos.h"
#include "platform/dos/ShortNames.h"
#include "platform/test/TestMachine.h"
#include "table/DbfStructure.h"
#include "tests/support/ProgramRun.h"
#include "tools/TableWriter.h"

namespace {

constexpr std::size_t kMostArguments = 16;
constexpr std::size_t kMostArgumentBytes = 32 * 1024;  // the whole command tail
constexpr std::size_t kDepth = 4;  // folders from the tree's root down to the working directory

struct Tree {
    std::string root;
    std::string working_directory;
    DriveTable drives;  // C: as the host's root, its current directory the working directory's DOS form
};

void Table(const std::string& path) {
    TableLayout layout;
    layout.fields = CustomerFields();
    Require(WriteTable(path, layout), "the tree's tables can be written");
}

const Tree& TheTree() {
    static Tree* tree = [] {
        auto* made = new Tree;
        made->root = ScratchFolder();
        std::string folder = made->root;
        for (std::size_t level = 1; level <= kDepth; ++level) {
            folder += "/Level " + std::to_string(level);
            mkdir(folder.c_str(), 0755);
            Table(folder + "/up" + std::to_string(level) + ".dbf");
        }
        made->working_directory = folder;
        for (const char* name : {"CUSTOMER.DBF", "lower.dbf", "Long Name Table.dbf", "caf\xc3\xa9.dbf",
                                 "NOEXT", "two.dots.dbf"}) {
            Table(folder + "/" + name);
        }
        mkdir((folder + "/Sub Folder").c_str(), 0755);
        Table(folder + "/Sub Folder/t.dbf");
        mkdir((folder + "/folder.dbf").c_str(), 0755);
        Require(symlink("CUSTOMER.DBF", (folder + "/link.dbf").c_str()) == 0, "a link can be made");
        Require(mkfifo((folder + "/fifo.dbf").c_str(), 0644) == 0, "a FIFO can be made");

        DosDrive& c = made->drives.drives[0];
        c.letter = 'C';
        SetDriveRoot(c, "/");
        Require(DosWorkingDirectory(folder.c_str(), HostFolders(), DriveDirectory(c)),
                "the working directory has a DOS form");
        made->drives.current = 'C';
        // No save from a colour screen can reach the fuzzer's own file.
        SetProgramFilePath((made->root + "/no-program-here").c_str());
        return made;
    }();
    return *tree;
}

std::string HostPathOf(const Tree& tree, const std::string& argument) {
    return argument[0] == '/' ? argument : tree.working_directory + "/" + argument;
}

// The DOS path resolved on the host: 0 and the host path, or the status.
std::uint16_t Resolve(const Tree& tree, const PathText& dos_path, HostPath& host_path) {
    return ResolveDosPath(dos_path, tree.drives, HostFolders(), host_path);
}

void CheckTranslation(const Tree& tree, const std::string& argument, const PathText& dos_form) {
    if (ClassifyArgument(argument.c_str()) == ArgumentKind::OptionGroup) return;
    struct stat named {};
    if (stat(HostPathOf(tree, argument).c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return;
    if (TooLongForPath(dos_form)) return;  // too long for a path
    HostPath host_path;
    struct stat reached {};
    Require(Resolve(tree, dos_form, host_path) == 0 && stat(host_path.text, &reached) == 0 &&
                reached.st_dev == named.st_dev && reached.st_ino == named.st_ino,
            "an argument that names a file is that file in its DOS form");
}

void CheckOutcome(const Tree& tree, const TestMachineResult& result) {
    Require(result.exit_code == 0 || result.exit_code == 1 || result.exit_code == 2,
            "the run ends through the program's own way out");
    // A command line that did not fit, once its names are done, ends with
    // the line that says so (an option's screen or report may end the run
    // before): the checks are of the names that came.
    const std::string not_taken = "Command Line Too Long : the names that did not fit were not taken\r\n";
    std::string console = result.console_text;
    if (console.ends_with(not_taken)) {
        Require(!CommandTailWhole() && result.exit_code == 1,
                "only a command line that did not fit is said not to, and not as a success");
        console.resize(console.size() - not_taken.size());
        if (CommandLine.name_count == 0) return;
    }
    const std::size_t report = console.find("Error Reported #");
    const std::string full_path(reinterpret_cast<const char*>(FullPath.chars), FullPath.length);
    HostPath host_path;
    struct stat info {};

    const bool usage = console.find("Syntax : STRUVU") != std::string::npos;
    const bool bad_option = console.find("Incorrect Option: ") != std::string::npos;
    Require((usage || bad_option) == (result.exit_code == 2),
            "the usage text and an incorrect option, and only they, end with 2");
    if (CommandLine.name_count > 1) {
        // Several tables, each listed or reported in turn: the status is
        // the worst of them (a name that is empty once split, such as
        // ".dbf", shows the usage text among them, and its 2 is the worst).
        Require(report == std::string::npos || result.exit_code == 1 || (usage && result.exit_code == 2),
                "a run that reports an error does not end as a success");
        return;
    }
    if (report == std::string::npos) {
        if (DisplayPath.length == 0) return;  // usage, an option's screen: no table
        Require(Resolve(tree, FullPath, host_path) == 0 && stat(host_path.text, &info) == 0 &&
                    S_ISREG(info.st_mode),
                "a listed table is a regular file reached from the FullPath");
        Require(std::strncmp(host_path.text, tree.root.c_str(), tree.root.size()) == 0 &&
                    host_path.text[tree.root.size()] == '/',
                "a listed table is one inside the tree the arguments name");
        return;
    }
    Require(result.exit_code == 1, "a run that reports an error does not end as a success");
    Require(console.find("Error Reported #", report + 1) == std::string::npos, "one error report");
    const std::size_t line_end = console.find("\r\n", report);
    Require(line_end != std::string::npos && line_end + 2 == console.size(), "the report is the last line");
    const int status = std::atoi(console.c_str() + report + std::strlen("Error Reported #"));
    const bool named_there = console.compare(line_end - full_path.size(), full_path.size(), full_path) == 0;
    const std::uint16_t resolved = Resolve(tree, FullPath, host_path);
    // A path the program does not look for, being too long for the host
    // (the FullPath cut to fill a path), is reported as not found, whatever
    // is there.
    const bool looked_for = FullPath.length < kPathMost;
    if (status == 2 || status == 3) {
        Require(named_there, "a report of a missing file or folder names the FullPath");
        Require(looked_for || status == 3, "a path not looked for is reported as a path not found");
        Require(!looked_for || resolved != 0 || stat(host_path.text, &info) != 0,
                "a file reported missing is missing");
    } else if (status == 5) {
        Require(named_there, "a report of access denied names the FullPath");
        // A drive's root ("C:\\", the host's "/") is a folder; the other
        // paths are looked up.
        const bool drive_root = FullPath.length == 3 && FullPath.chars[1] == ':' && FullPath.chars[2] == '\\';
        Require(drive_root || (resolved == 0 && stat(host_path.text, &info) == 0 && !S_ISREG(info.st_mode)),
                "access is denied only to what is not a regular file (and root may read any)");
    }
}

// The non-empty components of a path, each as where it starts and its
// length.
struct Component {
    std::size_t from = 0;
    std::size_t length = 0;
};
std::vector<Component> Components(const std::string& path) {
    std::vector<Component> components;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) components.push_back(Component{start, end - start});
        start = end + 1;
    }
    return components;
}

bool IsDotDot(const std::string& path, const Component& component) {
    return path.compare(component.from, component.length, "..") == 0;
}

// The argument (absolute: already below the tree's root) kept in the tree:
// after each run of ".." that climbs above the root, the root's folders
// from the depth the climb reached down to the root itself. Counted as
// the host counts, each name one folder down (the tree's folders are no
// links), "." none, ".." one up but never above "/".
std::string KeptInTheTree(const Tree& tree, const std::string& argument) {
    const std::vector<Component> root = Components(tree.root);
    const std::vector<Component> parts = Components(argument);
    std::size_t depth = argument[0] == '/' ? 0 : root.size() + kDepth;
    std::string kept = argument;
    std::size_t inserted = 0;  // bytes added to kept so far
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Component& part = parts[i];
        if (!IsDotDot(argument, part)) {
            if (argument.compare(part.from, part.length, ".") != 0) ++depth;
            continue;
        }
        if (depth > 0) --depth;
        // The run goes on past "." to its next "..".
        std::size_t next = i + 1;
        while (next < parts.size() && argument.compare(parts[next].from, parts[next].length, ".") == 0) ++next;
        if (depth >= root.size() || (next < parts.size() && IsDotDot(argument, parts[next]))) continue;
        std::string down;
        for (std::size_t level = depth; level < root.size(); ++level) {
            down += '/';
            down.append(tree.root, root[level].from, root[level].length);
        }
        kept.insert(part.from + part.length + inserted, down);
        inserted += down.size();
        depth = root.size();
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Tree& tree = TheTree();
    std::vector<std::string> arguments;
    const char* text = reinterpret_cast<const char*>(data);
    for (std::size_t at = 0; at < size && arguments.size() < kMostArguments;) {
        const std::size_t length = strnlen(text + at, size - at);
        std::string argument(text + at, std::min(length, kMostArgumentBytes));
        at += length + 1;
        if (argument.empty()) continue;
        if (argument.find_first_of("\\:") != std::string::npos) return 0;
        if (ClassifyArgument(argument.c_str()) == ArgumentKind::OptionGroup) {
            arguments.push_back(argument);
            continue;
        }
        if (argument[0] == '/') argument = tree.root + argument;
        arguments.push_back(KeptInTheTree(tree, argument));
    }

    TestMachineSetup setup;
    const PathText& current = DriveDirectory(tree.drives.drives[0]);
    setup.drives = {TestDrive{'C', "/", std::string(reinterpret_cast<const char*>(current.chars), current.length)}};
    for (const std::string& argument : arguments) {
        PathText dos_form;
        DosFormOfArgument(argument.c_str(), tree.working_directory.c_str(), HostFolders(), dos_form);
        CheckTranslation(tree, argument, dos_form);
        setup.args.emplace_back(reinterpret_cast<const char*>(dos_form.chars), dos_form.length);
    }
    const TestMachineResult result = RunStruvu(setup);
    CheckOutcome(tree, result);
    return 0;
}
