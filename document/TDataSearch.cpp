// The forward byte search of a document page: chunked reads through the page's read window,
// a vectorised scan backed by memmem inside each chunk, the current and kept matches as tagged extra selections.
#include "document/TDataSearch.h"

#include "document/uDataStream.h"
#include "view/TStream.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <limits>

namespace
{

// Candidates verified in one call before the rest is left to memmem, whose time is linear
// whatever the bytes: data made of the needle's own first and last bytes would otherwise cost
// a comparison at every position.
constexpr int32_t MaxVerifications = 64;

} // namespace

const uint8_t* FindBytes(const uint8_t* AData, size_t ACount, const uint8_t* ANeedle, size_t L)
{
    if (L == 0 || ACount < L)
        return nullptr;
    if (L == 1)
        return static_cast<const uint8_t*>(std::memchr(AData, ANeedle[0], ACount));
    // Sixteen start positions at a time: only where both the first and the last byte of the
    // needle match is the middle compared.
    const __m128i first = _mm_set1_epi8(char(ANeedle[0]));
    const __m128i last = _mm_set1_epi8(char(ANeedle[L - 1]));
    const size_t starts = ACount - L + 1;
    int32_t verified = 0;
    size_t i = 0;
    for (; i + 16 <= starts; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AData + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AData + i + L - 1));
        auto mask = uint32_t(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const size_t at = i + size_t(__builtin_ctz(mask));
            if (std::memcmp(AData + at + 1, ANeedle + 1, L - 2) == 0)
                return AData + at;
            if (++verified > MaxVerifications)
                return static_cast<const uint8_t*>(memmem(AData + at + 1, ACount - at - 1, ANeedle, L));
            mask &= mask - 1;
        }
    }
    return i < starts ? static_cast<const uint8_t*>(memmem(AData + i, ACount - i, ANeedle, L)) : nullptr;
}

TColor GetSearchColor(bool AFound, bool ADarkMode)
{
    if (AFound)
        return ADarkMode ? RGB(178, 143, 0) : RGB(255, 204, 0);
    return ADarkMode ? RGB(81, 123, 160) : RGB(152, 251, 152);
}

TDataSearch::TDataSearch(IDataSearchHost& AHost)
    : FHost(AHost)
{
}

int32_t TDataSearch::ChunkSize(size_t L)
{
    constexpr size_t maxChunk = size_t(std::numeric_limits<int32_t>::max());
    if (L > maxChunk / 2)
        return int32_t(maxChunk);
    return int32_t(std::max<size_t>(DefaultChunkSize, 2 * L));
}

void TDataSearch::Search(TSearchStyle ASearchStyle)
{
    if (ASearchStyle != TSearchStyle::ssNew && !SearchNextAvailable())
        ASearchStyle = TSearchStyle::ssNew;
    switch (ASearchStyle) {
    case TSearchStyle::ssNew:
        // A cancelled dialog leaves the previous search as it was.
        if (!FHost.GetSearchBuff(FSearchBuff))
            return;
        FSearchPos = 0;
        FHasSearchResult = false;
        FKeptCount = 0;
        break;
    case TSearchStyle::ssContinue:
        break;
    case TSearchStyle::ssSelAndContinue: {
        if (FKeptCount >= MaxKeptMatches) {
            FHost.ShowSearchMessage(u"The list of kept matches is full: one search keeps at most 1,000,000 matches.");
            return;
        }
        ++FKeptCount;
        int64_t L = int64_t(FSearchBuff.size());
        FHost.DropSelectionsAtTag(SearchCurrentTag);
        FHost.AddSelection(SearchKeptTag, FSearchPos - L, FSearchPos - 1, GetSearchColor(false, FHost.IsDarkMode()));
        break;
    }
    }
    DoSearch();
}

void TDataSearch::DoSearch()
{
    TStream* stream = FHost.SearchStream();
    if (!stream || FSearchBuff.empty())
        return;
    const int64_t L = int64_t(FSearchBuff.size());
    const int64_t high = FHost.SearchHighAddress();
    const int32_t chunkSize = ChunkSize(FSearchBuff.size());
    if (FChunk.size() < size_t(chunkSize))
        FChunk.resize(size_t(chunkSize));

    // The scan walks a position of its own: FSearchPos moves only on a match, so a search
    // stopped half-way leaves everything as after the last match.
    int64_t pos = FSearchPos;
    int64_t nextReport = pos + ProgressStep;
    bool found = false;
    while (pos <= high - L) {
        if (pos >= nextReport) {
            if (!FHost.SearchProgress(pos))
                return;
            nextReport = pos + ProgressStep;
        }
        int32_t want = int32_t(std::min<int64_t>(chunkSize, high - pos));
        int32_t got = 0;
        const uint8_t* chunk = ReadChunk(*stream, pos, want, got);
        if (got <= 0)
            break;
        if (FindInChunk(pos, chunk, got)) {
            found = true;
            break;
        }
        // A chunk that reaches the end of the data (or a stream that ends early) was the last.
        if (got < want || pos + got >= high)
            break;
        // The next chunk starts at the first start position not yet examined: it overlaps this
        // one by L - 1 bytes, so a match across the border is found there.
        pos += got - L + 1;
    }
    if (found && FSearchPos <= high - L)
        return;
    // Nothing more can begin: say how the search went and go idle, so that the next
    // "Find Next" asks for new search bytes.
    FSearchPos = 0;
    FHost.ShowSearchMessage(FHasSearchResult ? u"All data found" : u"No data available");
}

const uint8_t* TDataSearch::ReadChunk(TStream& AStream, int64_t APos, int32_t AWant, int32_t& AGot)
{
    AStream.Seek(APos, TSeekOrigin::soBeginning);
    // A chunk that lies whole in a read window is searched where it lies: copying it out cost
    // as much as the search itself. A chunk across the window's end is read as before.
    if (auto* window = dynamic_cast<TBufferedStream*>(&AStream)) {
        int32_t available = 0;
        const uint8_t* bytes = window->Peek(available);
        if (bytes && available >= AWant) {
            AGot = AWant;
            AStream.Seek(APos + AWant, TSeekOrigin::soBeginning);
            return bytes;
        }
    }
    AGot = AStream.Read(FChunk.data(), AWant);
    return FChunk.data();
}

bool TDataSearch::FindInChunk(int64_t ABase, const uint8_t* AChunk, int32_t ACount)
{
    const uint8_t* hit = FindBytes(AChunk, size_t(ACount), FSearchBuff.data(), FSearchBuff.size());
    if (!hit)
        return false;
    MarkMatch(ABase + (hit - AChunk));
    return true;
}

void TDataSearch::MarkMatch(int64_t AAddress)
{
    const int64_t L = int64_t(FSearchBuff.size());
    FHasSearchResult = true;
    FHost.DropSelectionsAtTag(SearchCurrentTag);
    FHost.AddSelection(SearchCurrentTag, AAddress, AAddress + L - 1, GetSearchColor(true, FHost.IsDarkMode()));
    FHost.FocusOnAddress(AAddress);
    FSearchPos = AAddress + L;
}
