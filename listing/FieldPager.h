// The field pager: every field's name, type, length and decimals, two
// columns of sixteen a page, with a key prompt between pages.
#pragma once

void ListFields();

// The prompt between two tables' listings, as between two pages: Esc or
// Ctrl-C ends the run, any other key (or no key that can come) lets the
// next table follow.
void TablePrompt();
