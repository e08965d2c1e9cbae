// quillon-dump against xxd over the same page-cached 256 MiB file in hex bytes, both measured
// in each iteration of one run; reports each throughput and their ratio. Also the encoder's
// characters of one row, which the view makes for every visible row it paints.
#include "BenchFiles.h"

#include "view/TCharEncoder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int64_t FileSize = int64_t(256) << 20;
constexpr int64_t OdBytes = int64_t(32) << 20;

// One file of pseudo-random bytes for every benchmark of the program, kept between runs.
const std::string& BenchFile()
{
    static const std::string path = benchfiles::RandomFile("dump_256m.bin", FileSize);
    return path;
}

void BM_DumpHex8VersusXxd(benchmark::State& state)
{
    const std::string& file = BenchFile();
    double dumpSeconds = 0, xxdSeconds = 0;
    for (auto _ : state) {
        benchfiles::Warm(file);
        double dump = benchfiles::RunTimed({ QUILLON_DUMP_PATH, file });
        double xxd = benchfiles::RunTimed({ "xxd", file });
        if (dump < 0 || xxd < 0) {
            state.SkipWithError("quillon-dump or xxd failed");
            return;
        }
        dumpSeconds += dump;
        xxdSeconds += xxd;
        state.SetIterationTime(dump);
    }
    const double mib = double(FileSize) / double(1 << 20) * double(state.iterations());
    state.counters["dump_MiB/s"] = mib / dumpSeconds;
    state.counters["xxd_MiB/s"] = mib / xxdSeconds;
    state.counters["ratio"] = xxdSeconds / dumpSeconds;
    state.SetBytesProcessed(FileSize * int64_t(state.iterations()));
}
BENCHMARK(BM_DumpHex8VersusXxd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// od writing the same bytes in hex, the other tool a user would pick. It is some fifty times
// slower than quillon-dump, so it reads only the first 32 MiB: enough to tell its throughput.
void BM_OdHex8(benchmark::State& state)
{
    const std::string& file = BenchFile();
    for (auto _ : state) {
        benchfiles::Warm(file);
        double od = benchfiles::RunTimed({ "od", "-An", "-v", "-tx1", "-N", std::to_string(OdBytes), file });
        if (od < 0) {
            state.SkipWithError("od failed");
            return;
        }
        state.SetIterationTime(od);
    }
    state.SetBytesProcessed(OdBytes * int64_t(state.iterations()));
}
BENCHMARK(BM_OdHex8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// One 64-byte text row of mixed content in an encoding: a single-byte page, UTF-8, a double-byte page.
void BM_EncodeBuffRow(benchmark::State& state)
{
    TCharEncoder encoder(nullptr);
    encoder.SetCodePage(int32_t(state.range(0)));
    encoder.SetEncodeType(TCharEncoderType::cetCodePage);
    std::vector<uint8_t> row(64);
    uint32_t x = 12345;
    for (size_t i = 0; i < row.size(); ++i) {
        x = x * 1103515245u + 12345u;
        row[i] = i % 3 == 0 ? uint8_t(x >> 24) : uint8_t('a' + i % 26);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(encoder.EncodeBuff(row.data(), row.size()));
    state.SetBytesProcessed(int64_t(row.size()) * int64_t(state.iterations()));
}
BENCHMARK(BM_EncodeBuffRow)->Arg(1252)->Arg(65001)->Arg(932);

} // namespace

BENCHMARK_MAIN();
