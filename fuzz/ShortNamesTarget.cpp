// Fuzz target: the short names of one folder. The input is the folder's
// entry names, separated by NUL bytes (as readdir could give them: no "/",
// not "." or "..", each once). What must always hold: every entry has a
// short name, each a valid DOS 8.3 name in upper case, no two alike; a valid
// 8.3 name keeps its own unless an entry before it in byte order holds it;
// each entry is found again by its short name, by the name a path shows
// for it, and by its host name where code page 437 can spell it and it
// holds no DOS wildcard ("?" or "*", which name no entry); and the same
// folder listed in another order gives every entry the same short name.
// The entries a component may name (MayBeNamedBy) find what the whole
// folder finds. The same rules are checked again with every name in
// numbered copies, where aliases reach two digits and give up a character.
// A listing handed over without its short names, which works them out when
// asked, finds what the listing with them finds.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/dos/CodePage.h"
#include "platform/dos/ShortNames.h"

namespace {

constexpr std::size_t kMostEntries = 256;

std::vector<ShortName> ShortNamesOf(const std::vector<const char*>& names) {
    std::vector<ShortName> short_names(names.size());
    std::vector<std::uint64_t> order(OrderWordsFor(names.size()));
    std::vector<std::uint32_t> slots(HashSlotsFor(names.size()));
    FolderShortNames(names.data(), names.size(), short_names.data(), ShortNameScratch{order.data(), slots.data()});
    return short_names;
}

// A short name's code page 437 bytes as UTF-8, as a host would spell it.
std::string AsHostName(const ShortName& short_name) {
    std::string host;
    for (const char* p = short_name.text; *p != '\0'; ++p) {
        char glyph[4];
        host.append(glyph, Cp437Utf8(static_cast<std::uint8_t>(*p), glyph));
    }
    return host;
}

// The entry a component names in the folder, which the folder's listing
// without its short names (worked out when asked for) names too.
FolderListing WithoutShortNames(const FolderListing& eager) {
    FolderListing lazy = eager;
    lazy.short_names = nullptr;
    lazy.context = const_cast<ShortName*>(eager.short_names);
    lazy.work_out = [](void* context) -> const ShortName* { return static_cast<const ShortName*>(context); };
    return lazy;
}

long FindInBoth(const FolderListing& eager, const std::uint8_t* component, std::size_t length) {
    const FolderListing lazy = WithoutShortNames(eager);
    const long found = FindDosComponent(eager, component, length);
    Require(FindDosComponent(lazy, component, length) == found,
            "a listing without its short names finds what it finds with them");
    return found;
}

// Every rule above, over one folder of entries.
void CheckFolder(const std::vector<std::string>& entries) {
    std::vector<const char*> names;
    for (const std::string& entry : entries) names.push_back(entry.c_str());
    const std::vector<ShortName> short_names = ShortNamesOf(names);
    const FolderListing eager{names.data(), short_names.data(), names.size()};

    std::set<std::string> given;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const ShortName& short_name = short_names[i];
        Require(short_name.text[0] != '\0', "every entry has a short name");
        ShortName as_dos;
        Require(DosNameOf(AsHostName(short_name).c_str(), as_dos), "a short name is a valid 8.3 name");
        Require(std::strcmp(as_dos.text, short_name.text) == 0, "a short name is in upper case already");
        Require(given.insert(short_name.text).second, "no two entries share a short name");

        ShortName own;
        if (DosNameOf(names[i], own) && std::strcmp(own.text, short_name.text) != 0) {
            bool held_before = false;
            for (std::size_t j = 0; j < names.size(); ++j) {
                held_before |=
                    std::strcmp(names[j], names[i]) < 0 && std::strcmp(short_names[j].text, own.text) == 0;
            }
            Require(held_before, "a valid 8.3 name is its own short name unless an earlier entry holds it");
        }

        const auto* alias = reinterpret_cast<const std::uint8_t*>(short_name.text);
        Require(FindInBoth(eager, alias, std::strlen(short_name.text)) == static_cast<long>(i),
                "each entry is found again by its short name");
        const ShortText<> shown = ShownNameOf(eager, i);
        Require(EntryOfComponent(eager, shown.chars, shown.length) == static_cast<long>(i),
                "the name a path shows for an entry names that entry again");
        const ShortText<> shown_lazily = ShownNameOf(WithoutShortNames(eager), i);
        Require(shown_lazily.length == shown.length && std::memcmp(shown_lazily.chars, shown.chars, shown.length) == 0,
                "a listing without its short names shows the name it shows with them");


        ShortText<> host;
        const bool wildcard = std::strpbrk(names[i], "?*") != nullptr;
        if (!wildcard && Cp437FromHost(names[i], host)) {
            const long found = FindInBoth(eager, host.chars, host.length);
            ShortText<> found_host;
            Require(found >= 0 && Cp437FromHost(names[found], found_host) && found_host.length == host.length &&
                        std::memcmp(found_host.chars, host.chars, host.length) == 0,
                    "a host name code page 437 can spell finds an entry spelt so");
        }
    }

    // A folder too big to be held whole is read for the entries a component
    // may name: over those, a short name and a host name find what they find
    // over the whole folder.
    for (std::size_t i = 0; i < names.size() && i < 32; ++i) {
        ShortText<> host;
        const bool spelt = std::strpbrk(names[i], "?*") == nullptr && Cp437FromHost(names[i], host);
        std::vector<ShortText<>> components = {ShortNameText(short_names[i])};
        if (spelt) components.push_back(host);
        for (const ShortText<>& component : components) {
            std::vector<const char*> subset;
            std::vector<std::size_t> index;
            for (std::size_t j = 0; j < names.size(); ++j) {
                if (MayBeNamedBy(names[j], component.chars, component.length, names.size())) {
                    subset.push_back(names[j]);
                    index.push_back(j);
                }
            }
            const std::vector<ShortName> subset_short = ShortNamesOf(subset);
            const long found = FindDosComponent(FolderListing{subset.data(), subset_short.data(), subset.size()},
                                                component.chars, component.length);
            const long whole = FindInBoth(eager, component.chars, component.length);
            Require(found < 0 ? whole < 0 : whole == static_cast<long>(index[static_cast<std::size_t>(found)]),
                    "the entries a component may name find what the whole folder finds");
        }
    }

    // The order readdir gives must not matter.
    std::vector<const char*> reversed(names.rbegin(), names.rend());
    const std::vector<ShortName> again = ShortNamesOf(reversed);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Require(std::strcmp(again[names.size() - 1 - i].text, short_names[i].text) == 0,
                "the same folder in another order gives the same short names");
    }
}

// The folder again with each name in numbered copies (the number before
// its last dot), so that aliases reach two digits and the aliases of names
// whose parts differ meet.
std::vector<std::string> NumberedCopies(const std::vector<std::string>& entries) {
    constexpr std::size_t kCopies = 12;
    std::set<std::string> unique(entries.begin(), entries.end());
    std::vector<std::string> copies = entries;
    for (const std::string& entry : entries) {
        const std::size_t dot = entry.rfind('.');
        const std::size_t at = dot == std::string::npos || dot == 0 ? entry.size() : dot;
        for (std::size_t i = 0; i < kCopies && copies.size() < kMostEntries; ++i) {
            const std::string copy = entry.substr(0, at) + std::to_string(i) + entry.substr(at);
            if (unique.insert(copy).second) copies.push_back(copy);
        }
    }
    return copies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::set<std::string> unique;
    std::vector<std::string> entries;
    const char* text = reinterpret_cast<const char*>(data);
    for (std::size_t at = 0; at < size && entries.size() < kMostEntries;) {
        const std::size_t length = strnlen(text + at, size - at);
        const std::string name(text + at, length);
        at += length + 1;
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) continue;
        if (unique.insert(name).second) entries.push_back(name);
    }
    CheckFolder(entries);
    if (entries.size() <= 8) CheckFolder(NumberedCopies(entries));  // up to 104 entries: fast enough to fuzz
    return 0;
}
