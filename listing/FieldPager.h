// The field pager: every field's name, type, length and decimals, two
// columns of sixteen a page, with a key prompt between pages.
#pragma once

void ListFields();
