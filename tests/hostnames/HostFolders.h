// Test helpers for the host short names: an in-memory folder tree behind the
// folder lister, workspaces backed by vectors, and short names shown as
// UTF-8 the way the screen would show their code page 437 bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/ShortNames.h"

namespace hostnames_test {

// Code page 437 bytes as the UTF-8 of their glyphs.
inline std::string Shown(const std::uint8_t* chars, std::size_t length) {
    std::string shown;
    for (std::size_t i = 0; i < length; ++i) {
        char glyph[4];
        shown.append(glyph, GlyphUtf8(chars[i], glyph));
    }
    return shown;
}

template <std::size_t Capacity>
std::string Shown(const ShortText<Capacity>& text) {
    return Shown(text.chars, text.length);
}

inline std::string Shown(const ShortName& name) { return Shown(ShortNameText(name)); }

// A folder's short names, in the order the names were given.
inline std::vector<std::string> ShortNamesOf(const std::vector<std::string>& names) {
    std::vector<const char*> pointers;
    for (const auto& name : names) pointers.push_back(name.c_str());
    std::vector<ShortName> short_names(names.size());
    std::vector<std::uint32_t> scratch(ShortNameScratchCount(names.size()));
    FolderShortNames(pointers.data(), names.size(), short_names.data(), scratch.data());
    std::vector<std::string> shown;
    for (const auto& short_name : short_names) shown.push_back(Shown(short_name));
    return shown;
}

// Folders by absolute host path, each with its entry names; a path not in
// the map is a folder that cannot be read.
struct FakeTree {
    std::map<std::string, std::vector<std::string>> folders;
    std::vector<std::string> listed;  // every folder asked for, in order

    static long List(void* context, const char* folder, const char** names, std::size_t capacity) {
        auto* tree = static_cast<FakeTree*>(context);
        tree->listed.push_back(folder);
        const auto found = tree->folders.find(folder);
        if (found == tree->folders.end() || found->second.size() > capacity) return -1;
        for (std::size_t i = 0; i < found->second.size(); ++i) names[i] = found->second[i].c_str();
        return static_cast<long>(found->second.size());
    }

    HostFolderLister Lister() { return HostFolderLister{this, &FakeTree::List}; }
};

// Storage for folders of up to capacity entries.
struct Workspace {
    explicit Workspace(std::size_t capacity)
        : names(capacity), short_names(capacity), scratch(ShortNameScratchCount(capacity)) {}

    FolderWorkspace View() {
        return FolderWorkspace{names.data(), short_names.data(), scratch.data(), names.size()};
    }

    std::vector<const char*> names;
    std::vector<ShortName> short_names;
    std::vector<std::uint32_t> scratch;
};

}  // namespace hostnames_test
