// Test helpers for the program on real host files: a temporary folder tree
// whose DOS form is known, and what a run's standard output showed.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/TableWriter.h"

namespace hostnames_test {

// A temporary tree in /tmp whose own name is a DOS 8.3 name ("hn" and six
// letters or digits), so that its DOS form, C:\TMP\HN......, does not hang
// on what else /tmp holds.
class HostTree {
public:
    HostTree() {
        char pattern[] = "/tmp/hnXXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        root_ = pattern;
        dos_root_ = "C:\\TMP\\";
        for (const char* p = pattern + 5; *p != '\0'; ++p) dos_root_ += static_cast<char>(std::toupper(*p));
    }
    ~HostTree() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
            if (!entry.is_symlink()) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
        std::filesystem::remove_all(root_, ignored);
    }
    HostTree(const HostTree&) = delete;
    HostTree& operator=(const HostTree&) = delete;

    const std::string& Root() const { return root_; }
    const std::string& DosRoot() const { return dos_root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    // A table of field_count numbered fields: the listing's field count tells
    // which file was opened.
    void Table(const std::string& relative, std::size_t field_count) const {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        TableLayout layout;
        layout.fields = NumberedFields(field_count);
        if (!WriteTable(Path(relative), layout)) std::abort();
    }
    void Folder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
    void Link(const std::string& relative, const std::string& target) const {
        if (symlink(target.c_str(), Path(relative).c_str()) != 0) std::abort();
    }
    void Fifo(const std::string& relative) const {
        if (mkfifo(Path(relative).c_str(), 0644) != 0) std::abort();
    }

    // {R} in text as the tree's DOS form.
    std::string WithRoot(std::string text) const {
        for (std::size_t at = text.find("{R}"); at != std::string::npos; at = text.find("{R}")) {
            text.replace(at, 3, dos_root_);
        }
        return text;
    }

private:
    std::string root_;
    std::string dos_root_;
};

// The text the listing's frame shows after "File : ", trailing blanks cut.
inline std::string FramedPath(const std::string& output) {
    const std::size_t file = output.find("File : ");
    if (file == std::string::npos) return "";
    const std::size_t start = file + 7;
    std::string framed = output.substr(start, output.find("║", start) - start);
    while (!framed.empty() && framed.back() == ' ') framed.pop_back();
    return framed;
}

// What the run showed, in short: the report's line, "listed: N fields", or
// "information screen".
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
