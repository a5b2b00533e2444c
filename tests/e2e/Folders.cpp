// The DOS form of a folder, and the tables other programs wrote.
#include "tests/e2e/Folders.h"

#include <filesystem>

#include "tests/support/ChildRun.h"

namespace fs = std::filesystem;

// Swaps the stem for as many Qs, so CUSTOMER.DBF is asked for as QQQQQQQQ.DBF, and cuts the folder
// out of the file-not-found message before putting the real name back. Any other output, as when a
// file of the probe's name exists, gives "", which callers must test for.
std::string DosPathOfProbe(const std::string& host_folder, const std::string& name) {
    const std::size_t dot = name.find('.');
    const std::string stem = name.substr(0, dot);
    const std::string probe = std::string(stem.size(), 'Q') + name.substr(stem.size());
    ChildRun run;
    run.working_directory = host_folder;
    run.arguments = {probe};
    run.input = InputKind::DevNull;
    const std::string out = RunProgram(run).out;
    const std::string prefix = "Error Reported #   2 File Not Found : ";
    const std::string tail = "\\" + probe + "\n";
    if (!out.starts_with(prefix) || !out.ends_with(tail)) return "";
    return out.substr(prefix.size(), out.size() - prefix.size() - tail.size()) + "\\" + name;
}

// A missing folder is no error here, as it would be with fs::canonical.
std::string WriterTablesFolder() { return fs::weakly_canonical(STRUVU_WRITER_TABLES).string(); }

// The outcome comes back unjudged: exit code and standard error are the caller's to check.
ChildOutcome ListInFolder(const ScratchFolder& folder, const std::string& name) {
    ChildRun run;
    run.working_directory = folder.HostPath();
    run.arguments = {name};
    run.input = InputKind::DevNull;
    return RunProgram(run);
}
