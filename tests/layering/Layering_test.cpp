// The layering of the code: every include of the program's own code stays
// within what its library links (the links as CMake has them; the Windows
// host's as its CMake file says, since this build does not configure it),
// the links themselves run only downwards (platform <- screen <- run <-
// table, listing <- driver; within the platform pc <- dos <- the hosts; no
// host below the program itself), and no system header beyond the C++
// standard library is named outside the host folders (host, linux,
// terminal, windows).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Library {
    std::string folder;              // relative to the source root; "." for the program
    std::vector<std::string> shared;  // folders of other libraries whose sources it compiles too
    std::vector<std::string> links;  // the libraries of ours it links directly
};

std::map<std::string, Library> ReadLinks() {
    std::map<std::string, Library> libraries;
    std::ifstream in(STRUVU_LINKS_FILE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        Library library;
        if (!(words >> name >> library.folder)) continue;
        // "platform/windows+platform/host": its folder, then the folders of
        // the sources it compiles from other libraries.
        for (std::size_t plus = library.folder.rfind('+'); plus != std::string::npos;
             plus = library.folder.rfind('+')) {
            library.shared.push_back(library.folder.substr(plus + 1));
            library.folder.erase(plus);
        }
        std::string link;
        while (words >> link) library.links.push_back(link);
        libraries[name] = library;
    }
    return libraries;
}

// Everything a library reaches through its links, itself included.
std::set<std::string> Reach(const std::map<std::string, Library>& libraries, const std::string& from) {
    std::set<std::string> reached{from};
    std::vector<std::string> todo{from};
    while (!todo.empty()) {
        const std::string name = todo.back();
        todo.pop_back();
        const auto found = libraries.find(name);
        if (found == libraries.end()) continue;
        for (const std::string& link : found->second.links) {
            if (reached.insert(link).second) todo.push_back(link);
        }
    }
    return reached;
}

// The layer of each library: a library links only libraries of lower
// layers, except among the hosts of layer 2, which link one another as
// their CMake files say (but never round in a circle). The program's own
// code stands on pc and dos and links no host: only the program itself
// (main.cpp) is the driver run on its host.
const std::map<std::string, int> kLayers = {
    {"struvu_pc", 0},     {"struvu_dos", 1},
    {"struvu_plain", 2},  {"struvu_keys", 2},     {"struvu_terminal", 2}, {"struvu_linux_host", 2},
    {"struvu_windows_host", 2},
    {"struvu_test_machine", 2},
    {"struvu_screen", 3}, {"struvu_run", 4},    {"struvu_table", 5}, {"struvu_listing", 6},
    {"struvu_driver", 7}, {"struvu", 8},
};
constexpr int kHostsLayer = 2;
const std::set<std::pair<std::string, std::string>> kProgramOnHost = {
    {"struvu", "struvu_linux_host"},
    {"struvu", "struvu_windows_host"},
};

bool LinkAllowed(const std::string& from, const std::string& to) {
    const int from_layer = kLayers.at(from);
    const int to_layer = kLayers.at(to);
    if (to_layer == kHostsLayer && from_layer > kHostsLayer) return kProgramOnHost.count({from, to}) > 0;
    return to_layer < from_layer || (to_layer == kHostsLayer && from_layer == kHostsLayer);
}

// The folders where the host's own headers (POSIX, the terminal's,
// Windows's) may be named.
const std::set<std::string> kHostFolders = {"platform/host", "platform/linux", "platform/terminal",
                                            "platform/windows"};

struct Include {
    std::string header;  // as written between the quotes or brackets
    bool system = false; // <...>
    int line = 0;
};

std::vector<Include> IncludesOf(const fs::path& file) {
    std::vector<Include> includes;
    std::ifstream in(file);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::size_t pos = text.find_first_not_of(" \t");
        if (pos == std::string::npos || text.compare(pos, 8, "#include") != 0) continue;
        pos = text.find_first_of("\"<", pos + 8);
        if (pos == std::string::npos) continue;
        const char close = text[pos] == '"' ? '"' : '>';
        const std::size_t end = text.find(close, pos + 1);
        if (end == std::string::npos) continue;
        includes.push_back(Include{text.substr(pos + 1, end - pos - 1), close == '>', line});
    }
    return includes;
}

// A header of the C++ standard library: no extension, no folder.
bool StandardHeader(const std::string& header) {
    return header.find('.') == std::string::npos && header.find('/') == std::string::npos;
}

// The sources and headers directly in a library's folder (its subfolders
// are other libraries').
std::vector<fs::path> FilesOf(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(STRUVU_SOURCE_ROOT) / folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) files.push_back(entry.path());
    }
    return files;
}

class Layering : public ::testing::Test {
protected:
    void SetUp() override {
        libraries = ReadLinks();
        for (const auto& [name, library] : libraries) owner_of_folder[library.folder] = name;
        // A folder of shared sources (platform/host) is owned by the first
        // library that compiles them: this build's host.
        for (const auto& [name, library] : libraries) {
            for (const std::string& shared : library.shared) owner_of_folder.emplace(shared, name);
        }
    }
    std::map<std::string, Library> libraries;
    std::map<std::string, std::string> owner_of_folder;
};

TEST_F(Layering, EveryLibraryHasItsLayerAndLinksOnlyDownwards) {
    ASSERT_GE(libraries.size(), kLayers.size()) << "the links file " << STRUVU_LINKS_FILE << " is incomplete";
    for (const auto& [name, library] : libraries) {
        ASSERT_TRUE(kLayers.count(name)) << name << " (" << library.folder << ") has no layer in this test";
        for (const std::string& link : library.links) {
            ASSERT_TRUE(kLayers.count(link)) << link << " has no layer in this test";
            EXPECT_TRUE(LinkAllowed(name, link)) << name << " links " << link << ", which is not below it";
            EXPECT_FALSE(Reach(libraries, link).count(name)) << name << " links " << link << ", which links it back";
        }
    }
}

TEST_F(Layering, EveryIncludeStaysWithinWhatItsLibraryLinks) {
    ASSERT_FALSE(libraries.empty());
    for (const auto& [name, library] : libraries) {
        const std::set<std::string> reach = Reach(libraries, name);
        const std::set<std::string> own_folders(library.shared.begin(), library.shared.end());
        std::vector<std::string> folders{library.folder};
        for (const std::string& shared : library.shared) {
            if (owner_of_folder.at(shared) == name) folders.push_back(shared);  // checked once, with its owner
        }
        for (const std::string& folder_checked : folders) {
            for (const fs::path& file : FilesOf(folder_checked)) {
                const std::string shown = (fs::path(folder_checked) / file.filename()).lexically_normal().string();
                for (const Include& include : IncludesOf(file)) {
                    if (include.system) continue;
                    const std::string folder = fs::path(include.header).parent_path().string();
                    if (own_folders.count(folder)) continue;  // a header of a source it compiles
                    const auto owner = owner_of_folder.find(folder);
                    if (owner == owner_of_folder.end()) {
                        ADD_FAILURE() << shown << ":" << include.line << " includes " << include.header
                                      << ", which is in no library's folder";
                    } else if (!reach.count(owner->second)) {
                        ADD_FAILURE() << shown << ":" << include.line << " includes " << include.header << " of "
                                      << owner->second << ", which " << name << " does not link";
                    }
                }
            }
        }
    }
}

TEST_F(Layering, HostHeadersOnlyInTheHostFolders) {
    ASSERT_FALSE(libraries.empty());
    for (const auto& [name, library] : libraries) {
        if (kHostFolders.count(library.folder)) continue;
        for (const fs::path& file : FilesOf(library.folder)) {
            const std::string shown = (fs::path(library.folder) / file.filename()).lexically_normal().string();
            for (const Include& include : IncludesOf(file)) {
                if (!include.system || StandardHeader(include.header)) continue;
                ADD_FAILURE() << shown << ":" << include.line << " names <" << include.header
                              << ">, a host header outside the host folders";
            }
        }
    }
}

}  // namespace
