// The forward byte search of a document page: chunked reads through the page's read window,
// memmem inside each chunk, the current and kept matches as tagged extra selections.
#include "app/TDataSearch.h"

#include "view/TStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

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
        break;
    case TSearchStyle::ssContinue:
        break;
    case TSearchStyle::ssSelAndContinue: {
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
        stream->Seek(pos, TSeekOrigin::soBeginning);
        int32_t got = stream->Read(FChunk.data(), want);
        if (got <= 0)
            break;
        if (FindInChunk(pos, FChunk.data(), got)) {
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

bool TDataSearch::FindInChunk(int64_t ABase, const uint8_t* AChunk, int32_t ACount)
{
    const size_t L = FSearchBuff.size();
    if (size_t(ACount) < L)
        return false;
    const void* hit = memmem(AChunk, size_t(ACount), FSearchBuff.data(), L);
    if (!hit)
        return false;
    int64_t offset = static_cast<const uint8_t*>(hit) - AChunk;
    MarkMatch(ABase + offset);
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
