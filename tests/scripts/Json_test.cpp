// --json as a script reads it: every line of the output parsed by Python's
// json module and by jq, and each member compared, for tables whole and
// damaged, names holding quotes, backslashes, control bytes, code page 437
// letters and UTF-8 (valid and not), and names that cannot be read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/BuiltProgram.h"
#include "tests/support/ChildRun.h"
#include "tests/support/ScratchFolder.h"
#include "tools/TableWriter.h"

namespace {

// One member of one object: the object's line (0-based), the member's path
// ("fields.0.name"; "fields.#" the count of its items), and its value as JSON with every character outside
// ASCII escaped (as json.dumps and jq -a write it).
struct MemberCase {
    std::size_t line;
    std::string path;
    std::string value;
};

// Python's reading of the lines: for each case, the member's value.
constexpr const char* kPythonReader = R"(
import json, sys
lines = sys.stdin.buffer.read().split(b"\n")
assert lines[-1] == b"", "the output ends with a line end"
objects = [json.loads(line.decode("utf-8")) for line in lines[:-1]]
print(len(objects))
for case in sys.argv[1:]:
    line, path = case.split(" ", 1)
    value = objects[int(line)]
    for key in path.split("."):
        if key == "#":
            value = len(value)
        else:
            value = value[int(key)] if isinstance(value, list) else value[key]
    print(json.dumps(value, ensure_ascii=True, separators=(",", ":")))
)";

// The member's path as jq names it: ".fields[0].name".
std::string JqPath(const std::string& path) {
    std::string jq;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('.', start);
        if (end == std::string::npos) end = path.size();
        const std::string key = path.substr(start, end - start);
        const bool index = !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
        jq += key == "#" ? " | length" : index ? "[" + key + "]" : "." + key;
        start = end + 1;
    }
    return jq;
}

ChildOutcome Read(const std::string& program, std::vector<std::string> arguments, const std::string& input) {
    ChildRun run;
    run.program = program;
    run.working_directory = "/";
    run.arguments = std::move(arguments);
    run.input = InputKind::Pipe;
    run.typed = {TypedChunk{0, 0, input}};
    return RunProgram(run);
}

// Each member as Python reads it and as jq reads it, against the cases.
void ExpectMembers(const std::string& out, std::size_t objects, const std::vector<MemberCase>& cases) {
    std::vector<std::string> python_args = {"-c", kPythonReader};
    std::string expected = std::to_string(objects) + "\n";
    for (const MemberCase& c : cases) {
        python_args.push_back(std::to_string(c.line) + " " + c.path);
        expected += c.value + "\n";
    }
    const ChildOutcome python = Read("/usr/bin/python3", python_args, out);
    EXPECT_EQ(python.err, "");
    EXPECT_EQ(python.exit_code, 0);
    EXPECT_EQ(python.out, expected);

    // jq, one case at a time: line by line (-s gathers the objects of the
    // stream), compact and in ASCII.
    ASSERT_EQ(Read("/usr/bin/jq", {"-s", "length"}, out).out, std::to_string(objects) + "\n");
    for (const MemberCase& c : cases) {
        SCOPED_TRACE("jq " + c.path);
        const std::string filter = ".[" + std::to_string(c.line) + "]" + JqPath(c.path);
        const ChildOutcome jq = Read("/usr/bin/jq", {"-s", "-c", "-a", filter}, out);
        EXPECT_EQ(jq.err, "");
        EXPECT_EQ(jq.out, c.value + "\n");
    }
}

// A path as a JSON string: its backslashes and quotes escaped.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char ch : text) {
        if (ch == '\\' || ch == '"') quoted += '\\';
        quoted += ch;
    }
    return quoted + "\"";
}

ChildOutcome RunJson(const ScratchFolder& folder, std::vector<std::string> names) {
    ChildRun run;
    run.working_directory = folder.HostPath();
    run.arguments = {"--json"};
    for (std::string& name : names) run.arguments.push_back(std::move(name));
    run.input = InputKind::DevNull;
    return RunProgram(run);
}

class JsonOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.HostPath().empty());
        if (access("/usr/bin/python3", X_OK) != 0 || access("/usr/bin/jq", X_OK) != 0) {
            GTEST_SKIP() << "python3 and jq are needed (.ci/run installs them)";
        }
    }
    ScratchFolder folder{"SJ"};
};

TEST_F(JsonOutput, EveryMemberOfAWholeTable) {
    TableLayout customer;
    customer.fields = CustomerFields();
    customer.year = 124;
    customer.month = 2;
    customer.day = 29;
    customer.records.assign(987, {});  // blank records: the file holds what the header counts
    customer.language_driver = 0x57;
    folder.Write("customer.dbf", customer);

    const ChildOutcome run = RunJson(folder, {"customer"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
    ExpectMembers(run.out, 1,
                  {
                      {0, "argument", "\"customer\""},
                      {0, "path", Quoted(folder.DosPath("CUSTOMER.DBF"))},
                      {0, "host_path", Quoted(folder.HostPath("customer.dbf"))},
                      {0, "whole", "true"},
                      {0, "error", "null"},
                      {0, "dialect", "\"dBASE III\""},
                      {0, "version", "3"},
                      {0, "updated", "\"2024-02-29\""},
                      {0, "updated_bytes", "[124,2,29]"},
                      {0, "records", "987"},
                      {0, "header_length", "193"},
                      {0, "record_length", "70"},
                      {0, "language_driver", "87"},
                      {0, "code_page", "1252"},
                      {0, "field_count", "5"},
                      {0, "fields.0", R"({"name":"NAME","name_bytes":"4e414d45","type":"C","length":30,"decimals":0,"flags":0})"},
                      {0, "fields.2.decimals", "2"},
                      {0, "fields.4.name", "\"ACTIVE\""},
                      {0, "fields.4.type", "\"L\""},
                      {0, "findings", "[]"},
                  });
}

// Each dialect by its version byte, with the memo file it keeps.
TEST_F(JsonOutput, TheDialectAndItsMemoFileByTheVersionByte) {
    struct DialectCase {
        std::uint8_t version;
        const char* dialect;  // as JSON
        const char* memo;
        const char* whole;
        const char* memo_file;  // written beside the table: a table with memo is whole with its file
    } const cases[] = {
        {0x03, "\"dBASE III\"", "null", "true", ""},
        {0x83, "\"dBASE III\"", "\".DBT\"", "true", ".dbt"},
        {0x05, "\"dBASE 5\"", "null", "true", ""},
        {0x8B, "\"dBASE IV\"", "\".DBT\"", "true", ".dbt"},
        {0xF5, "\"FoxPro 2\"", "\".FPT\"", "true", ".fpt"},
        {0x99, "null", "null", "false", ""},  // no dialect has it
    };
    std::vector<std::string> names;
    std::vector<MemberCase> members;
    for (const DialectCase& c : cases) {
        TableLayout layout;
        layout.version = c.version;
        layout.fields = CustomerFields();
        const std::string name = "v" + std::to_string(c.version);
        folder.Write(name + ".dbf", layout);
        if (*c.memo_file != '\0') folder.Write(name + c.memo_file, std::vector<std::uint8_t>(512, 0));
        const std::size_t line = names.size();
        names.push_back(name);
        members.push_back({line, "version", std::to_string(c.version)});
        members.push_back({line, "dialect", c.dialect});
        members.push_back({line, "memo", c.memo});
        members.push_back({line, "whole", c.whole});
    }
    members.push_back({names.size() - 1, "findings.0.code", "\"version\""});
    const ChildOutcome run = RunJson(folder, names);
    // The finding also goes to standard error, as every finding does.
    EXPECT_EQ(run.err, folder.DosPath("V153.DBF") + ": Not a dBASE III table (version 99h)\n");
    EXPECT_EQ(run.exit_code, 1);  // the last is not a table the program reads
    ExpectMembers(run.out, names.size(), members);
}

TEST_F(JsonOutput, NamesEscapedWhateverBytesTheyHold) {
    TableLayout odd;
    odd.fields = {
        {"QU\"OTE", 'C', 5},
        {"BACK\\SL", 'C', 5},
        {"\x01" "CTRL", 'C', 5},
        {"\x81" "BER", 'N', 5},  // code page 437's u with diaeresis
        {"TAB\x7f", '\x09', 5},   // the type byte a tab, a DEL in the name
    };
    folder.Write("odd.dbf", odd);
    TableLayout utf8;
    utf8.fields = {
        {"Gr\xc3\xb6\xc3\x9f" "e", 'C', 5},
        {"\xc3\x28" "X", 'C', 5},  // a broken sequence
    };
    folder.Write("utf8.dbf", utf8);
    folder.Write("utf8.cpg", std::vector<std::uint8_t>{'U', 'T', 'F', '-', '8'});
    TableLayout cyrillic;  // code page 866, as its .cpg says: "Пример"
    cyrillic.fields = {{"\x8f\xe0\xa8\xac\xa5\xe0", 'C', 5}};
    folder.Write("Donn\xc3\xa9" "es/cyr.dbf", cyrillic);  // its path in code page 437, its names in 866
    folder.Write("Donn\xc3\xa9" "es/cyr.cpg", std::vector<std::uint8_t>{'8', '6', '6'});
    TableLayout bad_date;
    bad_date.fields = CustomerFields();
    bad_date.month = 13;
    folder.Write("baddate.dbf", bad_date);

    const ChildOutcome run = RunJson(folder, {"odd", "utf8", "baddate", "Donn\xc3\xa9" "es/cyr.dbf"});
    // A control byte in a name is a finding: not whole.
    EXPECT_EQ(run.err, folder.DosPath("ODD.DBF") + ": Name of field 3 is not printable\n" + folder.DosPath("ODD.DBF") +
                           ": Name of field 5 is not printable\n");
    EXPECT_EQ(run.exit_code, 1);
    ExpectMembers(run.out, 4,
                  {
                      {0, "fields.0.name", R"("QU\"OTE")"},
                      {0, "fields.0.name_bytes", "\"5155224f5445\""},
                      {0, "fields.1.name", R"("BACK\\SL")"},
                      {0, "fields.2.name", R"("\u0001CTRL")"},
                      {0, "fields.2.name_bytes", "\"014354524c\""},
                      {0, "fields.3.name", R"("\u00fcBER")"},
                      {0, "fields.4.name", R"("TAB\u007f")"},
                      {0, "fields.4.type", R"("\t")"},
                      {0, "whole", "false"},
                      {0, "findings.0.code", "\"name_not_printable\""},
                      {0, "findings.1.text", "\"Name of field 5 is not printable\""},
                      {0, "code_page", "null"},
                      {1, "code_page", "65001"},
                      {1, "fields.0.name", R"("Gr\u00f6\u00dfe")"},
                      {1, "fields.1.name", R"("\ufffd(X")"},
                      {1, "fields.1.name_bytes", "\"c32858\""},
                      {2, "updated", "null"},
                      {2, "updated_bytes", "[89,13,7]"},
                      {2, "whole", "true"},
                      {3, "code_page", "866"},
                      {3, "path", Quoted(folder.DosPath("DONN")).substr(0, Quoted(folder.DosPath("DONN")).size() - 1) +
                                      R"(\u00e9ES\\CYR.DBF")"},
                      {3, "fields.0.name", R"("\u041f\u0440\u0438\u043c\u0435\u0440")"},
                  });
}

// The name as given and the host's own path keep whatever bytes the host's
// names hold: letters past ASCII, quotes and backslashes, a byte that is no
// UTF-8.
TEST_F(JsonOutput, ArgumentsAndHostPathsWhateverTheirBytes) {
    TableLayout customer;
    customer.fields = CustomerFields();
    const std::vector<std::string> names = {"Donn\xc3\xa9" "es 2024.dbf", "q\"x\\y.dbf", "bad\xff.dbf"};
    for (const std::string& name : names) folder.Write(name, customer);
    const ChildOutcome run = RunJson(folder, names);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
    ExpectMembers(run.out, 3,
                  {
                      {0, "argument", R"("Donn\u00e9es 2024.dbf")"},
                      {0, "host_path", Quoted(folder.HostPath("Donn")).substr(0, Quoted(folder.HostPath("Donn")).size() - 1) +
                                           R"(\u00e9es 2024.dbf")"},
                      {1, "argument", R"("q\"x\\y.dbf")"},
                      {1, "host_path", Quoted(folder.HostPath("q\"x\\y.dbf"))},
                      {2, "argument", R"("bad\ufffd.dbf")"},
                      {2, "whole", "true"},
                  });
}

// A damaged table gives its object with whole false and what was found;
// a name that cannot be read an object with its error, and its report on
// standard error; the status is the worst.
TEST_F(JsonOutput, DamagedTablesAndNamesThatCannotBeRead) {
    TableLayout cut;
    cut.fields = NumberedFields(10);
    cut.truncate_at = 32 + 32 * 4 + 7;  // inside the fifth descriptor
    folder.Write("cut.dbf", cut);
    folder.Write("empty.dbf", std::vector<std::uint8_t>{});
    folder.Write("short.dbf", std::vector<std::uint8_t>(10, 3));
    folder.Folder("sub");
    TableLayout whole;
    whole.fields = CustomerFields();
    folder.Write("whole.dbf", whole);

    const ChildOutcome run = RunJson(folder, {"cut", "empty", "short", "nosuch", "sub", "whole"});
    EXPECT_EQ(run.err, folder.DosPath("CUT.DBF") + ": File ends inside field 5\n" + folder.DosPath("EMPTY.DBF") +
                           ": The file is empty\n" + folder.DosPath("SHORT.DBF") + ": File ends inside the header\n" +
                           "Error Reported #   2 File Not Found : " + folder.DosPath("NOSUCH.DBF") + "\n" +
                           "Error Reported #   5 Is A Folder : " + folder.DosPath("SUB") + "\n");
    EXPECT_EQ(run.exit_code, 1);
    const std::string nosuch = Quoted(folder.DosPath("NOSUCH.DBF"));
    ExpectMembers(run.out, 6,
                  {
                      {0, "whole", "false"},
                      {0, "field_count", "10"},
                      {0, "fields.3.name", "\"FIELD004\""},
                      {0, "fields.#", "4"},
                      {0, "findings.0.code", "\"descriptors_cut\""},
                      {1, "whole", "false"},
                      {1, "findings.0.code", "\"empty\""},
                      // Nothing of the table before: an empty file has no header.
                      {1, "version", "0"},
                      {1, "updated_bytes", "[0,0,0]"},
                      {1, "field_count", "0"},
                      {2, "findings.0.code", "\"header_cut\""},
                      {3, "argument", "\"nosuch\""},
                      {3, "path", nosuch},
                      {3, "whole", "false"},
                      {3, "host_path", "null"},
                      {3, "error", R"({"status":2,"message":"File Not Found"})"},
                      {4, "error.message", "\"Is A Folder\""},
                      {5, "whole", "true"},
                      {5, "error", "null"},
                  });
}

// Every name given has its object, in its place, and its argument as it
// was given: an empty name ("" from the shell) is one no file has, reported
// as not found; a name longer than a path may be keeps its argument whole.
TEST_F(JsonOutput, EveryNameHasItsObjectAndItsArgumentWhole) {
    TableLayout customer;
    customer.fields = CustomerFields();
    folder.Write("customer.dbf", customer);
    const std::string empty_error = "Error Reported #   2 File Not Found : " + folder.DosPath() + "\\\n";
    const std::string long_name(5000, 'y');
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::string err_start;  // the report on standard error
        std::vector<MemberCase> members;
    } const cases[] = {
        {"an empty name between two", {"customer", "", "customer"}, empty_error,
         {{0, "error", "null"},
          {1, "argument", "\"\""},
          {1, "path", Quoted(folder.DosPath() + "\\")},
          {1, "host_path", "null"},
          {1, "error", R"({"status":2,"message":"File Not Found"})"},
          {2, "argument", "\"customer\""},
          {2, "error", "null"}}},
        {"an empty name alone", {""}, empty_error, {{0, "argument", "\"\""}, {0, "error.status", "2"}}},
        {"a name of 5000 characters", {long_name}, "Error Reported #   ",
         {{0, "argument", "\"" + long_name + "\""}, {0, "host_path", "null"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildOutcome run = RunJson(folder, c.names);
        EXPECT_TRUE(run.err.starts_with(c.err_start)) << run.err.substr(0, 300);
        EXPECT_EQ(run.exit_code, 1);
        ExpectMembers(run.out, c.names.size(), c.members);
    }
}

// A wrong option, a screen's option (there is no screen with --json, before
// it or after it) or no name: the message on standard error, nothing on
// standard output, status 2.
TEST_F(JsonOutput, AWrongOptionOrNoNameWritesNoObject) {
    TableLayout customer;
    customer.fields = CustomerFields();
    folder.Write("customer.dbf", customer);
    const std::string no_screen = " (no screen with --json)\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string err_start;
    } const cases[] = {
        {{"--json", "/X", "customer"}, "Incorrect Option: X\n"},
        {{"--json"}, "Syntax : STRUVU filename[.DBF]\n"},
        {{"--json", "customer", "/I"}, "Incorrect Option: I" + no_screen},
        {{"--json", "/i", "customer"}, "Incorrect Option: i" + no_screen},
        {{"/I", "--json", "customer"}, "Incorrect Option: I" + no_screen},
        {{"--json", "customer", "-c"}, "Incorrect Option: c" + no_screen},
        {{"/C", "customer", "--json"}, "Incorrect Option: C" + no_screen},
        {{"--json", "/XC", "customer"}, "Incorrect Option: X\n"},
        {{"--json", "--jsonx", "customer"}, "Incorrect Option: --jsonx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err_start);
        ChildRun child;
        child.working_directory = folder.HostPath();
        child.arguments = c.arguments;
        child.input = InputKind::DevNull;
        const ChildOutcome run = RunProgram(child);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with(c.err_start)) << run.err;
        EXPECT_EQ(run.exit_code, 2);
    }
}

// Every dialect fixture and every damaged one, as other programs wrote
// them (tests/fixtures): the dialect, the version byte, the memo file,
// whether the table is whole, and the first of its findings.
TEST_F(JsonOutput, EveryDialectAndDamagedFixture) {
    struct FixtureCase {
        const char* file;  // under tests/fixtures
        const char* dialect;
        int version;
        const char* memo;
        const char* whole;
        const char* first_finding;  // its code as JSON, or null for none
    } const cases[] = {
        {"dialects/clipper.dbf", "\"dBASE III\"", 3, "null", "true", "null"},
        {"dialects/db3memo.dbf", "\"dBASE III\"", 0x83, "\".DBT\"", "true", "null"},
        {"dialects/dbase4.dbf", "\"dBASE IV\"", 0x8B, "\".DBT\"", "true", "null"},
        {"dialects/dbase7.dbf", "\"dBASE 7\"", 4, "null", "true", "null"},
        {"dialects/foxbase.dbf", "\"FoxBASE\"", 0xFB, "\".FPT\"", "true", "null"},
        {"dialects/foxpro2.dbf", "\"FoxPro 2\"", 0xF5, "\".FPT\"", "true", "null"},
        {"dialects/gdal.dbf", "\"dBASE III\"", 3, "null", "true", "null"},
        {"dialects/longchar.dbf", "\"dBASE III\"", 3, "null", "true", "null"},
        {"dialects/shapelib.dbf", "\"dBASE III\"", 3, "null", "true", "null"},
        {"dialects/six.dbf", "\"SIx\"", 0xE5, "\".SMT\"", "true", "null"},
        {"dialects/vfp.dbf", "\"Visual FoxPro\"", 0x30, "\".FPT\"", "true", "null"},
        {"damaged/ctrl.dbf", "\"dBASE III\"", 3, "null", "false", "\"name_not_printable\""},
        {"damaged/cut.dbf", "\"dBASE III\"", 3, "null", "false", "\"records_missing\""},
        {"damaged/cut40.dbf", "\"dBASE III\"", 3, "null", "false", "\"descriptors_cut\""},
        {"damaged/extra.dbf", "\"dBASE III\"", 3, "null", "false", "\"bytes_after_records\""},
        {"damaged/hl0.dbf", "\"dBASE III\"", 3, "null", "false", "\"header_length\""},
        {"damaged/nomemo.dbf", "\"dBASE III\"", 0x83, "\".DBT\"", "false", "\"memo_missing\""},
        {"damaged/reclen.dbf", "\"dBASE III\"", 3, "null", "false", "\"record_length\""},
        {"damaged/twins.dbf", "\"dBASE III\"", 3, "null", "true", "\"name_twice\""},  // loses nothing
    };
    std::vector<std::string> names;
    std::vector<MemberCase> members;
    for (const FixtureCase& c : cases) {
        const std::size_t line = names.size();
        // Each in the scratch folder with what lies beside it (its memo file).
        const std::filesystem::path from = std::filesystem::path(STRUVU_FIXTURES) / c.file;
        const std::string name = from.parent_path().filename().string() + "_" + from.filename().string();
        folder.Copy(from.string(), name);
        for (const char* memo : {".dbt", ".fpt", ".smt"}) {
            const std::filesystem::path beside = std::filesystem::path(from).replace_extension(memo);
            if (std::filesystem::exists(beside)) {
                folder.Copy(beside.string(), std::filesystem::path(name).replace_extension(memo).string());
            }
        }
        names.push_back(name);
        members.push_back({line, "dialect", c.dialect});
        members.push_back({line, "version", std::to_string(c.version)});
        members.push_back({line, "memo", c.memo});
        members.push_back({line, "whole", c.whole});
        members.push_back({line, "error", "null"});
        if (std::string(c.first_finding) == "null") {
            members.push_back({line, "findings", "[]"});
        } else {
            members.push_back({line, "findings.0.code", c.first_finding});
        }
    }
    const ChildOutcome run = RunJson(folder, names);
    EXPECT_EQ(run.exit_code, 1);  // some are not whole
    ExpectMembers(run.out, names.size(), members);
}

}  // namespace
