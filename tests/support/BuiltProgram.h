// Where the tests find the built program and the committed sample tables.
#pragma once

#include <string>

// The program as the build made it (a host path).
const std::string& BuiltProgram();

// The samples folder of the project, and a sample in it by its file name.
std::string SamplesFolder();
std::string SamplePath(const std::string& file_name);
