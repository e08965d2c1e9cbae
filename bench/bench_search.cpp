// A search that finds nothing in a page-cached 1 GiB file, read through the same stream stack a
// document page uses (file stream, 64 MiB read window, 4 KiB chunks), against memmem over the
// same bytes mapped into memory. Prints both throughputs and their ratio.
#include "app/TDataSearch.h"
#include "app/uDataStream.h"
#include "platform/TFileStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int64_t FileSize = int64_t(1) << 30;
const std::string Needle = "Quillon!"; // never in the sample bytes (checked by every run)

// The sample file: pseudo-random bytes, written once for the whole run and read back so that
// every benchmark finds it in the page cache.
class SampleFile
{
public:
    SampleFile()
    {
        const char* dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        FPath = std::string(dir) + "/quillon-bench-search-XXXXXX";
        int fd = mkstemp(FPath.data());
        if (fd < 0)
            return;
        std::vector<uint64_t> block((64 << 20) / sizeof(uint64_t));
        uint64_t x = 0x9E3779B97F4A7C15ull;
        bool ok = true;
        for (int64_t done = 0; ok && done < FileSize; done += int64_t(block.size() * sizeof(uint64_t))) {
            for (uint64_t& v : block) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                v = x;
            }
            ok = write(fd, block.data(), block.size() * sizeof(uint64_t)) == ssize_t(block.size() * sizeof(uint64_t));
        }
        close(fd);
        if (!ok)
            return;
        int rd = open(FPath.c_str(), O_RDONLY);
        if (rd < 0)
            return;
        void* map = mmap(nullptr, size_t(FileSize), PROT_READ, MAP_SHARED | MAP_POPULATE, rd, 0);
        close(rd);
        FValid = map != MAP_FAILED;
        FMap = static_cast<const uint8_t*>(map);
    }
    ~SampleFile()
    {
        if (FValid)
            munmap(const_cast<uint8_t*>(FMap), size_t(FileSize));
        unlink(FPath.c_str());
    }
    bool Valid() const { return FValid; }
    const std::string& Path() const { return FPath; }
    const uint8_t* Bytes() const { return FMap; }

private:
    std::string FPath;
    const uint8_t* FMap = nullptr;
    bool FValid = false;
};

SampleFile& Sample()
{
    static SampleFile file;
    return file;
}

// A page as the search sees it, with nothing modal: the bytes are the needle, the end message
// is remembered.
class BenchHost : public IDataSearchHost
{
public:
    TStream* Stream = nullptr;
    std::u16string LastMessage;

    TStream* SearchStream() override { return Stream; }
    int64_t SearchHighAddress() override { return FileSize; }
    bool GetSearchBuff(std::vector<uint8_t>& ABuff) override
    {
        ABuff.assign(Needle.begin(), Needle.end());
        return true;
    }
    void DropSelectionsAtTag(int32_t) override { }
    void AddSelection(int32_t, int64_t, int64_t, TColor) override { }
    bool IsDarkMode() override { return false; }
    void FocusOnAddress(int64_t) override { }
    void ShowSearchMessage(const std::u16string& AText) override { LastMessage = AText; }
    bool SearchProgress(int64_t) override { return true; }
};

void BM_SearchNothingThroughThePageStreams(benchmark::State& state)
{
    if (!Sample().Valid()) {
        state.SkipWithError("cannot create the sample file");
        return;
    }
    TFileStream file(Sample().Path(), TFileOpenMode::fmOpenRead);
    TBufferedStream shown(&file);
    // The page lays its unsaved edits over every refill; with none pending the walk is empty.
    shown.SetOnUpdate([](int64_t, int32_t, uint8_t*) {});
    BenchHost host;
    host.Stream = &shown;
    TDataSearch search(host);
    for (auto _ : state) {
        search.Search(TSearchStyle::ssNew);
        if (host.LastMessage != u"No data available")
            state.SkipWithError("the needle was found");
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_SearchNothingThroughThePageStreams)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: memmem over the same bytes, mapped straight from the page cache.
void BM_SearchNothing_MemmemBaseline(benchmark::State& state)
{
    if (!Sample().Valid()) {
        state.SkipWithError("cannot create the sample file");
        return;
    }
    for (auto _ : state) {
        const void* hit = memmem(Sample().Bytes(), size_t(FileSize), Needle.data(), Needle.size());
        if (hit)
            state.SkipWithError("the needle was found");
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_SearchNothing_MemmemBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's throughput so that the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& ARuns) override
    {
        ConsoleReporter::ReportRuns(ARuns);
        for (const Run& run : ARuns) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end())
                Throughput[run.run_name.function_name] = it->second.value;
        }
    }
    std::map<std::string, double> Throughput;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.Throughput["BM_SearchNothingThroughThePageStreams"];
    double base = reporter.Throughput["BM_SearchNothing_MemmemBaseline"];
    if (ours > 0 && base > 0)
        std::printf("search through the page streams: %.2f GiB/s, memmem: %.2f GiB/s, ratio %.2f\n", ours / (1 << 30),
            base / (1 << 30), ours / base);
    benchmark::Shutdown();
    return 0;
}
