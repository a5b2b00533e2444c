// Names as a shell hands them over: several tables listed in turn (a
// glob's), one that cannot be opened reported and the next one listed,
// the prompt between tables; words that name host paths or can only be
// paths taken as names, options as options, "--" ending the options, and
// folders reported as folders. One-component absolute paths are tried in
// a folder of their own under chroot, as root.
#include <elf.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/BuiltProgram.h"
#include "tests/support/ChildRun.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Shell.h"
#include "tools/TableWriter.h"

namespace {

// The paths on the screens' path rows, in the order they stand in out.
std::vector<std::string> PathRows(const std::string& out) {
    std::vector<std::string> paths;
    const std::string label = "║ File : ";
    for (std::size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1)) {
        const std::size_t from = at + label.size();
        const std::size_t end = out.find(' ', from);
        paths.push_back(out.substr(from, end - from));
    }
    return paths;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

ChildOutcome RunShell(const ScratchFolder& folder, const std::string& script) {
    ChildRun run;
    run.program = "/bin/sh";
    run.working_directory = folder.HostPath();
    std::string text = script;
    for (std::size_t at = text.find("{B}"); at != std::string::npos; at = text.find("{B}", at)) {
        text.replace(at, 3, ShellWord(BuiltProgram()));
    }
    run.arguments = {"-c", text};
    run.input = InputKind::DevNull;
    return RunProgram(run);
}

class ShellNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.HostPath().empty());
        TableLayout customer;
        customer.fields = CustomerFields();
        folder.Write("customer.dbf", customer);
        folder.Write("-dash.dbf", customer);
        TableLayout hundred;
        hundred.fields = NumberedFields(100);
        folder.Write("flds100.dbf", hundred);
        TableLayout sixteen;
        sixteen.fields = NumberedFields(16);
        folder.Write("flds16.dbf", sixteen);
        folder.Folder("sub");
    }
    ScratchFolder folder{"SN"};
};

struct NamesCase {
    const char* what;
    std::string script;                // for sh -c: {B} the built program, in the scratch folder
    std::vector<std::string> listed;   // the path rows, in order (names in the scratch folder)
    std::string err;                   // standard error, whole ({F} the folder's DOS form)
    int status;
};

TEST_F(ShellNames, EveryTableNamedIsListedInTurn) {
    const std::string missing = "Error Reported #   2 File Not Found : {F}\\NOSUCH.DBF\n";
    const NamesCase cases[] = {
        {"a glob's names, in its order", "{B} f*.dbf", {"FLDS100.DBF", "FLDS100.DBF", "FLDS100.DBF", "FLDS100.DBF",
                                                       "FLDS16.DBF"}, "", 0},
        {"one that cannot be opened, between two", "{B} customer nosuch flds16",
         {"CUSTOMER.DBF", "CUSTOMER.DBF", "FLDS16.DBF"}, missing, 1},
        {"the last cannot be opened", "{B} flds16 nosuch", {"FLDS16.DBF", "FLDS16.DBF"}, missing, 1},
        // An empty name is a name no file has, reported in its place: the
        // folder it was looked for in, with nothing after it.
        {"an empty name between two", "{B} customer '' flds16", {"CUSTOMER.DBF", "CUSTOMER.DBF", "FLDS16.DBF"},
         "Error Reported #   2 File Not Found : {F}\\\n", 1},
        {"an empty name alone", "{B} ''", {}, "Error Reported #   2 File Not Found : {F}\\\n", 1},
        {"an empty name after --", "{B} -- '' customer", {"CUSTOMER.DBF"}, "Error Reported #   2 File Not Found : {F}\\\n", 1},
        {"options wherever they stand", "{B} customer /I flds16", {}, "", 0},
        {"find -exec ... {} +", "find . -name 'c*.dbf' -exec {B} {} +", {"CUSTOMER.DBF"}, "", 0},
        // The same screen again is the next table's listing all the same.
        {"the same table twice", "{B} flds16 flds16", {"FLDS16.DBF", "FLDS16.DBF"}, "", 0},
        {"one table by two names", "{B} flds16.dbf ./FLDS16.DBF", {"FLDS16.DBF", "FLDS16.DBF"}, "", 0},
        {"the same table twice through cat", "{B} customer customer | cat", {"CUSTOMER.DBF", "CUSTOMER.DBF"}, "", 0},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildOutcome run = RunShell(folder, c.script);
        std::vector<std::string> expected;
        for (const std::string& name : c.listed) expected.push_back(folder.DosPath(name));
        EXPECT_EQ(PathRows(run.out), expected) << run.out.substr(0, 3000);
        std::string err = c.err;
        if (const std::size_t at = err.find("{F}"); at != std::string::npos) err.replace(at, 3, folder.DosPath());
        EXPECT_EQ(run.err, err);
        EXPECT_EQ(run.exit_code, c.status);
    }
}

// With keys, the prompt between two tables waits as the one between two
// pages does: Esc there ends the run, a space shows the next table.
TEST_F(ShellNames, ThePromptBetweenTablesTakesItsKey) {
    struct KeyCase {
        const char* keys;
        std::vector<std::string> listed;
        std::size_t prompts;  // screens printed at a prompt
    } const cases[] = {
        {"\x1b", {"CUSTOMER.DBF"}, 1},
        {" ", {"CUSTOMER.DBF", "FLDS16.DBF"}, 1},
        {" \x1b", {"CUSTOMER.DBF", "FLDS16.DBF"}, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.keys);
        const ChildOutcome run = RunProgram(TypeAhead(folder.HostPath(), {"customer", "flds16"}, c.keys));
        std::vector<std::string> expected;
        for (const std::string& name : c.listed) expected.push_back(folder.DosPath(name));
        EXPECT_EQ(PathRows(run.out), expected);
        EXPECT_EQ(Count(run.out, "Any Key to Continue [ESC to Quit]"), c.prompts);
        EXPECT_EQ(run.exit_code, 0);
    }
}

// Words that name a host path, or can only be one, are names; the options
// stay options; "--" ends them.
TEST_F(ShellNames, PathsAreNamesAndOptionsStayOptions) {
    const std::string title = "STRUVU - 3.1";
    struct WordCase {
        std::string script;
        std::string shows;   // the start of the first line that is not blank
        int status;
    } const cases[] = {
        {"{B} -- -dash.dbf", "║ File : " + folder.DosPath("-DASH.DBF"), 0},
        {"{B} -- -dash", "║ File : " + folder.DosPath("-DASH.DBF"), 0},
        {"{B} -dash.dbf", "║ File : " + folder.DosPath("-DASH.DBF"), 0},
        {"{B} " + folder.HostPath("customer.dbf"), "║ File : " + folder.DosPath("CUSTOMER.DBF"), 0},
        {"{B} -- " + folder.HostPath("customer.dbf"), "║ File : " + folder.DosPath("CUSTOMER.DBF"), 0},
        {"{B} sub/", "Error Reported #   5 Is A Folder : " + folder.DosPath("SUB"), 1},
        {"{B} sub", "Error Reported #   5 Is A Folder : " + folder.DosPath("SUB"), 1},
        {"{B} " + folder.HostPath(), "Error Reported #   5 Is A Folder : " + folder.DosPath(), 1},
        {"{B} /tmp", "Error Reported #   5 Is A Folder : C:\\TMP", 1},
        {"{B} /I", title, 0},
        {"{B} -i", title, 0},
        {"{B} /XI", "Incorrect Option: X", 2},
        {"{B} -c", "", 0},  // the colour screen: nobody to answer, nothing changed
        {"{B} / - customer", "║ File : " + folder.DosPath("CUSTOMER.DBF"), 0},
        {"{B} --", "Syntax : STRUVU filename[.DBF]", 2},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.script);
        const ChildOutcome run = RunShell(folder, c.script);
        // No word but the option group with an X is taken for one.
        EXPECT_EQ(run.out.find("Incorrect Option") != std::string::npos, c.shows.starts_with("Incorrect"));
        EXPECT_NE(run.out.find(c.shows), std::string::npos) << run.out.substr(0, 600);
        EXPECT_EQ(run.exit_code, c.status);
    }
}

// Whether a program file is linked statically: no interpreter named in
// its program headers.
bool IsStatic(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(Elf64_Ehdr)) return false;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        const std::size_t at = header.e_phoff + static_cast<std::size_t>(i) * header.e_phentsize;
        if (at + sizeof(Elf64_Phdr) > bytes.size()) return false;
        Elf64_Phdr program_header;
        std::memcpy(&program_header, bytes.data() + at, sizeof program_header);
        if (program_header.p_type == PT_INTERP) return false;
    }
    return true;
}

// "/customers.dbf", "/info.dbf", "/roads.dbf" at the root of a tree: the
// program and its tables alone in a folder that chroot makes the root.
TEST(OneComponentPaths, AtTheRootAreTablesNotOptions) {
    if (geteuid() != 0) GTEST_SKIP() << "chroot needs root (CI runs as root)";
    if (!IsStatic(BuiltProgram())) GTEST_SKIP() << "the program is not linked statically (the release build is)";
    ScratchFolder root{"SC"};
    ASSERT_FALSE(root.HostPath().empty());
    root.Copy(BuiltProgram(), "struvu");
    ASSERT_EQ(chmod(root.HostPath("struvu").c_str(), 0755), 0);
    TableLayout customer;
    customer.fields = CustomerFields();
    root.Write("customers.dbf", customer);
    root.Write("info.dbf", customer);
    root.Folder("data");
    struct RootCase {
        std::vector<std::string> words;
        std::string shows;
        int status;
    } const cases[] = {
        // The path row shows the long name by its alias or its own name.
        {{"/customers.dbf"}, "║ File : C:\\CUSTOM", 0},
        {{"/info.dbf"}, "║ File : C:\\INFO.DBF", 0},
        {{"/customers"}, "║ File : C:\\CUSTOM", 0},
        {{"/c"}, "Color Configuration", 0},  // no /c nor /c.dbf there: the option
        {{"/roads.dbf"}, "Error Reported #   2 File Not Found : C:\\ROADS.DBF\n", 1},
        {{"/data"}, "Error Reported #   5 Is A Folder : C:\\DATA\n", 1},
        {{"/"}, "Syntax : STRUVU filename[.DBF]\n", 2},
        {{"/I"}, "STRUVU - 3.1", 0},
        {{"/XI"}, "Incorrect Option: X\n", 2},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.words.front());
        ChildRun run;
        run.program = "/usr/sbin/chroot";
        run.working_directory = "/";
        run.arguments = {root.HostPath(), "/struvu"};
        for (const std::string& word : c.words) run.arguments.push_back(word);
        run.input = InputKind::DevNull;
        const ChildOutcome outcome = RunProgram(run);
        EXPECT_NE(outcome.out.find(c.shows), std::string::npos) << outcome.out.substr(0, 600) << outcome.err;
        EXPECT_EQ(outcome.exit_code, c.status);
    }
}

}  // namespace
