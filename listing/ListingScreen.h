// The listing screen: its fixed frame, labels and headings, and the file
// summary (path, fields, records, record length, date of the last update).
// The summary's box is drawn by one routine wherever it stands, so that the
// colour screen's preview of the listing is the listing's own drawing.
#pragma once

#include <cstdint>

#include "run/ColourScheme.h"
#include "platform/dos/ShortText.h"

// What the summary rows show.
struct SummaryShown {
    // The path row's value: a longer one keeps its end, so its last 255
    // characters are all it may show (a whole path would be a 4 KiB copy),
    // and how many characters come before those.
    ShortText<> path;
    std::uint16_t path_cut = 0;
    std::int32_t field_count = 0;
    std::uint32_t record_count = 0;
    std::uint16_t record_length = 0;
    ShortText<> date;                // as the listing writes it ("12/22/2026")
    ShortText<> dialect;             // at the path row's end ("FoxPro 2 (.FPT memo)"); empty for
                                     // none, as for a dBASE III table
};

// The summary box: the double-sided box from (left, top) to (right,
// bottom), the rule under the path row, and the labels (label pair) and
// values (data pair) of the path row and the summary row, each where the
// listing has it, moved with the box's top left corner (the listing's box
// is 1, 1 to 80, 24). A value wider than its place takes room from the
// blanks around it, moving its neighbours as far as needed and never
// touching another item. A label or value that would reach the box's right
// side is left out.
void DrawSummaryBox(const ColourSet& colours, std::uint8_t left, std::uint8_t top, std::uint8_t right,
                    std::uint8_t bottom, const SummaryShown& shown);

// The whole listing screen but the fields: the summary box over rows 1 to
// 24 with the table's path and header values, and the column headings and
// divider below it, in the ActiveScheme. A new page, shown whatever the
// page before it showed.
void ShowSummary();

// Visual FoxPro's field flags as a field row shows them, in at most twelve
// characters: "sys", "null", "bin", "auto" (auto-increment, which is
// binary too) as the flags are set, a blank between; their initials where
// the words do not fit.
ShortText<> FieldFlagsText(std::uint8_t flags);
