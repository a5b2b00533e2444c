// Runs the listing on the test machine with the table state a case gives:
// the FieldTable loaded from a table file's bytes, the DisplayPath, the
// reader's outcome and the colour scheme, then ListFields (or another step)
// and the program's common way out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/ColourScheme.h"
#include "platform/test/TestMachine.h"
#include "table/DbfStructure.h"
#include "tools/TableWriter.h"

using Page = std::array<std::uint8_t, kVideoPageBytes>;

struct ListingCase {
    TableLayout table;                               // the file the structure comes from
    std::string path = "C:\\DATA\\CUSTOMER.DBF";   // the DisplayPath
    std::optional<std::int16_t> field_count;       // default: from the header length
    std::optional<ReadStatusState> read_status;    // default: every descriptor read whole
    std::vector<std::string> findings;             // what the table's checks found (each one
                                                   // that loses data); default none
    std::optional<ActiveSchemeState> scheme;       // default: what SelectScheme chooses
    void (*step)() = nullptr;                      // default: ListFields
};

// The customer table of the example screen: 5 fields, 987 records, record
// length 87, updated 3/7/89.
ListingCase CustomerCase();

// A table of count numbered fields (FIELD001 ...), header as a dBASE III
// program writes it.
ListingCase NumberedCase(std::size_t count);

TestMachineResult RunListing(const ListingCase& listing, TestMachineSetup setup = {});

// Rows from..to of the page as UTF-8, trailing blanks removed, one '\n'
// after each row.
std::string Rows(const Page& page, int from, int to);

// count cells from (column, row) as bytes, trailing blanks removed.
std::string Cells(const Page& page, int column, int row, int count);

// The attribute plane of a row: one letter per cell, f for the frame's 09h,
// l for the labels' 0Ch, d for the data's 0Fh, ? for anything else.
std::string AttrRow(const Page& page, int row);
