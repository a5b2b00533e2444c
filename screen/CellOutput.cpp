// Direct cell output into the text page at ScreenAdapter.segment, with the
// retrace wait before each access when ScreenAdapter.snow_check is set.
#include "screen/CellOutput.h"

#include <bit>
#include <cstring>

#include "platform/pc/Machine.h"
#include "screen/Adapter.h"

// Most calls here turn a column and row into a byte offset with CellOffset, cut the run to what is
// left of the page and store it cell by cell. The block moves take raw pointers instead and find
// the page from the address on the screen side. All of them read ScreenAdapter, so InitScreen has
// to run first for its values to fit the machine. With snow_check set, each cell gets its own
// retrace wait, with interrupts disabled only around that one cell.
static_assert(std::endian::native == std::endian::little,
              "a cell is stored as one word: character low, attribute high");

namespace {

// 25 rows of 80 cells at 2 bytes each.
constexpr std::uint16_t kScreenBytes = 4000;

// How many of count cells fit between the byte offset and the end of the
// page; a run that would pass column 80 of row 25 stops at the last cell.
std::uint16_t CellsToEnd(std::uint16_t offset, std::uint16_t count) {
    // CellOffset wraps to 16 bits, so row 0 gives an offset above 65000 and ends here too; without
    // this test the subtraction below would go negative and wrap into a large room.
    if (offset >= kScreenBytes) return 0;
    // Column 80 of row 25 is at offset 3998, which leaves (4000 - 3998) / 2 = 1 cell.
    const std::uint16_t room = static_cast<std::uint16_t>((kScreenBytes - offset) / 2);
    return count < room ? count : room;
}

// The same for a pointer handed to a block move: counted against the page it
// points into, or unchanged when it points into neither page.
std::uint16_t CellsToPageEnd(const std::uint8_t* at, std::uint16_t count) {
    const std::uint16_t segments[2] = {kMonoSegment, kColourSegment};
    const auto where = reinterpret_cast<std::uintptr_t>(at);
    for (const std::uint16_t segment : segments) {
        const auto page = reinterpret_cast<std::uintptr_t>(VideoBuffer(segment));
        if (where >= page && where < page + kScreenBytes) {
            // The difference is below 4000, so it fits 16 bits. A pointer to the start of row 25
            // is 3840 bytes in, and a count of 100 comes back as 80.
            return CellsToEnd(static_cast<std::uint16_t>(where - page), count);
        }
    }
    return count;
}

// Copying bytes lets a cell lie at an odd address in the caller's memory.
void StoreCell(std::uint8_t* at, std::uint16_t cell) { std::memcpy(at, &cell, 2); }
std::uint16_t LoadCell(const std::uint8_t* at) {
    std::uint16_t cell;
    std::memcpy(&cell, at, 2);
    return cell;
}

}  // namespace

void WaitForRetrace() {
    for (;;) {
        const std::uint8_t status = ReadPort(kCgaStatusPort);
        if (status & 0x08) return;     // a vertical retrace is under way
        if (!(status & 0x01)) break;   // not in a horizontal retrace: wait for the next
    }
    // A horizontal retrace already under way has been let pass, so the caller gets the next one
    // from its start.
    while (!(ReadPort(kCgaStatusPort) & 0x01)) {
    }
}

void PutText(std::uint8_t column, std::uint8_t row, std::uint8_t attr, const std::uint8_t* chars,
             std::uint16_t count) {
    const std::uint16_t start = CellOffset(column, row);
    std::uint16_t n = CellsToEnd(start, count);
    if (n == 0) return;
    std::uint8_t* cell = VideoBuffer(ScreenAdapter.segment) + start;
    const std::uint8_t* ch = chars;
    const std::uint16_t high = static_cast<std::uint16_t>(attr << 8);
    if (ScreenAdapter.snow_check == 1) {
        for (; n != 0; --n, cell += 2) {
            // The word is built before interrupts go off, which keeps that stretch short; an
            // interrupt between the wait and the store could use up the retrace.
            const std::uint16_t word = static_cast<std::uint16_t>(high | *ch++);
            DisableInterrupts();
            WaitForRetrace();
            StoreCell(cell, word);
            EnableInterrupts();
        }
    } else {
        for (; n != 0; --n, cell += 2) StoreCell(cell, static_cast<std::uint16_t>(high | *ch++));
    }
}

// Only character bytes are written: the step of 2 passes over the attributes, so the colours
// already there stay.
void PutChars(std::uint8_t column, std::uint8_t row, const ShortText<>& text) {
    const std::uint16_t start = CellOffset(column, row);
    std::uint16_t n = CellsToEnd(start, text.length);
    if (n == 0) return;
    std::uint8_t* cell = VideoBuffer(ScreenAdapter.segment) + start;
    const std::uint8_t* ch = text.chars;
    if (ScreenAdapter.snow_check == 1) {
        for (; n != 0; --n, cell += 2) {
            const std::uint8_t next = *ch++;
            DisableInterrupts();
            WaitForRetrace();
            *cell = next;
            EnableInterrupts();
        }
    } else {
        for (; n != 0; --n, cell += 2) *cell = *ch++;
    }
}

void PutAttrs(std::uint8_t column, std::uint8_t row, std::uint8_t attr, std::uint16_t count) {
    const std::uint16_t start = CellOffset(column, row);
    std::uint16_t n = CellsToEnd(start, count);
    if (n == 0) return;
    // The extra 1 starts the run on the attribute byte, and the characters stay as they are.
    std::uint8_t* cell = VideoBuffer(ScreenAdapter.segment) + start + 1;
    if (ScreenAdapter.snow_check == 1) {
        for (; n != 0; --n, cell += 2) {
            DisableInterrupts();
            WaitForRetrace();
            *cell = attr;
            EnableInterrupts();
        }
    } else {
        for (; n != 0; --n, cell += 2) *cell = attr;
    }
}

void CopyFromScreen(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count) {
    std::uint16_t n = CellsToPageEnd(source, count);
    if (ScreenAdapter.snow_check == 1) {
        for (; n != 0; --n, source += 2, destination += 2) {
            DisableInterrupts();
            WaitForRetrace();
            // Only this read touches the video buffer; the store into memory can wait until
            // interrupts are on again.
            const std::uint16_t word = LoadCell(source);
            EnableInterrupts();
            StoreCell(destination, word);
        }
    } else {
        for (; n != 0; --n, source += 2, destination += 2) StoreCell(destination, LoadCell(source));
    }
}

void CopyToScreen(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count) {
    // The limit applies to the screen side, here the destination; the source must hold n whole
    // cells.
    std::uint16_t n = CellsToPageEnd(destination, count);
    if (ScreenAdapter.snow_check == 1) {
        for (; n != 0; --n, source += 2, destination += 2) {
            const std::uint16_t word = LoadCell(source);
            DisableInterrupts();
            WaitForRetrace();
            StoreCell(destination, word);
            EnableInterrupts();
        }
    } else {
        for (; n != 0; --n, source += 2, destination += 2) StoreCell(destination, LoadCell(source));
    }
}
