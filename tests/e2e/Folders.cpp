// Scratch folders, the samples and the shared tables.
#include "tests/e2e/Folders.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "tests/support/ChildRun.h"

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// True when another entry of the folder has the same name in another case.
bool ClashesInCase(const fs::path& folder, const std::string& name) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string other = entry.path().filename().string();
        if (other != name && Upper(other) == Upper(name)) return true;
    }
    return false;
}

// The host path in DOS form: C: and each component upper-cased.
std::string DosFormOf(const fs::path& host_path) {
    std::string dos = "C:";
    for (const fs::path& component : host_path.relative_path()) dos += "\\" + Upper(component.string());
    return dos;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    for (int attempt = 0; attempt < 10 && host_path_.empty(); ++attempt) {
        char pattern[] = "/tmp/SVXXXXXX";
        if (mkdtemp(pattern) == nullptr) break;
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
    std::error_code error;
    if (!host_path_.empty()) fs::remove_all(host_path_, error);
}

std::string ScratchFolder::DosPath(const std::string& name) const { return dos_folder_ + "\\" + name; }

void ScratchFolder::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream file(fs::path(host_path_) / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ScratchFolder::Write(const std::string& name, const TableLayout& layout) const {
    Write(name, TableBytes(layout));
}

void ScratchFolder::Copy(const std::string& from_host_path, const std::string& name) const {
    const fs::path to = fs::path(host_path_) / name;
    fs::copy_file(from_host_path, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
}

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

std::string SharedTablesFolder() {
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(STRUVU_SHARED_TABLES, error);
    if (error || !fs::is_directory(folder)) return "";
    return folder.string();
}
