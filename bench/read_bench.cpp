// The cost of one whole listing run on the test machine: the table opened
// and its structure read through the file layer, every page drawn, every
// prompt answered. The host reads per run are counted beside the time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/Program.h"
#include "platform/dos/Dos.h"
#include "platform/host/HostFiles.h"
#include "platform/test/TestMachine.h"
#include "tools/TableWriter.h"

namespace {

void BM_ListTable(benchmark::State& state) {
    const auto field_count = static_cast<std::size_t>(state.range(0));
    char pattern[] = "/tmp/struvu_read_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    TableLayout table;
    table.fields = NumberedFields(field_count);
    if (!WriteTable(folder + "/TABLE.DBF", table)) {
        state.SkipWithError("cannot write the table");
        return;
    }

    TestMachineSetup setup;
    setup.drives = {{'C', folder, ""}};
    setup.args = {"TABLE"};
    setup.keys.assign(64, ' ');  // more than any table here has prompts

    std::uint64_t host_reads = 0;
    for (auto _ : state) {
        const std::uint64_t before = HostReadCalls();
        const TestMachineResult result = RunOnTestMachine(setup, StruvuMain);
        host_reads += HostReadCalls() - before;
        benchmark::DoNotOptimize(result.exit_code);
    }
    state.counters["host_reads_per_run"] =
        benchmark::Counter(static_cast<double>(host_reads), benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ListTable)->Arg(5)->Arg(33)->Arg(128)->Arg(200)->Arg(2046);

}  // namespace
