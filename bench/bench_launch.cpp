// Launch to first painted frame: quillon started on a 64 GiB sparse file until its rows have been
// painted once, against the smallest Qt Widgets program showing one window with a line of text,
// and that window with no text at all, all started as child processes again and again in the
// same run and timed on the wall clock, start to exit.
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

// The programs take turns, the order rotated every launch, so that a busy spell of the shared
// machine falls on all of them. The figures are the medians: a neighbour's build stalls a launch
// now and then, and one such launch would move a mean far more than what is measured.
void MetricLaunchFirstFrame(benchmark::State& AState)
{
    const std::string file = benchfiles::SparseFile("sparse_64g.bin", SparseSize);
    PrepareEnvironment();
    const std::vector<std::vector<std::string>> programs { { QUILLON_PATH, file }, { MINIMAL_WINDOW_PATH },
        { MINIMAL_WINDOW_PATH, "--blank" } };
    // Once each untimed: the libraries, fonts and font caches come into the page cache.
    for (const auto& program : programs)
        if (benchfiles::RunTimed(program) < 0) {
            AState.SkipWithError("quillon or the minimal window did not start and leave by themselves");
            return;
        }
    std::vector<std::vector<double>> seconds(programs.size());
    for (auto _ : AState) {
        const size_t first = seconds[0].size() % programs.size();
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t which = (first + k) % programs.size();
            const double took = benchfiles::RunTimed(programs[which]);
            if (took < 0) {
                AState.SkipWithError("quillon or the minimal window failed");
                return;
            }
            seconds[which].push_back(took);
        }
        AState.SetIterationTime(seconds[0].back());
    }
    AState.counters["quillon_ms"] = Median(seconds[0]) * 1e3;
    AState.counters["minimal_ms"] = Median(seconds[1]) * 1e3;
    AState.counters["blank_ms"] = Median(seconds[2]) * 1e3;
    AState.counters["ratio"] = Median(seconds[0]) / Median(seconds[1]);
    AState.counters["ratio_blank"] = Median(seconds[0]) / Median(seconds[2]);
}
BENCHMARK(MetricLaunchFirstFrame)
    ->Name("Metric/LaunchFirstFrame")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Launches);

} // namespace

BENCHMARK_MAIN();
