// make_samples: writes the sample tables into a folder (samples/ when none
// is given), so that the committed samples can always be made again.
#include <cstdio>
#include <string>

#include "tools/TableWriter.h"

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "samples";
    int failures = 0;
    for (const SampleTable& sample : SampleTables()) {
        const std::string path = folder + "/" + sample.file_name;
        if (!WriteTable(path, sample.layout)) {
            std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
