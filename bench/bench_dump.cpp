// quillon-dump against xxd over the same page-cached 256 MiB file in hex bytes, both measured
// in each iteration of one run; reports each throughput and their ratio. Also the encoder's
// characters of one row, which the view makes for every visible row it paints.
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

// A file of pseudo-random bytes, read once so that both programs find it in the page cache.
class TBenchFile
{
public:
    TBenchFile()
    {
        const char* dir = std::getenv("TMPDIR");
        FPath = std::string(dir && *dir ? dir : "/tmp") + "/quillon_bench_dump_" + std::to_string(::getpid()) + ".bin";
        FILE* f = std::fopen(FPath.c_str(), "wb");
        std::vector<uint64_t> block(1 << 17);
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (int64_t written = 0; f && written < FileSize; written += int64_t(block.size() * 8)) {
            for (uint64_t& v : block) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                v = x;
            }
            std::fwrite(block.data(), 8, block.size(), f);
        }
        if (f)
            std::fclose(f);
        Warm();
    }
    ~TBenchFile() { ::unlink(FPath.c_str()); }
    const std::string& Path() const { return FPath; }

    void Warm() const
    {
        int fd = ::open(FPath.c_str(), O_RDONLY);
        std::vector<char> buffer(1 << 20);
        while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) { }
        if (fd >= 0)
            ::close(fd);
    }

private:
    std::string FPath;
};

// One file for every benchmark of the program, made on first use.
TBenchFile& BenchFile()
{
    static TBenchFile file;
    return file;
}

// Runs a program with its output thrown away; returns the seconds it took, or -1 when it failed.
double RunTimed(const std::vector<std::string>& AArgs)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : AArgs)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DumpHex8VersusXxd(benchmark::State& state)
{
    TBenchFile& file = BenchFile();
    double dumpSeconds = 0, xxdSeconds = 0;
    for (auto _ : state) {
        file.Warm();
        double dump = RunTimed({ QUILLON_DUMP_PATH, file.Path() });
        double xxd = RunTimed({ "xxd", file.Path() });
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
    TBenchFile& file = BenchFile();
    for (auto _ : state) {
        file.Warm();
        double od = RunTimed({ "od", "-An", "-v", "-tx1", "-N", std::to_string(OdBytes), file.Path() });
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
