// The display: the one monitor and keyboard the run is connected to, and
// what they are told. It keeps a mirror of what console output alone would
// have made of the page; once the page differs from it, the program has
// drawn on the screen directly and the monitor shows the whole page from
// then on. Internal to the platform, but for DisplayNewPage, which the
// listing calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/Monitor.h"

// Starts a run: the mirror becomes the page as it stands, the page counts as
// not drawn and the monitor as not finished. Call after ConnectHost and
// after the page and the mode are set up.
void DisplayReset();

// The console is about to write these bytes (count 0 for a change of the
// page that is not text, such as a clear or a mode switch). Notes a direct
// drawing first; while the page is not drawn the bytes go to the monitor's
// console text. Every byte also goes to the console tap, if one is set.
void DisplayBeforeConsole(const std::uint8_t* bytes, std::size_t count);

// The console has changed the page: the mirror becomes the page as it
// stands, so that only what the program changes itself counts as drawing.
void DisplayAfterConsole();

// An update point (a key read, or a delay when for_delay): notes a direct
// drawing and hands the page to the monitor, unless it shows no delays.
void DisplayUpdate(bool for_delay = false);

// The end of the run: the monitor's finish, once per run.
void DisplayFinish();

// True once the program has drawn on the screen directly during this run.
bool PageDrawn();

// The program starts a page of its own anew (a table's listing screen, the
// next page of its fields): what it draws there is new even where it shows
// what the page before did, as the same table named twice does.
void DisplayNewPage();

// What the program has done to the page directly since the monitor was last
// handed it (the last update it showed, or the start of the run); console
// text, clears and cursor moves do not count. A monitor that writes whole
// pages asks it while it is handed the page, so that a page the console
// only tidied (a prompt row cleared on the way out) is not written again,
// and a new page always is.
enum class DrawnSince : std::uint8_t {
    kNothing,  // the page is as the monitor was last handed it, but for the console's changes
    kDrawn,    // the program has changed cells of it
    kNewPage,  // the program has started a new page (DisplayNewPage)
};
DrawnSince DrawnSinceShown();

// The keyboard the run is connected to: a key read, whether a key waits,
// a delay.
KeyResult HostReadKey(KeyPress& key);
bool HostKeyWaiting();
void HostSleep(std::uint16_t delay_ms);

// True while a call into the host's monitor, keyboard or console tap has
// not returned. The run may not end then (ExitProgram stops the process):
// the host's frames would be left as no C++ leaves them.
bool HostCallUnderWay();

// Sees every byte the console writes, whatever the monitor is shown ("\r\n"
// for a line end); the test machine records the console this way. nullptr
// for none.
void SetConsoleTap(void (*tap)(const std::uint8_t* bytes, std::size_t count));
