// Test helpers for the host short names: an in-memory folder tree behind the
// folder lister, workspaces backed by vectors, and short names shown as
// UTF-8 the way the screen would show their code page 437 bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/CodePage.h"
#include "platform/dos/ShortNames.h"

namespace hostnames_test {

// Code page 437 bytes as the UTF-8 of their glyphs.
inline std::string Shown(const std::uint8_t* chars, std::size_t length) {
    std::string shown;
    for (std::size_t i = 0; i < length; ++i) {
        char glyph[4];
        shown.append(glyph, Cp437Utf8(chars[i], glyph));
    }
    return shown;
}

template <std::size_t Capacity>
std::string Shown(const ShortText<Capacity>& text) {
    return Shown(text.chars, text.length);
}

template <std::size_t Capacity>
std::string Shown(const LongText<Capacity>& text) {
    return Shown(text.chars, text.length);
}

inline std::string Shown(const ShortName& name) { return Shown(ShortNameText(name)); }

// One folder's listing, its short names given (FolderShortNames), for as
// long as names lives.
struct NamedFolder {
    std::vector<const char*> pointers;
    std::vector<ShortName> short_names;

    explicit NamedFolder(const std::vector<std::string>& names) : short_names(names.size()) {
        for (const auto& name : names) pointers.push_back(name.c_str());
        std::vector<std::uint64_t> order(OrderWordsFor(names.size()));
        std::vector<std::uint32_t> slots(HashSlotsFor(names.size()));
        FolderShortNames(pointers.data(), names.size(), short_names.data(), ShortNameScratch{order.data(), slots.data()});
    }
    FolderListing Listing() const { return FolderListing{pointers.data(), short_names.data(), pointers.size()}; }
};

// A folder's short names, in the order the names were given.
inline std::vector<std::string> ShortNamesOf(const std::vector<std::string>& names) {
    std::vector<std::string> shown;
    for (const auto& short_name : NamedFolder(names).short_names) shown.push_back(Shown(short_name));
    return shown;
}

// Folders by absolute host path, each with its entry names; a path not in
// the map is a folder that cannot be read. links: folders reached through a
// link, by the path the link is reached at, with the path it leads to.
struct FakeTree {
    std::map<std::string, std::vector<std::string>> folders;
    std::map<std::string, std::string> links;
    std::vector<std::string> listed;  // every folder asked for, in order
    // The last listing handed out, with its short names.
    std::vector<const char*> names;
    std::vector<ShortName> short_names;
    struct {
        std::vector<std::uint64_t> order;
        std::vector<std::uint32_t> slots;
    } scratch;  // FolderShortNames' work space

    static bool List(void* context, const char* folder, FolderListing& listing) {
        auto* tree = static_cast<FakeTree*>(context);
        tree->listed.push_back(folder);
        const auto found = tree->folders.find(tree->Physical(folder));
        if (found == tree->folders.end()) return false;
        tree->names.clear();
        for (const std::string& name : found->second) tree->names.push_back(name.c_str());
        tree->short_names.assign(tree->names.size(), ShortName{});
        tree->scratch.order.assign(OrderWordsFor(tree->names.size()), 0);
        tree->scratch.slots.assign(HashSlotsFor(tree->names.size()), 0);
        FolderShortNames(tree->names.data(), tree->names.size(), tree->short_names.data(),
                         ShortNameScratch{tree->scratch.order.data(), tree->scratch.slots.data()});
        listing = FolderListing{tree->names.data(), tree->short_names.data(), tree->names.size()};
        return true;
    }

    static bool Exists(void* context, const char* path) {
        auto* tree = static_cast<FakeTree*>(context);
        const std::string whole = tree->Physical(path);
        const std::size_t slash = whole.rfind('/');
        const auto found = tree->folders.find(slash == 0 ? "/" : whole.substr(0, slash));
        if (found == tree->folders.end()) return false;
        for (const std::string& name : found->second) {
            if (name == whole.substr(slash + 1)) return true;
        }
        return false;
    }

    static bool IsFolder(void* context, const char* path) {
        auto* tree = static_cast<FakeTree*>(context);
        return tree->folders.count(tree->Physical(path)) > 0;
    }

    static bool PhysicalFolder(void* context, const char* folder, char* out, std::size_t capacity) {
        auto* tree = static_cast<FakeTree*>(context);
        const std::string physical = tree->Physical(folder);
        if (tree->folders.count(physical) == 0 || physical.size() >= capacity) return false;
        std::snprintf(out, capacity, "%s", physical.c_str());
        return true;
    }

    // The path with a link at its front replaced by where it leads.
    std::string Physical(const std::string& path) const {
        for (const auto& [at, to] : links) {
            if (path == at) return to;
            if (path.rfind(at + "/", 0) == 0) return to + path.substr(at.size());
        }
        return path;
    }

    HostFolderSource Source() {
        return HostFolderSource{this, &FakeTree::List, &FakeTree::Exists, &FakeTree::IsFolder,
                                &FakeTree::PhysicalFolder};
    }
};

}  // namespace hostnames_test
