// What the edit history costs a repaint: laying the pending records over a freshly filled window
// (one typed byte per record, spread over the file or outside the window) against the window
// without records, and the change flags of one drawn row.
#include "document/TEditHistory.h"
#include "tests/support/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

constexpr int32_t WindowSize = 1 << 20;

// AInside records of one byte each, spread over the window at 0..WindowSize, or just past it.
void FillHistory(TEditHistory& h, int64_t ACount, bool AInside)
{
    for (int64_t i = 0; i < ACount; ++i) {
        TUndoRec r;
        r.AddrVA = AInside ? (i * 7919) % WindowSize : WindowSize + i;
        r.Buff = { uint8_t(i) };
        h.PushUndo(std::move(r));
    }
}

void BM_RefillWithoutRecords(benchmark::State& AState)
{
    std::vector<uint8_t> file(WindowSize, 1), window(WindowSize);
    for (auto _ : AState) {
        std::memcpy(window.data(), file.data(), WindowSize);
        benchmark::DoNotOptimize(window.data());
    }
    AState.SetBytesProcessed(int64_t(AState.iterations()) * WindowSize);
}
BENCHMARK(BM_RefillWithoutRecords);

void BM_RefillWithRecords(benchmark::State& AState)
{
    TEditHistory h;
    FillHistory(h, AState.range(0), AState.range(1) != 0);
    std::vector<uint8_t> file(WindowSize, 1), window(WindowSize);
    for (auto _ : AState) {
        std::memcpy(window.data(), file.data(), WindowSize);
        h.BufferUpdate(0, WindowSize, window.data());
        benchmark::DoNotOptimize(window.data());
    }
    AState.SetBytesProcessed(int64_t(AState.iterations()) * WindowSize);
}
BENCHMARK(BM_RefillWithRecords)->ArgsProduct({ { 1, 1000, 100000 }, { 0, 1 } });

void BM_RowChangeFlags(benchmark::State& AState)
{
    MemoryStream shown(std::vector<uint8_t>(4096, 3));
    MemoryStream stored(std::vector<uint8_t>(4096, 3));
    shown.Data[100] = 9;
    TRowChangeFlags flags;
    for (auto _ : AState)
        benchmark::DoNotOptimize(flags.CalcRowHighlight(shown, stored, 96, 16, 1));
}
BENCHMARK(BM_RowChangeFlags);

} // namespace

BENCHMARK_MAIN();
