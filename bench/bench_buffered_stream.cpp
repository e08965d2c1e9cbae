// What the read window costs the view: small row reads inside a window, the refill after an
// edit empties it (against a window that is allocated and zeroed afresh each time), and row
// reads of a real file through the window.
#include "BenchFiles.h"

#include "document/uDataStream.h"
#include "files/TFileStream.h"
#include "tests/support/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// The view reads one 16-byte row at a time; all of them fall inside the window.
void BM_RowReadsInsideTheWindow(benchmark::State& state)
{
    MemoryStream source(PatternBytes(1 << 20));
    TBufferedStream buffered(&source);
    uint8_t row[16];
    int64_t pos = 0;
    for (auto _ : state) {
        buffered.Seek(pos, TSeekOrigin::soBeginning);
        benchmark::DoNotOptimize(buffered.Read(row, 16));
        pos = (pos + 16) & ((1 << 20) - 1);
    }
    state.SetBytesProcessed(state.iterations() * 16);
}
BENCHMARK(BM_RowReadsInsideTheWindow);

// After each edit the page empties the window and the repaint reads a screenful of rows.
void BM_RefillAfterInvalidate(benchmark::State& state)
{
    MemoryStream source(PatternBytes(size_t(state.range(0))));
    TBufferedStream buffered(&source);
    uint8_t screen[16 * 50];
    for (auto _ : state) {
        buffered.Invalidate();
        buffered.Seek(0, TSeekOrigin::soBeginning);
        benchmark::DoNotOptimize(buffered.Read(screen, sizeof screen));
    }
}
BENCHMARK(BM_RefillAfterInvalidate)->Arg(100 << 10)->Arg(8 << 20);

// Baseline: the same refill with a window allocated and zeroed to its full 64 MiB each time.
void BM_RefillAfterInvalidate_FreshZeroedWindowBaseline(benchmark::State& state)
{
    MemoryStream source(PatternBytes(size_t(state.range(0))));
    uint8_t screen[16 * 50];
    for (auto _ : state) {
        std::vector<uint8_t> window(TBufferedStream::DefaultBuffSize);
        source.Seek(0, TSeekOrigin::soBeginning);
        int32_t got = source.Read(window.data(), int32_t(window.size()));
        window.resize(size_t(got));
        std::memcpy(screen, window.data(), sizeof screen);
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_RefillAfterInvalidate_FreshZeroedWindowBaseline)->Arg(100 << 10)->Arg(8 << 20);

// Row reads of a real 16 MiB file through the window, refilling at every window end.
void BM_FileRowReadsThroughTheWindow(benchmark::State& state)
{
    const int64_t size = 16 << 20;
    const std::string path = benchfiles::RandomFile("rows_16m.bin", size);
    {
        TFileStream file(path, TFileOpenMode::fmOpenRead);
        TBufferedStream buffered(&file, int32_t(state.range(0)));
        uint8_t row[16];
        for (auto _ : state) {
            buffered.Seek(0, TSeekOrigin::soBeginning);
            while (buffered.Read(row, 16) == 16)
                benchmark::DoNotOptimize(row);
        }
        state.SetBytesProcessed(state.iterations() * size);
    }
}
BENCHMARK(BM_FileRowReadsThroughTheWindow)->Arg(1 << 20)->Arg(TBufferedStream::DefaultBuffSize);

} // namespace

BENCHMARK_MAIN();
