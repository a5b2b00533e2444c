// The command line split into words by the Windows programs' rules.
#include "platform/windows/WindowsCommandLine.h"

namespace {

bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }

// Appends one unit to the pool; false once it is full.
bool Put(wchar_t ch, wchar_t* pool, std::size_t pool_units, std::size_t& used) {
    if (used + 1 >= pool_units) return false;
    pool[used++] = ch;
    return true;
}

}  // namespace

int SplitCommandLine(const wchar_t* line, wchar_t* pool, std::size_t pool_units, wchar_t** words,
                     int max_words, bool& all_taken) {
    all_taken = true;
    std::size_t used = 0;
    int count = 0;
    const wchar_t* at = line;
    if (max_words <= 0 || pool_units == 0) return 0;

    // The program's name: quotes only delimit it.
    words[count] = pool + used;
    if (*at == L'"') {
        ++at;
        while (*at != L'\0' && *at != L'"') Put(*at++, pool, pool_units, used);
        if (*at == L'"') ++at;
    } else {
        while (*at != L'\0' && !IsBlank(*at)) Put(*at++, pool, pool_units, used);
    }
    pool[used++] = L'\0';  // Put keeps room for it
    ++count;

    for (;;) {
        while (IsBlank(*at)) ++at;
        if (*at == L'\0') break;
        if (count == max_words) {
            all_taken = false;  // more words than room for them
            break;
        }
        const std::size_t start = used;
        bool quoted = false;
        bool fits = true;
        while (*at != L'\0' && (quoted || !IsBlank(*at))) {
            if (*at == L'\\') {
                std::size_t backslashes = 0;
                while (*at == L'\\') {
                    ++backslashes;
                    ++at;
                }
                if (*at == L'"') {
                    for (std::size_t i = 0; i < backslashes / 2; ++i) fits = fits && Put(L'\\', pool, pool_units, used);
                    if (backslashes % 2 == 1) {
                        fits = fits && Put(L'"', pool, pool_units, used);
                        ++at;
                    }
                } else {
                    for (std::size_t i = 0; i < backslashes; ++i) fits = fits && Put(L'\\', pool, pool_units, used);
                }
                continue;
            }
            if (*at == L'"') {
                if (quoted && at[1] == L'"') {
                    fits = fits && Put(L'"', pool, pool_units, used);  // "" inside quotes: a quote
                    at += 2;
                    continue;
                }
                quoted = !quoted;
                ++at;
                continue;
            }
            fits = Put(*at++, pool, pool_units, used) && fits;
        }
        if (!fits) {
            all_taken = false;
            used = start;  // a word that does not fit is left out
            continue;
        }
        pool[used++] = L'\0';
        words[count++] = pool + start;
    }
    return count;
}
