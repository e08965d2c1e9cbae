// An in-place save of 1,000 scattered one-byte edits and one 256 MiB fill in a 4 GiB file,
// against dd writing and flushing the same number of bytes, both timed in each iteration. The
// fill overwrites the previous iteration's fill (argument 0) or pseudo-random bytes (argument 1),
// which the journal and the undo store must then keep as they are.
#include "BenchFiles.h"

#include "document/TDocumentFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <cstdint>
#include <string>

namespace
{

constexpr int64_t FileSize = int64_t(4) << 30;
constexpr int64_t FillSize = int64_t(256) << 20;
constexpr int64_t FillAt = FileSize / 2 + 777;
constexpr int ScatteredEdits = 1000;

// Records the edits as the page would; AValue changes each iteration so every byte is written.
void RecordEdits(TDocumentFile& ADoc, uint8_t AValue)
{
    for (int i = 0; i < ScatteredEdits; ++i) {
        TUndoRec r;
        r.AddrVA = int64_t(i) * (FileSize / ScatteredEdits) + 12345;
        r.Buff = { AValue };
        ADoc.History().PushUndo(std::move(r));
    }
    ADoc.History().PushUndo(TUndoRec::Fill(FillAt, FillSize, AValue));
}

// Puts pseudo-random bytes where the fill goes, outside the timed part.
bool ScrambleFillRange(const std::string& AFile)
{
    const std::string random = benchfiles::RandomFile("random_256m.bin", FillSize);
    const int in = ::open(random.c_str(), O_RDONLY), out = ::open(AFile.c_str(), O_WRONLY);
    std::vector<char> block(1 << 20);
    bool ok = in >= 0 && out >= 0;
    for (int64_t done = 0; ok && done < FillSize; done += int64_t(block.size()))
        ok = ::pread(in, block.data(), block.size(), done) == ssize_t(block.size())
            && ::pwrite(out, block.data(), block.size(), FillAt + done) == ssize_t(block.size());
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return ok;
}

void BM_SaveVersusDd(benchmark::State& state)
{
    const std::string file = benchfiles::SparseFile("save_4g.bin", FileSize);
    const std::string ddFile = benchfiles::TempPath("save_dd.bin");
    const int64_t bytes = FillSize + ScatteredEdits;
    double saveSeconds = 0, ddSeconds = 0;
    uint8_t value = 0x10;
    for (auto _ : state) {
        if (state.range(0) == 1 && !ScrambleFillRange(file)) {
            state.SkipWithError("cannot write the random bytes");
            return;
        }
        TDocumentFile doc;
        auto shown = doc.Attach(doc.OpenStream(file), file);
        RecordEdits(doc, ++value);
        const auto start = std::chrono::steady_clock::now();
        doc.Save();
        const double save = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        doc.Close();
        const double dd = benchfiles::RunTimed({ "dd", "if=/dev/zero", "of=" + ddFile, "bs=1M",
            "count=" + std::to_string(bytes), "iflag=count_bytes", "conv=fdatasync", "status=none" });
        if (dd < 0) {
            state.SkipWithError("dd failed");
            return;
        }
        saveSeconds += save;
        ddSeconds += dd;
        state.SetIterationTime(save);
    }
    const double n = double(state.iterations());
    state.counters["save_ms"] = saveSeconds * 1000 / n;
    state.counters["dd_ms"] = ddSeconds * 1000 / n;
    state.counters["ratio"] = saveSeconds / ddSeconds;
    std::remove(ddFile.c_str());
}
BENCHMARK(BM_SaveVersusDd)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
