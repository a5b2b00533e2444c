// A temporary host folder tree for the test machine's drives, on Windows: in
// the working directory (the current drive, whose root is the program's
// "/"), its root given in the tree's form so that the test machine's drive
// and std::filesystem both reach it.
#include <windows.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

#include "platform/windows/WindowsPaths.h"
#include "tests/support/ProgramRun.h"

namespace {

// The tests' paths are UTF-8; a narrow path on Windows would be read in the
// ANSI code page.
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace

TempFolderTree::TempFolderTree() {
    static std::atomic<unsigned> serial{0};
    char current[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, current);
    if (length == 0 || length >= MAX_PATH) throw std::runtime_error("no working directory");
    char tree[MAX_PATH];
    if (!TreePathOf(current, current[0], tree, sizeof tree)) throw std::runtime_error("working directory not on a drive");
    root_ = std::string(tree == std::string("/") ? "" : tree) + "/struvu-test-" +
            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++);
    std::filesystem::create_directories(root_);
}

TempFolderTree::~TempFolderTree() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
}

std::string TempFolderTree::HostPath(const std::string& relative) const { return root_ + "/" + relative; }

void TempFolderTree::Folder(const std::string& relative) {
    std::filesystem::create_directories(PathOf(HostPath(relative)));
}

void TempFolderTree::File(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = PathOf(HostPath(relative));
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void TempFolderTree::Fifo(const std::string&) { throw std::runtime_error("Windows has no FIFO in a folder"); }

void TempFolderTree::Unreadable(const std::string&) {
    throw std::runtime_error("a file no one may read needs an access list on Windows");
}

// The read-only attribute: no one may open the file for writing.
void TempFolderTree::ReadOnly(const std::string& relative) {
    std::filesystem::permissions(PathOf(HostPath(relative)), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    immutable_set_ = true;
}

TestDrive TempFolderTree::Drive(char letter, const std::string& current_directory) const {
    TestDrive drive;
    drive.letter = letter;
    drive.host_folder = root_;
    drive.current_directory = current_directory;
    return drive;
}
