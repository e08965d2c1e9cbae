// The byte search of a document page: chunked reads through the page's read window in either
// direction, the scanners of TByteScan inside each chunk, one wrap round the data, the current
// and kept matches as tagged extra selections, and the replacements as one edit.
#include "document/TDataSearch.h"

#include "document/uDataStream.h"
#include "view/TStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{

std::u16string CountText(int64_t ACount, const char* AOne, const char* AMany)
{
    const std::string text = std::to_string(ACount) + (ACount == 1 ? AOne : AMany);
    return std::u16string(text.begin(), text.end());
}

const char16_t* const KeptListFull = u"The list of kept matches is full: one search keeps at most 1,000,000 matches.";

} // namespace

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

void TDataSearch::SetSearchBuff(const std::vector<uint8_t>& ABuff, bool AIgnoreCase)
{
    if (ABuff == FSearchBuff && AIgnoreCase == FIgnoreCase && FActive)
        return;
    FSearchBuff = ABuff;
    FIgnoreCase = AIgnoreCase;
    FCurrent = -1;
    FInRound = false;
    FHasSearchResult = false;
    FKeptCount = 0;
    FActive = !FSearchBuff.empty();
}

bool TDataSearch::NewSearch()
{
    std::vector<uint8_t> buff;
    // A cancelled dialog leaves the previous search as it was.
    if (!FHost.GetSearchBuff(buff))
        return false;
    FActive = false;
    SetSearchBuff(buff, FHost.SearchIgnoreCase());
    return true;
}

void TDataSearch::Search(TSearchStyle ASearchStyle)
{
    const bool backward = ASearchStyle == TSearchStyle::ssPrevious;
    if (ASearchStyle == TSearchStyle::ssNew || !SearchNextAvailable()) {
        if (NewSearch())
            DoSearch(backward);
        return;
    }
    if (ASearchStyle == TSearchStyle::ssSelAndContinue && FCurrent >= 0) {
        if (FKeptCount >= MaxKeptMatches) {
            FHost.ShowSearchMessage(KeptListFull);
            return;
        }
        KeepCurrentMatch();
    }
    DoSearch(backward);
}

void TDataSearch::KeepCurrentMatch()
{
    const int64_t last = FCurrent + int64_t(FSearchBuff.size()) - 1;
    FHost.DropSelectionsAtTag(SearchCurrentTag);
    // A match kept before (by Find All or an earlier round) is kept once.
    if (FHost.HasSelection(SearchKeptTag, FCurrent, last))
        return;
    ++FKeptCount;
    FHost.AddSelection(SearchKeptTag, FCurrent, last, GetSearchColor(false, FHost.IsDarkMode()));
}

bool TDataSearch::CaretOnCurrentMatch()
{
    const int64_t caret = FHost.SearchCaret();
    return FCurrent >= 0 && (caret < 0 || (caret >= FCurrent && caret < FCurrent + int64_t(FSearchBuff.size())));
}

void TDataSearch::StartRound(bool ABackward)
{
    const int64_t caret = FHost.SearchCaret();
    const int64_t L = int64_t(FSearchBuff.size());
    FInRound = true;
    FBackward = ABackward;
    FWrapped = false;
    FHasSearchResult = false;
    // Forwards a round begins behind the current match while the caret is still on it, else at
    // the caret; backwards it looks first at what starts before the match or the caret.
    if (ABackward)
        FOrigin = CaretOnCurrentMatch() ? FCurrent : (caret >= 0 ? caret : FHost.SearchHighAddress());
    else
        FOrigin = CaretOnCurrentMatch() ? FCurrent + L : std::max<int64_t>(caret, 0);
    FNext = FOrigin;
}

std::vector<TDataSearch::TRoundPart> TDataSearch::RoundLeft() const
{
    const int64_t lastStart = FHost.SearchHighAddress() - int64_t(FSearchBuff.size());
    std::vector<TRoundPart> parts;
    auto add = [&](int64_t AFirst, int64_t ALast, bool AWraps) {
        ALast = std::min(ALast, lastStart);
        if (AFirst <= ALast)
            parts.push_back({ std::max<int64_t>(AFirst, 0), ALast, AWraps });
    };
    if (FBackward) {
        // Below FNext down to the start, then from the end down to the origin.
        if (FWrapped) {
            add(FOrigin, FNext - 1, true);
        } else {
            add(0, FNext - 1, false);
            add(FOrigin, lastStart, true);
        }
    } else if (FWrapped) {
        add(FNext, FOrigin - 1, true);
    } else {
        add(FNext, lastStart, false);
        add(0, FOrigin - 1, true);
    }
    return parts;
}

void TDataSearch::EndRound(const char16_t* AMessage)
{
    FInRound = false;
    FActive = false;
    FHost.ShowSearchMessage(AMessage);
}

void TDataSearch::DoSearch(bool ABackward)
{
    if (!FHost.SearchStream() || FSearchBuff.empty())
        return;
    const int64_t L = int64_t(FSearchBuff.size());
    // A command in the other direction, or one after the caret left the match, begins anew.
    if (!FInRound || FBackward != ABackward || !CaretOnCurrentMatch())
        StartRound(ABackward);
    const int64_t high = FHost.SearchHighAddress();
    int64_t hit = -1;
    TScan result = TScan::NotFound;
    bool wraps = false;
    for (const TRoundPart& part : RoundLeft()) {
        // Start positions First..Last are the bytes First .. Last + L - 1.
        result = ScanRange(part.First, std::min(high, part.Last + L), ABackward, hit);
        wraps = part.Wraps;
        if (result != TScan::NotFound)
            break;
    }
    if (result == TScan::Stopped)
        return;
    if (result == TScan::NotFound) {
        FCurrent = -1;
        EndRound(FHasSearchResult ? u"All data found" : u"No data available");
        return;
    }
    MarkMatch(hit);
    // Matches never overlap: the next one starts behind this one (backwards: ends before it).
    FNext = ABackward ? hit - L + 1 : hit + L;
    if (wraps && !FWrapped) {
        FWrapped = true;
        FHost.ShowSearchStatus(ABackward ? u"The search passed the start of the data and went on from the end."
                                         : u"The search passed the end of the data and went on from the start.");
    }
    if (RoundLeft().empty())
        EndRound(u"All data found");
}

TDataSearch::TScan TDataSearch::ScanRange(int64_t AFrom, int64_t ATo, bool ABackward, int64_t& AHit)
{
    FNextReport = ABackward ? ATo - ProgressStep : AFrom + ProgressStep;
    const TScan result = ABackward ? ScanBackward(AFrom, ATo, AHit) : ScanForward(AFrom, ATo, AHit);
    EndScan();
    return result;
}

// What the window read ahead past the match or past the end is not needed any more.
void TDataSearch::EndScan()
{
    if (auto* window = dynamic_cast<TBufferedStream*>(FHost.SearchStream()))
        window->EndScan();
}

bool TDataSearch::Progress(int64_t APos, bool ABackward)
{
    if (ABackward ? APos > FNextReport : APos < FNextReport)
        return true;
    if (!FHost.SearchProgress(APos))
        return false;
    FNextReport = ABackward ? APos - ProgressStep : APos + ProgressStep;
    return true;
}

TDataSearch::TScan TDataSearch::ScanForward(int64_t AFrom, int64_t ATo, int64_t& AHit)
{
    TStream& stream = *FHost.SearchStream();
    const int64_t L = int64_t(FSearchBuff.size());
    const int32_t chunkSize = ChunkSize(FSearchBuff.size());
    // The scan walks a position of its own: the state moves only on a match, so a search
    // stopped half-way leaves everything as after the last match.
    for (int64_t pos = AFrom; pos <= ATo - L;) {
        if (!Progress(pos, false))
            return TScan::Stopped;
        const auto want = int32_t(std::min<int64_t>(chunkSize, ATo - pos));
        int32_t got = 0;
        // A chunk of a window moves the scan on by one progress step exactly.
        const uint8_t* chunk = ReadChunk(stream, pos, want, std::min(ATo - pos, ProgressStep + L - 1), got);
        if (got <= 0)
            break;
        if (const uint8_t* hit = Find(chunk, got, false)) {
            AHit = pos + (hit - chunk);
            return TScan::Found;
        }
        // A chunk that reaches the end of the data (or a stream that ends early) was the last.
        if (got < want || pos + got >= ATo)
            break;
        // The next chunk starts at the first start position not yet examined: it overlaps this
        // one by L - 1 bytes, so a match across the border is found there.
        pos += got - L + 1;
    }
    return TScan::NotFound;
}

TDataSearch::TScan TDataSearch::ScanBackward(int64_t AFrom, int64_t ATo, int64_t& AHit)
{
    TStream& stream = *FHost.SearchStream();
    const int64_t L = int64_t(FSearchBuff.size());
    const int32_t chunkSize = ChunkSize(FSearchBuff.size());
    // Bytes past the end of a stream that ended early hold no match.
    int64_t end = std::min(ATo, stream.Size());
    while (end - AFrom >= L) {
        if (!Progress(end, true))
            return TScan::Stopped;
        const auto want = int32_t(std::min<int64_t>(chunkSize, end - AFrom));
        int32_t got = 0;
        const uint8_t* chunk
            = ReadChunkBefore(stream, AFrom, end, want, std::min(end - AFrom, ProgressStep + L - 1), got);
        if (got < L)
            break;
        if (const uint8_t* hit = Find(chunk, got, true)) {
            AHit = end - got + (hit - chunk);
            return TScan::Found;
        }
        if (end - got <= AFrom)
            break;
        // The chunk before overlaps this one by L - 1 bytes: a match across the border ends there.
        end = end - got + L - 1;
    }
    return TScan::NotFound;
}

const uint8_t* TDataSearch::Find(const uint8_t* AChunk, int32_t ACount, bool ALast) const
{
    const uint8_t* needle = FSearchBuff.data();
    const size_t L = FSearchBuff.size(), n = size_t(ACount);
    if (FIgnoreCase)
        return ALast ? FindLastBytesIgnoreCase(AChunk, n, needle, L) : FindBytesIgnoreCase(AChunk, n, needle, L);
    return ALast ? FindLastBytes(AChunk, n, needle, L) : FindBytes(AChunk, n, needle, L);
}

const uint8_t* TDataSearch::ReadChunk(TStream& AStream, int64_t APos, int32_t AWant, int64_t AMax, int32_t& AGot)
{
    AStream.Seek(APos, TSeekOrigin::soBeginning);
    // A chunk that lies whole in a read window is searched where it lies, as much of the window
    // as AMax allows: copying it out cost as much as the search itself. A chunk across the
    // window's end is read as before.
    if (auto* window = dynamic_cast<TBufferedStream*>(&AStream)) {
        int32_t available = 0;
        const uint8_t* bytes = window->Peek(available);
        if (bytes && available >= AWant) {
            AGot = int32_t(std::clamp<int64_t>(available, AWant, std::max<int64_t>(AMax, AWant)));
            AStream.Seek(APos + AGot, TSeekOrigin::soBeginning);
            return bytes;
        }
    }
    if (FChunk.size() < size_t(AWant))
        FChunk.resize(size_t(AWant));
    AGot = AStream.Read(FChunk.data(), AWant);
    return FChunk.data();
}

const uint8_t* TDataSearch::ReadChunkBefore(
    TStream& AStream, int64_t AFloor, int64_t AEnd, int32_t AWant, int64_t AMax, int32_t& AGot)
{
    AGot = 0;
    if (auto* window = dynamic_cast<TBufferedStream*>(&AStream)) {
        // The window reads the page a position lies in: the chunk is what of AEnd's page lies
        // below AEnd, searched where it lies, so going backwards reads each page once and copies
        // nothing. Only a chunk that must reach into the page before is read as below.
        int64_t from = std::max(
            { AFloor, (AEnd - 1) / window->PageSize() * window->PageSize(), AEnd - std::max<int64_t>(AMax, AWant) });
        if (AEnd - from < AWant)
            from = std::max(AFloor, AEnd - AWant);
        AStream.Seek(from, TSeekOrigin::soBeginning);
        int32_t available = 0;
        const uint8_t* bytes = window->Peek(available);
        if (bytes && from + available >= AEnd) {
            AGot = int32_t(AEnd - from);
            return bytes;
        }
    }
    if (FChunk.size() < size_t(AWant))
        FChunk.resize(size_t(AWant));
    AStream.Seek(AEnd - AWant, TSeekOrigin::soBeginning);
    const int32_t got = AStream.Read(FChunk.data(), AWant);
    // A short read leaves a gap before AEnd: there is nothing to search backwards from then.
    AGot = got == AWant ? got : 0;
    return FChunk.data();
}

void TDataSearch::MarkMatch(int64_t AAddress)
{
    const int64_t L = int64_t(FSearchBuff.size());
    FHasSearchResult = true;
    FCurrent = AAddress;
    FHost.DropSelectionsAtTag(SearchCurrentTag);
    FHost.AddSelection(SearchCurrentTag, AAddress, AAddress + L - 1, GetSearchColor(true, FHost.IsDarkMode()));
    FHost.FocusOnAddress(AAddress);
}

// ---- Find All and replacing ------------------------------------------------------------------------

TDataSearch::TScan TDataSearch::CollectMatches(std::vector<int64_t>& APlaces, bool& AFull)
{
    APlaces.clear();
    AFull = false;
    if (!FHost.SearchStream() || FSearchBuff.empty())
        return TScan::NotFound;
    const int64_t L = int64_t(FSearchBuff.size());
    const int64_t high = FHost.SearchHighAddress();
    FNextReport = ProgressStep;
    for (int64_t pos = 0;;) {
        int64_t hit = -1;
        const TScan result = ScanForward(pos, high, hit);
        if (result != TScan::Found) {
            EndScan();
            return result;
        }
        if (int64_t(APlaces.size()) >= MaxKeptMatches) {
            AFull = true;
            EndScan();
            return TScan::Found;
        }
        APlaces.push_back(hit);
        pos = hit + L;
    }
}

int64_t TDataSearch::FindAll()
{
    if (FSearchBuff.empty() && !NewSearch())
        return -1;
    std::vector<int64_t> places;
    bool full = false;
    if (CollectMatches(places, full) == TScan::Stopped)
        return -1;
    const int64_t L = int64_t(FSearchBuff.size());
    const TColor color = GetSearchColor(false, FHost.IsDarkMode());
    FHost.DropSelectionsAtTag(SearchKeptTag);
    for (int64_t at : places)
        FHost.AddSelection(SearchKeptTag, at, at + L - 1, color);
    FKeptCount = int64_t(places.size());
    if (places.empty())
        FHost.ShowSearchMessage(u"No data available");
    else
        FHost.ShowSearchStatus(CountText(FKeptCount, " match found.", " matches found."));
    if (full)
        FHost.ShowSearchMessage(KeptListFull);
    return FKeptCount;
}

bool TDataSearch::CurrentMatchHolds()
{
    const int64_t L = int64_t(FSearchBuff.size());
    TStream* stream = FHost.SearchStream();
    if (!stream || !CaretOnCurrentMatch())
        return false;
    // The bytes may have been typed over since the match was found.
    FChunk.resize(std::max(FChunk.size(), FSearchBuff.size()));
    stream->Seek(FCurrent, TSeekOrigin::soBeginning);
    return stream->Read(FChunk.data(), int32_t(L)) == L && Find(FChunk.data(), int32_t(L), false) == FChunk.data();
}

void TDataSearch::Replace(const std::vector<uint8_t>& AReplacement)
{
    if (CurrentMatchHolds() && !FHost.ReplacePlaces({ FCurrent }, AReplacement))
        return;
    DoSearch(false);
}

int64_t TDataSearch::ReplaceAll(const std::vector<uint8_t>& AReplacement)
{
    std::vector<int64_t> places;
    bool full = false;
    if (CollectMatches(places, full) == TScan::Stopped)
        return -1;
    if (places.empty()) {
        FHost.ShowSearchMessage(u"No data available");
        return 0;
    }
    if (!FHost.ReplacePlaces(places, AReplacement))
        return -1;
    FHost.DropSelectionsAtTag(SearchCurrentTag);
    FCurrent = -1;
    FHost.ShowSearchStatus(CountText(int64_t(places.size()), " match replaced.", " matches replaced."));
    if (full)
        FHost.ShowSearchMessage(u"Replace All stopped after 1,000,000 matches: run it again for the rest.");
    return int64_t(places.size());
}
