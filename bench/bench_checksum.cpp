// Checksums: SHA-256 of a page-cached 1 GiB file through the document's own reader against the
// sha256sum tool on the same file in the same run, and CRC-32 of bytes in memory through the
// one-pass computation against zlib's crc32 called directly on them.
#include "BenchFiles.h"

#include "document/TChecksum.h"
#include "document/TShownReader.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int64_t FileSize = int64_t(1) << 30;
constexpr int64_t MemorySize = int64_t(256) << 20;
constexpr int32_t ReaderWindow = 4 * 1024 * 1024;

// The search benchmark's file: the same pseudo-random gigabyte, written once for both.
const std::string& HashFile()
{
    static const std::string path = benchfiles::RandomFile("search_1g.bin", FileSize);
    return path;
}

double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

// sha256sum's digest of APath, empty when the tool failed.
std::string ToolSha256(const std::string& APath)
{
    std::string out;
    if (FILE* pipe = ::popen(("sha256sum '" + APath + "'").c_str(), "r")) {
        char line[256] = {};
        if (std::fgets(line, sizeof line, pipe))
            out.assign(line, std::min<size_t>(64, std::strlen(line)));
        ::pclose(pipe);
    }
    return out;
}

// Both measured in every iteration; the best of each counts, since the machine is shared.
void BM_Sha256VersusTool(benchmark::State& AState)
{
    const std::string& file = HashFile();
    TDocumentFile doc;
    auto shown = doc.Attach(doc.OpenStream(file), file);
    auto reader = OpenShownReader(doc, ReaderWindow);
    const TChecksumKind kinds[] = { TChecksumKind::ckSha256 };
    double ours = 1e9, tool = 1e9;
    for (auto _ : AState) {
        benchfiles::Warm(file);
        auto start = std::chrono::steady_clock::now();
        const std::string digest = ComputeChecksums(*reader, 0, FileSize, kinds).front().Hex;
        ours = std::min(ours, Seconds(start));
        start = std::chrono::steady_clock::now();
        const std::string expected = ToolSha256(file);
        tool = std::min(tool, Seconds(start));
        if (digest != expected) {
            AState.SkipWithError("the digests differ");
            break;
        }
        AState.SetIterationTime(ours);
    }
    const double mib = double(FileSize) / double(1 << 20);
    AState.counters["quillon_MiB/s"] = mib / ours;
    AState.counters["sha256sum_MiB/s"] = mib / tool;
    AState.counters["ratio"] = tool / ours;
}
BENCHMARK(BM_Sha256VersusTool)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Pseudo-random bytes held in memory, made once.
const std::vector<uint8_t>& InMemory()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(static_cast<size_t>(MemorySize));
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (uint8_t& v : b) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            v = uint8_t(x);
        }
        return b;
    }();
    return bytes;
}

// A plain stream over bytes in memory: the computation copies each block out of it, as out of
// any stream that is not a window it can read in place.
class TMemoryReader : public TStream
{
public:
    explicit TMemoryReader(const std::vector<uint8_t>& ABytes)
        : FBytes(ABytes)
    {
    }
    int32_t Read(void* ABuffer, int32_t ACount) override
    {
        const int64_t n = std::clamp<int64_t>(int64_t(FBytes.size()) - FPos, 0, ACount);
        std::memcpy(ABuffer, FBytes.data() + FPos, size_t(n));
        FPos += n;
        return int32_t(n);
    }
    int32_t Write(const void*, int32_t) override { throw EStreamError("Stream is read-only"); }
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override
    {
        FPos = SeekTarget(FPos, AOffset, AOrigin);
        return FPos;
    }
    int64_t GetSize() override { return int64_t(FBytes.size()); }

private:
    const std::vector<uint8_t>& FBytes;
    int64_t FPos = 0;
};

void MetricCrc32InMemory(benchmark::State& AState)
{
    TMemoryReader stream(InMemory());
    const TChecksumKind kinds[] = { TChecksumKind::ckCrc32 };
    for (auto _ : AState)
        benchmark::DoNotOptimize(ComputeChecksums(stream, 0, MemorySize, kinds));
    AState.SetBytesProcessed(int64_t(AState.iterations()) * MemorySize);
}
BENCHMARK(MetricCrc32InMemory)->Name("Metric/Crc32InMemory")->Unit(benchmark::kMillisecond);

void BaselineZlibCrc32(benchmark::State& AState)
{
    const std::vector<uint8_t>& bytes = InMemory();
    for (auto _ : AState)
        benchmark::DoNotOptimize(crc32_z(0, bytes.data(), bytes.size()));
    AState.SetBytesProcessed(int64_t(AState.iterations()) * MemorySize);
}
BENCHMARK(BaselineZlibCrc32)->Name("Baseline/ZlibCrc32InMemory")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
