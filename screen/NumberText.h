// The decimal text of a number, for every value the screens show.
#pragma once

#include <cstdint>

#include "platform/dos/ShortText.h"

ShortText<> NumberText(std::int32_t value);
