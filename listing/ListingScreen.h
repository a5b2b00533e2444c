// The listing screen: its fixed frame, labels and headings, and the file
// summary (path, fields, records, record length, date of the last update).
#pragma once

void DrawListingFrame();
void ShowSummary();
