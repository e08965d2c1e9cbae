// A search that finds nothing in a page-cached 1 GiB file, forwards and backwards, through the
// document's shown window, against memmem and memcpy over the same bytes held in memory.
#include "BenchFiles.h"

#include "document/TDataSearch.h"
#include "document/TDocumentFile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int64_t FileSize = int64_t(1) << 30;
// Eight bytes the pseudo-random file does not hold: every search scans it all.
const std::vector<uint8_t> Needle = { 'Q', 'u', 'i', 'l', 'l', 'o', 'n', '!' };

const std::string& SearchFile()
{
    static const std::string path = benchfiles::RandomFile("search_1g.bin", FileSize);
    return path;
}

// The page around the search, reduced to what a scan through the whole file calls.
class TScanHost : public IDataSearchHost
{
public:
    explicit TScanHost(TStream* AStream)
        : FStream(AStream)
    {
    }
    TStream* SearchStream() override { return FStream; }
    int64_t SearchHighAddress() override { return FStream->Size(); }
    bool GetSearchBuff(std::vector<uint8_t>& ABuff) override
    {
        ABuff = Needle;
        return true;
    }
    void DropSelectionsAtTag(int32_t) override { }
    void AddSelection(int32_t, int64_t, int64_t, TColor) override { ++Found; }
    bool HasSelection(int32_t, int64_t, int64_t) override { return false; }
    bool IsDarkMode() override { return false; }
    void FocusOnAddress(int64_t) override { }
    void ShowSearchMessage(const std::u16string& AText) override { Message = AText; }
    bool SearchProgress(int64_t) override { return true; }

    int Found = 0;
    std::u16string Message;

private:
    TStream* FStream;
};

// The whole file scanned forwards (a new search) or backwards (Find Previous from the end).
void SearchNothing(benchmark::State& AState, TSearchStyle AStyle)
{
    TDocumentFile doc;
    std::unique_ptr<TBufferedStream> shown = doc.Attach(doc.OpenStream(SearchFile()), SearchFile());
    TScanHost host(shown.get());
    TDataSearch search(host);
    for (auto _ : AState)
        search.Search(AStyle);
    if (host.Found != 0 || host.Message != u"No data available")
        AState.SkipWithError("the search found something");
    AState.SetBytesProcessed(int64_t(AState.iterations()) * FileSize);
    doc.Close();
}

void MetricSearchNothing(benchmark::State& AState)
{
    SearchNothing(AState, TSearchStyle::ssNew);
}

void MetricSearchBackNothing(benchmark::State& AState)
{
    SearchNothing(AState, TSearchStyle::ssPrevious);
}

// The same bytes in memory, read once before timing.
const std::vector<uint8_t>& InMemory()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(static_cast<size_t>(FileSize));
        int fd = ::open(SearchFile().c_str(), O_RDONLY);
        for (int64_t done = 0; fd >= 0 && done < FileSize;) {
            ssize_t got = ::pread(fd, b.data() + done, size_t(FileSize - done), done);
            if (got <= 0)
                break;
            done += got;
        }
        if (fd >= 0)
            ::close(fd);
        return b;
    }();
    return bytes;
}

void BaselineMemmem(benchmark::State& AState)
{
    const std::vector<uint8_t>& bytes = InMemory();
    for (auto _ : AState) {
        const void* hit = memmem(bytes.data(), bytes.size(), Needle.data(), Needle.size());
        benchmark::DoNotOptimize(hit);
        if (hit) {
            AState.SkipWithError("memmem found the needle");
            break;
        }
    }
    AState.SetBytesProcessed(int64_t(AState.iterations()) * FileSize);
}

void BaselineMemcpy(benchmark::State& AState)
{
    const std::vector<uint8_t>& bytes = InMemory();
    std::vector<uint8_t> target(bytes.size(), 1);
    for (auto _ : AState) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    AState.SetBytesProcessed(int64_t(AState.iterations()) * FileSize);
}

} // namespace

// Wall-clock time throughout: the search has its reads made on other threads while it scans,
// which the CPU time of the measuring thread would leave out.
BENCHMARK(MetricSearchNothing)->Name("Metric/SearchNothing1GiB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MetricSearchBackNothing)->Name("Metric/SearchBackNothing1GiB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BaselineMemmem)->Name("Baseline/Memmem1GiB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BaselineMemcpy)->Name("Baseline/Memcpy1GiB")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
