// The fuzz targets' shared check and scratch folders.
#include "fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// The list is built on the first call, so it exists before anything uses it.
std::vector<std::string>& Folders() {
    static std::vector<std::string> folders;
    return folders;
}

void RemoveFolders() {
    // With an error code to fill, remove_all reports a failure there instead of throwing, and the
    // loop goes on to the next folder.
    std::error_code ignored;
    for (const std::string& folder : Folders()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace

void Require(bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", rule);
    std::abort();
}

std::string ScratchFolder() {
    // mkdtemp writes the folder's real name over the six X's in place, so pattern is the finished
    // path afterwards.
    std::string pattern = "/tmp/SFXXXXXX";
    Require(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made in /tmp");
    // Registered once, with the first folder. Calling Folders() first matters: the list is then
    // built before the handler is registered, so at exit it is destroyed only after the handler
    // has run.
    if (Folders().empty()) std::atexit(RemoveFolders);
    Folders().push_back(pattern);
    return pattern;
}

void WriteHostFile(const std::string& path, const std::uint8_t* bytes, std::size_t count) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Require(fd >= 0, "the scratch file can be written");
    std::size_t done = 0;
    // write may take fewer bytes than asked: if 60 of 100 go, the next call offers the last 40. A
    // count of 0 skips the loop and leaves an empty file.
    while (done < count) {
        const ssize_t put = write(fd, bytes + done, count - done);
        Require(put > 0, "the scratch file takes every byte");
        done += static_cast<std::size_t>(put);
    }
    close(fd);
}
