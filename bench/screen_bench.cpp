// The cost of painting a whole screen through the screen library: a filled
// double frame over rows 1 to 24 and a line of text on each of those rows.
#include <benchmark/benchmark.h>

#include "platform/pc/Machine.h"
#include "screen/Adapter.h"
#include "screen/Drawing.h"

namespace {

void PaintScreen(benchmark::State& state, AdapterModel adapter) {
    ResetMachine(adapter, 3);
    InitScreen();
    const ShortText<> line = "Name        Type  Len  Dec    Name        Type  Len  Dec";
    for (auto _ : state) {
        DrawFilledBox(1, 1, 80, 24, 15, 1, 2);
        for (std::uint16_t row = 1; row <= 24; ++row) WriteAt(3, row, 14, 1, line);
        benchmark::DoNotOptimize(VideoBuffer(ScreenAdapter.segment)[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The plain loop: no retrace wait (every adapter but a CGA).
void BM_FullScreenPlain(benchmark::State& state) { PaintScreen(state, AdapterModel::Vga); }
BENCHMARK(BM_FullScreenPlain);

// The guarded loop on a CGA, for comparison: one wait per cell.
void BM_FullScreenGuarded(benchmark::State& state) { PaintScreen(state, AdapterModel::Cga); }
BENCHMARK(BM_FullScreenGuarded);

}  // namespace
