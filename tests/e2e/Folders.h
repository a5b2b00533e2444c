// The folders the runs take place in: a scratch folder of our own with a
// short name (so its DOS form is known), the committed samples (named in
// tests/support), and the tables written by other programs, used where
// they lie.
#pragma once

#include <string>
#include <vector>

#include "tests/support/BuiltProgram.h"
#include "tools/TableWriter.h"

// A fresh folder /tmp/SVxxxxxx, removed with everything in it at the end.
// Its name is a DOS 8.3 name that no other entry of /tmp shares in any
// case, so the program shows it as the name upper-cased.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& HostPath() const { return host_path_; }
    // The DOS form of a file in this folder: C:\TMP\SVXXXXXX\NAME.
    std::string DosPath(const std::string& name) const;

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    void Write(const std::string& name, const TableLayout& layout) const;
    // A copy of a host file, writable by us.
    void Copy(const std::string& from_host_path, const std::string& name) const;

private:
    std::string host_path_;
    std::string dos_folder_;
};

// The DOS form, as the program shows it, of a file named `name` (an 8.3
// name in upper case) in a host folder. Asked of the program itself (a run
// that reports the file missing), since the folder's place on the host is
// not ours to choose; the name at its end is checked to be as asked.
std::string DosPathOfProbe(const std::string& host_folder, const std::string& name);

// The folder of the tables written by other programs, or "" when this
// checkout has none beside it (a fresh clone on its own).
std::string SharedTablesFolder();
