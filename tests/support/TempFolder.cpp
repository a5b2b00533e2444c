// A temporary host folder tree for the test machine's drives.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "tests/support/ProgramRun.h"

namespace {

// Sets or clears the host's immutable flag; false where the host refuses.
bool SetImmutable(const std::string& path, bool on) {
    // Reading is enough for the flag calls. O_NONBLOCK keeps the open from waiting for a writer
    // when the path is a FIFO.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first, so that writing them back changes the immutable bit and
    // leaves the others alone.
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

}  // namespace

TempFolderTree::TempFolderTree() {
    // An empty TMPDIR counts as unset; otherwise the folder would be made in the root directory.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/struvu-test-XXXXXX";
    // Throwing here means that no object exists without a folder, so the other methods need not
    // check root_.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempFolderTree::~TempFolderTree() {
    // Has to come first: an immutable file refuses both the permission change and the removal
    // below, even for root.
    for (const std::string& path : immutable_) SetImmutable(path, false);
    std::error_code ignored;
    // Permissions put back first, so that everything can be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
}

std::string TempFolderTree::HostPath(const std::string& relative) const {
    return root_ + "/" + relative;
}

void TempFolderTree::Folder(const std::string& relative) {
    std::filesystem::create_directories(HostPath(relative));
}

void TempFolderTree::File(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = HostPath(relative);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open as well, since the write then leaves the stream in its failed state.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void TempFolderTree::Fifo(const std::string& relative) {
    if (mkfifo(HostPath(relative).c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
}

void TempFolderTree::Unreadable(const std::string& relative) {
    // Root can still read such a file, because permission bits do not bind it.
    chmod(HostPath(relative).c_str(), 0);
}

void TempFolderTree::ReadOnly(const std::string& relative) {
    const std::string path = HostPath(relative);
    chmod(path.c_str(), 0444);
    // Root may write whatever the bits say, so for root the flag is what counts. Where the host
    // refuses it, this call leaves immutable_set_ as it was, and a test can ask ReadOnlyEnforced
    // before relying on it.
    if (geteuid() != 0) {
        immutable_set_ = true;  // the permission bits bind a user who is not root
    } else if (SetImmutable(path, true)) {
        // Noted on success, so that the destructor can clear the flag again.
        immutable_.push_back(path);
        immutable_set_ = true;
    }
}

// The drive points at this tree's folder, so the tree must outlive the run that uses it.
TestDrive TempFolderTree::Drive(char letter, const std::string& current_directory) const {
    TestDrive drive;
    drive.letter = letter;
    drive.host_folder = root_;
    drive.current_directory = current_directory;
    return drive;
}
