// The built struvu.exe and the samples, as the build names them (no
// memcheck under Wine).
#include "tests/support/BuiltProgram.h"

const std::string& BuiltProgram() {
    static const std::string path = STRUVU_BINARY;
    return path;
}

std::string SamplesFolder() { return STRUVU_SAMPLES; }

std::string SamplePath(const std::string& file_name) { return SamplesFolder() + "/" + file_name; }
