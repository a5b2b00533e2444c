// The terminal monitor and keyboard: the video page mirrored in a region of
// a real terminal (or written as lines on one that cannot place the cursor
// or is too small), and the terminal's keys (or a script's bytes) as PC key
// presses.
#pragma once

#include <cstdint>

#include "platform/pc/Monitor.h"
#include "platform/terminal/TerminalRenderer.h"

// What the environment says about the terminal.
struct TerminalChoice {
    bool usable = false;                     // it can place the cursor: TERM set and not "dumb"
    ColourMode colours = ColourMode::Ansi16; // TrueColour when COLORTERM is truecolor or 24bit,
                                             // NoColour when TERM names a kind without colour
    bool utf8 = true;                        // the locale's character set is UTF-8
};

// From the values of TERM and COLORTERM and the locale's character set
// (LocaleCodeset); any of them may be nullptr.
TerminalChoice ChooseTerminal(const char* term, const char* colorterm, const char* codeset);

// The character set named by the locale that LC_CTYPE takes from the
// environment: LC_ALL, else LC_CTYPE, else LANG, the first that is set and
// not empty; what follows the '.' of its name ("UTF-8" of "en_US.UTF-8",
// "utf8@latin" of "sr_RS.utf8@latin"), "" when the name has none (C, POSIX,
// a bare language). The locale itself is not loaded. Any may be nullptr.
const char* LocaleCodeset(const char* lc_all, const char* lc_ctype, const char* lang);

// The host start-up's entry point for a real terminal.
//
// Returns false and changes nothing when out_fd is not a terminal: the host
// then uses the plain monitor.
//
// The page is drawn in a region of 25 rows (24 on a terminal of 24 rows:
// rows 1 to 24 while row 25 shows nothing, else rows 2 to 25 with row 1
// gone up into the scrollback), each cell in its own colours. A terminal
// that cannot place the cursor (TERM unset, empty or "dumb"), or one
// narrower than 80 columns or shorter than 24 rows, gets the page as 25
// lines instead, as the plain monitor writes them, with no terminal code
// at all; a resize that gives room goes over to the region.
//
// Returns true once it has: saved the terminal's settings and installed the
// signal handlers (SIGINT as the break outside key reads; SIGTERM, SIGHUP,
// SIGQUIT and the crash signals restore the terminal first; SIGTSTP,
// SIGCONT, SIGWINCH: see TerminalModes.h), so the host must install none of
// its own for these; put in_fd in raw mode when it is a terminal; and filled
// in monitor and keyboard for ConnectHost. The colours come from COLORTERM,
// the glyphs from the locale's name (LocaleCodeset), the
// Esc timeout from ESCDELAY. Mode 7 (the host sets it when NO_COLOR is set)
// is shown in the monochrome attributes. in_fd may be a terminal or not (a
// script's bytes; its end makes every key read answer End), or -1 for no
// keys at all (every key read answers End).
//
// The monitor's finish (and a signal that ends the run) puts the terminal
// back as it found it (settings, cursor visible, autowrap on, colours reset)
// with the cursor at column 1 of the line below the lowest row that shows
// anything or the emulated cursor's row, whichever is lower, and the
// region's rows from there down in the terminal's own colours; a hang-up of
// the terminal during a key read ends the run as SIGHUP does.
//
// tty_fd, where it is not -1, is the terminal the keys come from once in_fd
// (a script's, or -1 for none) has none, as a pager takes them: its
// settings are saved and it is put in raw mode instead of in_fd's.
bool StartTerminalHost(int in_fd, int out_fd, Monitor& monitor, Keyboard& keyboard, int tty_fd = -1);

// What the terminal monitor has sent, for the benchmark.
struct TerminalOutputStats {
    std::uint32_t writes = 0;      // write() calls made for frames and console text
    std::uint64_t bytes = 0;       // bytes sent
    std::uint32_t frames = 0;      // updates that sent anything
    std::uint64_t last_frame_bytes = 0;
};
const TerminalOutputStats& TerminalStats();
