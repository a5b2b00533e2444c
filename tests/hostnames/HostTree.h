// Test helpers for the program on real host files: a temporary folder tree
// whose DOS form is known, and what a run's standard output showed.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/ChildRun.h"
#include "tests/support/ScratchFolder.h"
#include "tools/TableWriter.h"

namespace hostnames_test {

// A temporary tree in /tmp whose own name is a DOS 8.3 name ("hn" and six
// letters or digits), so that its DOS form, C:\TMP\HN......, does not hang
// on what else /tmp holds.
class HostTree : public ScratchFolder {
public:
    HostTree() : ScratchFolder("hn") {}

    // A table of field_count numbered fields: the listing's field count tells
    // which file was opened. No memo field, so that the table needs no file
    // beside it (a link, or a folder the user may not list, reaches the
    // table alone).
    void Table(const std::string& relative, std::size_t field_count) const {
        TableLayout layout;
        layout.fields = NumberedFields(field_count);
        for (FieldLayout& field : layout.fields) {
            if (field.type == 'M') field.type = 'C';
        }
        Write(relative, layout);
    }
};

// The built program run in the tree with one argument, no keys to read.
inline ChildOutcome RunIn(const HostTree& tree, const std::string& argument) {
    ChildRun run;
    run.working_directory = tree.HostPath();
    run.arguments = {argument};
    run.input = InputKind::DevNull;
    return RunProgram(run);
}

// The text the listing's frame shows after "File : ", trailing blanks cut.
inline std::string FramedPath(const std::string& output) {
    const std::size_t file = output.find("File : ");
    if (file == std::string::npos) return "";
    const std::size_t start = file + 7;
    std::string framed = output.substr(start, output.find("║", start) - start);
    while (!framed.empty() && framed.back() == ' ') framed.pop_back();
    return framed;
}

// What the run showed, in short: the report's line, "listed: N fields",
// "information screen" or "usage text".
inline std::string Outcome(const std::string& output) {
    const std::size_t report = output.find("Error Reported #");
    if (report != std::string::npos) {
        return output.substr(report, output.find('\n', report) - report);
    }
    const std::size_t fields = output.find("Fields :");
    if (fields != std::string::npos) {
        return "listed: " + std::to_string(std::atoi(output.c_str() + fields + 8)) + " fields";
    }
    if (output.find("STRUVU - 3.1") != std::string::npos) return "information screen";
    if (output.find("Syntax : STRUVU") != std::string::npos) return "usage text";
    return "something else: " + output.substr(0, 200);
}

// The frame shows the FullPath, or its end behind "..." when it is long.
inline bool FrameShows(const std::string& framed, const std::string& full_path) {
    if (framed == full_path) return true;
    return framed.rfind("...", 0) == 0 && framed.size() > 3 &&
           full_path.size() >= framed.size() - 3 &&
           full_path.compare(full_path.size() - (framed.size() - 3), std::string::npos, framed, 3) == 0;
}

}  // namespace hostnames_test
