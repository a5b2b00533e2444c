// The Windows host's keyboard for standard input that is not a console (a
// script's keys from a pipe or a file): its bytes decoded as a terminal's
// keys are, with the Esc timeout from ESCDELAY; at the end of the input a
// waiting Esc is the Esc key, and every key read after it answers End.
#pragma once

#include "platform/pc/Monitor.h"

Keyboard WindowsByteKeyboard();

