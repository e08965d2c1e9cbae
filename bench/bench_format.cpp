// Rows per second of the value text of a 16-byte row in every byte view mode.
#include "view/KvHexView.Common.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

constexpr int32_t RowBytes = 16;

// 64 KiB of reproducible noise: every bit pattern, NaNs and subnormals included, is as likely
// as it is in a binary file nobody has looked at yet.
const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> data = [] {
        std::mt19937 gen(20261214);
        std::vector<uint8_t> d(64 * 1024);
        for (uint8_t& b : d)
            b = uint8_t(gen());
        return d;
    }();
    return data;
}

void BM_FormatRow(benchmark::State& state)
{
    const auto mode = TByteViewMode(state.range(0));
    const TValueMetric metric = DefaultValueMetric(mode);
    const std::vector<uint8_t>& data = Data();
    size_t offset = 0;
    for (auto _ : state) {
        std::u16string text = BytesToViewText(data.data() + offset, RowBytes, metric, mode, true);
        benchmark::DoNotOptimize(text);
        offset = (offset + RowBytes) % data.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(ToUtf8(ByteViewModeNames[size_t(mode)])));
}

void FormattedModes(benchmark::internal::Benchmark* b)
{
    for (int mode = int(TByteViewMode::bvmHex8); mode <= int(TByteViewMode::bvmFloat80); ++mode)
        b->Arg(mode);
    b->Arg(int(TByteViewMode::bvmAddress));
}

} // namespace

BENCHMARK(BM_FormatRow)->Apply(FormattedModes);

BENCHMARK_MAIN();
