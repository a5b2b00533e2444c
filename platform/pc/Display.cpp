// The display: the connected monitor and keyboard, the console mirror and
// the moment the program first draws on the screen directly.
#include "platform/pc/Display.h"

#include <cstring>

namespace {

// Until start-up connects the host, a monitor that shows nothing and a
// keyboard that has no keys.
void NoConsoleText(const std::uint8_t*, std::size_t) {}
void NoUpdate(const MachineState&, bool) {}
KeyResult NoKey(KeyPress&) { return KeyResult::End; }
bool NoKeyWaiting() { return false; }
void NoSleep(std::uint16_t) {}

struct DisplayState {
    Monitor monitor{NoConsoleText, NoUpdate, NoUpdate};  // where the page is shown
    Keyboard keyboard{NoKey, NoKeyWaiting, NoSleep};     // where key presses come from
    bool page_drawn = false;  // the program has drawn directly; stays true for the run
    bool finished = false;    // the monitor's finish has been called in this run
    bool drawn_since_shown = false;  // the page changed directly since it was last shown
    bool new_page = false;           // the program started a new page since it was last shown
    void (*console_tap)(const std::uint8_t*, std::size_t) = nullptr;  // sees all console bytes
    // The page as the monitor was last handed it, with the console's changes
    // since. Until the program first draws directly it is also the page as
    // console output alone made it: every change the console makes is
    // copied into it, and an update that finds no drawing hands the monitor
    // that same page. So one copy tells both a drawing since the last update
    // and the first drawing of the run.
    std::uint8_t mirror[kVideoPageBytes] = {};
    int host_calls = 0;  // calls into the monitor, the keyboard or the tap not yet returned
};

DisplayState display;  // written only here

// Counts a call into the host's code while it lasts (HostCallUnderWay).
struct HostCall {
    HostCall() { ++display.host_calls; }
    ~HostCall() { --display.host_calls; }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;
};

const std::uint8_t* ShownPage() { return VideoBuffer(DisplayedSegment()); }

// Once the page differs from what the console made of it, someone else drew.
bool NoteDrawing() {
    if (std::memcmp(ShownPage(), display.mirror, kVideoPageBytes) != 0) {
        display.drawn_since_shown = true;
        display.page_drawn = true;
    }
    return display.page_drawn;
}

// The monitor has been handed the page as it stands.
void NoteShown() {
    std::memcpy(display.mirror, ShownPage(), kVideoPageBytes);
    display.drawn_since_shown = false;
    display.new_page = false;
}

}  // namespace

void ConnectHost(const Monitor& monitor, const Keyboard& keyboard) {
    display.monitor = monitor;
    display.keyboard = keyboard;
}

void DisplayReset() {
    NoteShown();
    display.page_drawn = false;
    display.finished = false;
}

void DisplayBeforeConsole(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) {
        NoteDrawing();
        return;
    }
    const HostCall call;
    if (display.console_tap != nullptr) display.console_tap(bytes, count);
    // Checked at the time of the write, so that text written before the
    // first direct drawing reaches the host as text, and text after it only
    // within the page.
    if (!NoteDrawing()) display.monitor.console_text(bytes, count);
}

void DisplayAfterConsole() {
    std::memcpy(display.mirror, ShownPage(), kVideoPageBytes);
}

void DisplayUpdate(bool for_delay) {
    NoteDrawing();
    if (for_delay && !display.monitor.update_before_delay) return;
    {
        const HostCall call;
        display.monitor.update(MachineView(), display.page_drawn);
    }
    NoteShown();
}

void DisplayFinish() {
    if (display.finished) return;
    display.finished = true;
    NoteDrawing();
    {
        const HostCall call;
        display.monitor.finish(MachineView(), display.page_drawn);
    }
    NoteShown();
}

bool PageDrawn() { return display.page_drawn; }

void DisplayNewPage() { display.new_page = true; }

DrawnSince DrawnSinceShown() {
    if (display.new_page) return DrawnSince::kNewPage;
    return display.drawn_since_shown ? DrawnSince::kDrawn : DrawnSince::kNothing;
}

KeyResult HostReadKey(KeyPress& key) {
    const HostCall call;
    return display.keyboard.read_key(key);
}

bool HostKeyWaiting() {
    const HostCall call;
    return display.keyboard.key_waiting();
}

void HostSleep(std::uint16_t delay_ms) {
    const HostCall call;
    display.keyboard.sleep_ms(delay_ms);
}

bool HostCallUnderWay() { return display.host_calls != 0; }

void SetConsoleTap(void (*tap)(const std::uint8_t* bytes, std::size_t count)) {
    display.console_tap = tap;
}
