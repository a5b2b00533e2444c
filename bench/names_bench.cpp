// A whole run as a user starts it, in a working directory of 7 entries and
// in one of 10,001, side by side: the host's drive and command line set up,
// the table's name put in DOS form, the table found, opened, read and
// listed (the plain monitor, its pages to /dev/null). Each folder on the
// way is read from the host at most once in a run; the folder reads per
// run are counted beside the time. Goal: the large folder at most 1.5 times
// the small one.
//
// The table is named two ways. "TABLE" names TABLE.DBF, an upper-case DOS
// name that is its own short name: its folder need not be listed at all.
// "Customers_2024" names Customers_2024.dbf, shown as CUSTOMERS_2024.DBF
// once the listing of its folder tells that no other entry is named so:
// that folder is read once, and the host's own listing of 10,001 entries
// is most of the difference (HostReadingOf7Against10001 times that alone).
// bench/folder_names.sh times whole runs in such a folder, the alias too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/Program.h"
#include "platform/host/Host.h"
#include "platform/host/HostFileSystem.h"
#include "platform/host/HostFiles.h"
#include "tools/TableWriter.h"

namespace {

// Two folders made once for all the benchmarks here, removed at the end.
struct Folders {
    std::string root;
    std::string small;  // 7 entries
    std::string large;  // 10,001 entries

    Folders() {
        char pattern[] = "/tmp/struvu_names_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        root = pattern;
        small = root + "/small";
        large = root + "/large";
        TableLayout table;
        table.fields = NumberedFields(12);
        for (const auto& [folder, others] : {std::pair{small, 5}, std::pair{large, 9999}}) {
            std::filesystem::create_directory(folder);
            WriteTable(folder + "/TABLE.DBF", table);
            WriteTable(folder + "/Customers_2024.dbf", table);
            for (int i = 0; i < others; ++i) {
                const std::string name = folder + "/Customers_" + std::to_string(i) + ".dbf";
                const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd >= 0) close(fd);
            }
        }
    }
    ~Folders() {
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
};

const Folders& TheFolders() {
    static const Folders folders;
    return folders;
}

// One run of the program in folder with the one argument; its time in
// nanoseconds. Standard input and output are /dev/null while it runs.
double RunIn(const std::string& folder, const char* argument, std::uint64_t& folder_reads) {
    const int saved_in = dup(0);
    const int saved_out = dup(1);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    dup2(null, 0);
    dup2(null, 1);
    close(null);
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    static char name[] = "struvu";
    std::vector<char> word(argument, argument + std::strlen(argument) + 1);
    char* argv[] = {name, word.data(), nullptr};
    const std::uint64_t reads_before = HostFolderReads();
    const auto start = std::chrono::steady_clock::now();
    const int code = RunOnHost(2, argv, StruvuMain);
    const auto end = std::chrono::steady_clock::now();
    folder_reads += HostFolderReads() - reads_before;

    std::filesystem::current_path(back);
    dup2(saved_in, 0);
    dup2(saved_out, 1);
    close(saved_in);
    close(saved_out);
    benchmark::DoNotOptimize(code);
    return std::chrono::duration<double, std::nano>(end - start).count();
}

// The two folders, or none (the benchmark skipped) when they could not be made.
const Folders* FoldersOrSkip(benchmark::State& state) {
    const Folders& folders = TheFolders();
    if (!folders.root.empty()) return &folders;
    state.SkipWithError("no temporary folder");
    return nullptr;
}

// The mean time of one run in each folder, from the totals of all runs.
void ReportMeans(benchmark::State& state, double small_ns, double large_ns) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["small_us"] = small_ns / runs / 1000.0;
    state.counters["large_us"] = large_ns / runs / 1000.0;
}

// Small and large folder in turn in each iteration: their mean times, the
// ratio, and the folder reads of one run in each.
void CompareFolders(benchmark::State& state, const char* argument) {
    const Folders* found = FoldersOrSkip(state);
    if (found == nullptr) return;
    const Folders& folders = *found;
    double small_ns = 0;
    double large_ns = 0;
    std::uint64_t small_reads = 0;
    std::uint64_t large_reads = 0;
    for (auto _ : state) {
        small_ns += RunIn(folders.small, argument, small_reads);
        large_ns += RunIn(folders.large, argument, large_reads);
    }
    ReportMeans(state, small_ns, large_ns);
    const double runs = static_cast<double>(state.iterations());
    state.counters["ratio"] = small_ns > 0 ? large_ns / small_ns : 0.0;
    state.counters["small_folder_reads"] = static_cast<double>(small_reads) / runs;
    state.counters["large_folder_reads"] = static_cast<double>(large_reads) / runs;
}

void BM_FolderOf7Against10001_DosName(benchmark::State& state) { CompareFolders(state, "TABLE"); }
void BM_FolderOf7Against10001_LongName(benchmark::State& state) { CompareFolders(state, "Customers_2024"); }

// The floor under the long name's ratio: the host's own reading of each
// folder, whole (open, getdents64 to the end, close), its names taken and
// dropped. A run in the large folder cannot take less than the small run
// and the difference of these two.
bool DropName(void* context, const char*, const char*) {
    ++*static_cast<std::size_t*>(context);
    return true;
}

void BM_HostReadingOf7Against10001(benchmark::State& state) {
    const Folders* found = FoldersOrSkip(state);
    if (found == nullptr) return;
    const Folders& folders = *found;
    double small_ns = 0;
    double large_ns = 0;
    std::size_t names = 0;
    for (auto _ : state) {
        for (const auto& [folder, total] : {std::pair{&folders.small, &small_ns}, std::pair{&folders.large, &large_ns}}) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(HostReadFolder(folder->c_str(), DropName, &names));
            *total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        }
    }
    ReportMeans(state, small_ns, large_ns);
    state.counters["names"] = static_cast<double>(names) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_FolderOf7Against10001_DosName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostReadingOf7Against10001)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FolderOf7Against10001_LongName)->Unit(benchmark::kMicrosecond);

}  // namespace
