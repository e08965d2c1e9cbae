// Launch to first painted frame: quillon started on a 64 GiB sparse file until its rows have been
// painted once, against the smallest Qt Widgets program showing one window, both started as
// child processes again and again in the same run and timed on the wall clock, start to exit.
#include "BenchFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr int64_t SparseSize = int64_t(64) << 30;
constexpr int Launches = 15;

double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    const size_t n = AValues.size();
    return n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

// Both programs start as a first-time user's would: no settings, no cache, nothing to recover,
// whatever the account running the benchmark has; and quillon leaves after its first frame.
void PrepareEnvironment()
{
    static const std::string home = [] {
        std::string dir = benchfiles::TempPath("launch_home_XXXXXX");
        return std::string(::mkdtemp(dir.data()) ? dir : "/tmp");
    }();
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        ::setenv(name, home.c_str(), 1);
    ::setenv("QUILLON_EXIT_AFTER_FIRST_PAINT", "1", 1);
}

// The two programs take turns, the order swapped every launch, so that a busy spell of the
// shared machine falls on both. The figures are the medians: a neighbour's build stalls a launch
// now and then, and one such launch would move a mean far more than what is measured.
void MetricLaunchFirstFrame(benchmark::State& AState)
{
    const std::string file = benchfiles::SparseFile("sparse_64g.bin", SparseSize);
    PrepareEnvironment();
    const std::vector<std::string> quillon { QUILLON_PATH, file };
    const std::vector<std::string> minimal { MINIMAL_WINDOW_PATH };
    // Once each untimed: the libraries, fonts and font caches come into the page cache.
    if (benchfiles::RunTimed(quillon) < 0 || benchfiles::RunTimed(minimal) < 0) {
        AState.SkipWithError("quillon or the minimal window did not start and leave by themselves");
        return;
    }
    std::vector<double> quillonSeconds, minimalSeconds;
    for (auto _ : AState) {
        const bool quillonFirst = quillonSeconds.size() % 2 == 0;
        const double first = benchfiles::RunTimed(quillonFirst ? quillon : minimal);
        const double second = benchfiles::RunTimed(quillonFirst ? minimal : quillon);
        if (first < 0 || second < 0) {
            AState.SkipWithError("quillon or the minimal window failed");
            return;
        }
        quillonSeconds.push_back(quillonFirst ? first : second);
        minimalSeconds.push_back(quillonFirst ? second : first);
        AState.SetIterationTime(quillonSeconds.back());
    }
    AState.counters["quillon_ms"] = Median(quillonSeconds) * 1e3;
    AState.counters["minimal_ms"] = Median(minimalSeconds) * 1e3;
    AState.counters["ratio"] = Median(quillonSeconds) / Median(minimalSeconds);
}
BENCHMARK(MetricLaunchFirstFrame)
    ->Name("Metric/LaunchFirstFrame")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Launches);

} // namespace

BENCHMARK_MAIN();
