// The install and the Debian package, made from this build as a user or a
// packager makes them: the files each puts in place, the package's
// control fields, lintian's verdict and the packaged program running.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/BuiltProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Shell.h"

namespace fs = std::filesystem;

namespace {

bool Installed(const char* program) {
    return ShellOutput(std::string("command -v ") + program + " >/dev/null && echo yes") == "yes\n";
}

// A command's standard output and error together, then "status N".
std::string WithStatus(const std::string& command) {
    return ShellOutput("{ " + command + "; } 2>&1; echo \"status $?\"");
}

TEST(Install, PutsTheProgramItsManualPageAndTheReadmeUnderThePrefix) {
    ScratchFolder prefix("IN");
    ASSERT_FALSE(prefix.HostPath().empty());
    const std::string installed = WithStatus(ShellWord(STRUVU_CMAKE) + " --install " +
                                             ShellWord(STRUVU_BUILD_DIR) + " --prefix " +
                                             ShellWord(prefix.HostPath()) + " >/dev/null");
    ASSERT_TRUE(installed.ends_with("status 0\n")) << installed;
    for (const char* file : {"bin/struvu", "share/man/man1/struvu.1", "share/doc/struvu/README.md"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix.HostPath(file))) << file;
    }
    EXPECT_EQ(access(prefix.HostPath("bin/struvu").c_str(), X_OK), 0);
    EXPECT_EQ(WithStatus(ShellWord(prefix.HostPath("bin/struvu")) + " --version"),
              "STRUVU 3.1\nbuild " STRUVU_BUILD_VERSION "\nstatus 0\n");
}

TEST(Package, DebInstallsTheProgramAndItsCompressedManualPageAndLintianFindsNoError) {
    for (const char* tool : {"dpkg-deb", "lintian"}) {
        if (!Installed(tool)) {
            GTEST_SKIP() << tool
                         << " is not installed (Debian's dpkg and lintian packages; .ci/run installs them)";
        }
    }
    ScratchFolder out("PK");
    ASSERT_FALSE(out.HostPath().empty());
    const std::string made = WithStatus(ShellWord(STRUVU_CPACK) + " -G DEB --config " +
                                 ShellWord(std::string(STRUVU_BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                                 ShellWord(out.HostPath()) + " >/dev/null");
    ASSERT_TRUE(made.ends_with("status 0\n")) << made;
    std::string deb;
    for (const fs::directory_entry& entry : fs::directory_iterator(out.HostPath())) {
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    }
    ASSERT_FALSE(deb.empty()) << "no .deb in " << out.HostPath();
    std::string arch = ShellOutput("dpkg --print-architecture");
    if (!arch.empty()) arch.pop_back();  // its line end
    EXPECT_EQ(fs::path(deb).filename().string(), "struvu_" STRUVU_BUILD_VERSION "_" + arch + ".deb");

    const std::string fields =
        ShellOutput("dpkg-deb -f " + ShellWord(deb) + " Package Version Section Depends");
    EXPECT_TRUE(fields.starts_with("Package: struvu\nVersion: " STRUVU_BUILD_VERSION "\nSection: utils\n"))
        << fields;
    // Found by dpkg-shlibdeps: the C library where the program links it
    // (a static build depends on nothing).
    const bool links_libc =
        ShellOutput("ldd " + ShellWord(BuiltProgram()) + " 2>/dev/null | grep -c libc.so") != "0\n";
    const std::size_t depends = fields.find("Depends: ");
    EXPECT_EQ(depends != std::string::npos, links_libc) << fields;
    if (links_libc) {
        EXPECT_NE(fields.find("libc6 (>= ", depends), std::string::npos) << fields;
    }
    const std::string description = ShellOutput("dpkg-deb -f " + ShellWord(deb) + " Description");
    // The dialects the program lists, as the manual's NAME line gives them.
    EXPECT_TRUE(description.starts_with(
        "show the structure of dBASE tables (dBASE III to 7, FoxPro, Clipper)\n struvu shows"))
        << description;
    EXPECT_NE(description.find("Visual FoxPro"), std::string::npos) << description;
    EXPECT_NE(description.find("--json"), std::string::npos) << description;

    const std::string files = ShellOutput("dpkg-deb -c " + ShellWord(deb) + " | awk '{print $1, $2, $6}'");
    for (const char* entry : {"-rwxr-xr-x root/root ./usr/bin/struvu\n",
                              "-rw-r--r-- root/root ./usr/share/man/man1/struvu.1.gz\n",
                              "-rw-r--r-- root/root ./usr/share/doc/struvu/copyright\n",
                              "-rw-r--r-- root/root ./usr/share/doc/struvu/changelog.gz\n"}) {
        EXPECT_NE(files.find(entry), std::string::npos) << entry << files;
    }

    // The licence: MIT, which Debian's copyright format calls Expat.
    const std::string copyright = ShellOutput("dpkg-deb --fsys-tarfile " + ShellWord(deb) +
                                              " | tar -xOf - ./usr/share/doc/struvu/copyright");
    EXPECT_NE(copyright.find("\nLicense: Expat\n Permission is hereby granted"), std::string::npos) << copyright;

    // lintian's errors and warnings, none expected (its note that it runs
    // as root goes to standard error and is left out).
    EXPECT_EQ(WithStatus("lintian --fail-on error,warning " + ShellWord(deb) + " 2>/dev/null"), "status 0\n");

    // Unpacked: the program runs and its manual page is the project's, compressed.
    ScratchFolder root("RT");
    ASSERT_EQ(WithStatus("dpkg-deb -x " + ShellWord(deb) + " " + ShellWord(root.HostPath())), "status 0\n");
    EXPECT_EQ(WithStatus(ShellWord(root.HostPath("usr/bin/struvu")) + " --version"),
              "STRUVU 3.1\nbuild " STRUVU_BUILD_VERSION "\nstatus 0\n");
    EXPECT_EQ(WithStatus("gzip -dc " + ShellWord(root.HostPath("usr/share/man/man1/struvu.1.gz")) +
                         " | cmp - " + ShellWord(STRUVU_MAN_PAGE)),
              "status 0\n");
}

}  // namespace
