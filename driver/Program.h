// The program's entry: the start-up sequence from the run time's start-up
// to the listing and the way out.
#pragma once

[[noreturn]] void StruvuMain();
