// Colours saved into the build tree's program never reach the install or
// the package: both are made from the program as it was linked, so they
// show the built-in colours whatever /C did in the build tree.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/BuiltProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Shell.h"

namespace fs = std::filesystem;

namespace {

const std::string kFrameRow = "  ►    Frame     Frame                                     Sample  ";

// The frame's pair as a program's /C shows it, keys from nowhere.
std::string FrameShown(const std::string& program) {
    const std::string shown = ShellOutput(ShellWord(program) + " /C </dev/null");
    const std::size_t at = shown.find(kFrameRow);
    return at == std::string::npos ? "(no frame row)" : shown.substr(at + kFrameRow.size(), 7);
}

// The build tree's program as it was, put back whatever the test does.
class KeptProgram {
public:
    KeptProgram() : path_(BuiltProgram()), kept_(path_ + ".kept") { fs::copy_file(path_, kept_); }
    ~KeptProgram() { std::rename(kept_.c_str(), path_.c_str()); }
    KeptProgram(const KeptProgram&) = delete;
    KeptProgram& operator=(const KeptProgram&) = delete;

private:
    std::string path_;
    std::string kept_;
};

bool Installed(const char* program) {
    return ShellOutput(std::string("command -v ") + program + " >/dev/null && echo yes") == "yes\n";
}

TEST(PackagedColours, AreTheBuiltInOnesAfterASaveIntoTheBuildTree) {
    const KeptProgram kept;
    const std::string saved = ShellOutput("printf '\\033[C\\r' | " + ShellWord(BuiltProgram()) + " /C");
    ASSERT_NE(saved.find("Colors saved in the program file"), std::string::npos) << saved;
    ASSERT_EQ(FrameShown(BuiltProgram()), "10 on 0");

    ScratchFolder prefix("IC");
    ASSERT_EQ(ShellOutput(ShellWord(STRUVU_CMAKE) + " --install " + ShellWord(STRUVU_BUILD_DIR) + " --prefix " +
                          ShellWord(prefix.HostPath()) + " >/dev/null && echo installed"),
              "installed\n");
    EXPECT_EQ(FrameShown(prefix.HostPath("bin/struvu")), " 9 on 0");

    if (!Installed("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed (Debian's dpkg; .ci/run installs it)";
    ScratchFolder out("PC");
    ASSERT_EQ(ShellOutput(ShellWord(STRUVU_CPACK) + " -G DEB --config " +
                          ShellWord(std::string(STRUVU_BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                          ShellWord(out.HostPath()) + " >/dev/null && dpkg-deb -x " + ShellWord(out.HostPath()) +
                          "/*.deb " + ShellWord(out.HostPath("root")) + " && echo unpacked"),
              "unpacked\n");
    EXPECT_EQ(FrameShown(out.HostPath("root/usr/bin/struvu")), " 9 on 0");
    // The packaged program is stripped, as lintian wants it.
    EXPECT_LT(fs::file_size(out.HostPath("root/usr/bin/struvu")), fs::file_size(BuiltProgram()));
}

}  // namespace
