// The decimal text of a number, for every value the screens show.
#pragma once

#include <cstdint>

#include "platform/dos/ShortText.h"

// At most 11 characters: a minus sign and ten digits.
ShortText<11> NumberText(std::int32_t value);
// The same for an unsigned count (a table's record count): ten digits at most.
ShortText<11> CountText(std::uint32_t value);
