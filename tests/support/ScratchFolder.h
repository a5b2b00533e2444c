// A scratch folder on the host whose DOS form is known: a fresh folder in
// /tmp with a short name, for the runs of the built program on host files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/TableWriter.h"

// A host name as the program shows it: a to z upper-cased, nothing else
// changed.
std::string DosUpper(std::string name);

// A fresh folder /tmp/<prefix>xxxxxx, removed with everything in it at the
// end (its permissions put back first, links left as they are). Its name is
// a DOS 8.3 name that no other entry of /tmp shares in any case, so the
// program shows it as the name upper-cased. Paths inside it are relative
// and use '/'; a path's parents are made as needed.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix = "SV");  // two characters
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder itself ("" when none could be made), and a path in it.
    const std::string& HostPath() const { return host_path_; }
    std::string HostPath(const std::string& relative) const;
    // The DOS form of the folder (C:\TMP\SVXXXXXX), and of a name in it.
    const std::string& DosPath() const { return dos_folder_; }
    std::string DosPath(const std::string& name) const;
    // {R} in text as the folder's DOS form.
    std::string WithRoot(std::string text) const;

    void Folder(const std::string& relative) const;
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;
    // The table, and beside one with a memo field its memo file (.dbt).
    void Write(const std::string& relative, const TableLayout& layout) const;
    // A copy of a host file, writable by us.
    void Copy(const std::string& from_host_path, const std::string& relative) const;
    void Link(const std::string& relative, const std::string& target) const;
    void Fifo(const std::string& relative) const;

private:
    std::string host_path_;
    std::string dos_folder_;
};
