// Scratch folders in /tmp with a short name.
#include "tests/support/ScratchFolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// True when another entry of the folder has the same name in another case.
bool ClashesInCase(const fs::path& folder, const std::string& name) {
    std::error_code error;
    // With the error code, a folder that can't be opened gives an empty range instead of an
    // exception, and so counts as no clash.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string other = entry.path().filename().string();
        // The name itself is already in the folder when this is called, so the exact match is
        // skipped. SVaB12cd and SVAb12cd clash, since both become SVAB12CD.
        if (other != name && DosUpper(other) == DosUpper(name)) return true;
    }
    return false;
}

// The host path in DOS form: C: and each component upper-cased.
std::string DosFormOf(const fs::path& host_path) {
    std::string dos = "C:";
    // relative_path leaves out the leading "/", so each component brings exactly one backslash:
    // /tmp/SVab12cd becomes C:\TMP\SVAB12CD.
    for (const fs::path& component : host_path.relative_path()) dos += "\\" + DosUpper(component.string());
    return dos;
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& prefix) {
    // The first folder without a clash fills host_path_ and ends the loop. After ten clashes, or
    // when mkdtemp fails, both paths stay empty.
    for (int attempt = 0; attempt < 10 && host_path_.empty(); ++attempt) {
        std::string pattern = "/tmp/" + prefix + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) break;
        // Links in the path are resolved first, so that the DOS form is built from the real folder
        // even where /tmp is itself a link.
        const fs::path made = fs::canonical(pattern);
        if (ClashesInCase(made.parent_path(), made.filename().string())) {
            fs::remove(made);
            continue;
        }
        host_path_ = made.string();
        dos_folder_ = DosFormOf(made);
    }
}

ScratchFolder::~ScratchFolder() {
    if (host_path_.empty()) return;
    std::error_code ignored;
    // Permissions put back first, so that everything can be removed.
    for (const auto& entry : fs::recursive_directory_iterator(host_path_, ignored)) {
        // Setting permissions follows a link, which would change its target, perhaps outside this
        // folder. A directory gets its bits back before the iterator steps into it, so one made
        // unreadable by a test can still be walked.
        if (!entry.is_symlink()) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(host_path_, ignored);
}

std::string ScratchFolder::HostPath(const std::string& relative) const { return host_path_ + "/" + relative; }

std::string ScratchFolder::DosPath(const std::string& name) const { return dos_folder_ + "\\" + name; }

std::string ScratchFolder::WithRoot(std::string text) const {
    for (std::size_t at = text.find("{R}"); at != std::string::npos; at = text.find("{R}")) {
        text.replace(at, 3, dos_folder_);
    }
    return text;
}

void ScratchFolder::Folder(const std::string& relative) const { fs::create_directories(HostPath(relative)); }

void ScratchFolder::Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
    const fs::path path = HostPath(relative);
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ScratchFolder::Write(const std::string& relative, const TableLayout& layout) const {
    Write(relative, TableBytes(layout));
    // A layout with a memo field but memo_file off writes the table alone, which gives a table
    // whose memo file is absent.
    if (HasMemoField(layout) && layout.memo_file) Write(MemoPathOf(relative), MemoBytes(layout));
}

void ScratchFolder::Copy(const std::string& from_host_path, const std::string& relative) const {
    const fs::path to = HostPath(relative);
    fs::copy_file(from_host_path, to, fs::copy_options::overwrite_existing);
    // The copy takes over the source's permission bits, so a read-only source would otherwise
    // leave a copy that can't be written.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    // A table's memo file comes with it, under the new name.
    const std::string memo = MemoPathOf(from_host_path);
    // When the memo path comes out the same as the source there is no second file to copy.
    if (memo != from_host_path && fs::exists(memo)) {
        const fs::path memo_to = HostPath(MemoPathOf(relative));
        fs::copy_file(memo, memo_to, fs::copy_options::overwrite_existing);
        fs::permissions(memo_to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
}

void ScratchFolder::Link(const std::string& relative, const std::string& target) const {
    // The target goes into the link as it stands: it need not exist, and a relative one is
    // resolved from the link's own folder.
    if (symlink(target.c_str(), HostPath(relative).c_str()) != 0) throw std::runtime_error("symlink failed");
}

void ScratchFolder::Fifo(const std::string& relative) const {
    if (mkfifo(HostPath(relative).c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
}

std::string DosUpper(std::string name) {
    // Only the ASCII letters change, whatever the locale, so the bytes of a UTF-8 character beyond
    // ASCII pass through intact.
    for (char& ch : name) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    return name;
}
