// TDataSearch: the search for a byte sequence in the shown bytes of a document, forwards or
// backwards from the caret with one wrap round the data, Find All, and Replace / Replace All.
#pragma once

#include "document/TByteScan.h"
#include "view/KvTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class TStream;

// A new search with the dialog, the next match, the next match after keeping the current one,
// or the previous match.
enum class TSearchStyle : uint8_t { ssNew, ssContinue, ssSelAndContinue, ssPrevious };

// Tags of the view's extra selections that the search puts there.
constexpr int32_t SearchCurrentTag = 1; // the current match: at most one
constexpr int32_t SearchKeptTag = 2; // matches kept by "Select and Find Next" or Find All

// The colour of the current match (AFound) or of a kept one, on a light or a dark view.
TColor GetSearchColor(bool AFound, bool ADarkMode);

// What the search needs from the page around it. The dialog, the message and the progress are
// here too, so that the whole command runs in tests without anything modal.
class IDataSearchHost
{
public:
    // The shown bytes (the file with its unsaved edits); nullptr while no document is open.
    virtual TStream* SearchStream() = 0;
    // The end bound of searches: the document's size, taken when it was opened.
    virtual int64_t SearchHighAddress() = 0;
    // Asks the user for new search bytes; false, ABuff untouched, when cancelled or empty.
    virtual bool GetSearchBuff(std::vector<uint8_t>& ABuff) = 0;
    // Whether the search bytes last confirmed match ASCII letters in either case.
    virtual bool SearchIgnoreCase() { return false; }
    // The caret's address, where Find Next and Find Previous start; -1 when there is none.
    virtual int64_t SearchCaret() { return -1; }

    virtual void DropSelectionsAtTag(int32_t ATag) = 0;
    // AFirst..ALast inclusive.
    virtual void AddSelection(int32_t ATag, int64_t AFirst, int64_t ALast, TColor AColor) = 0;
    // Whether a selection with this tag covers exactly AFirst..ALast already.
    virtual bool HasSelection(int32_t ATag, int64_t AFirst, int64_t ALast) = 0;
    virtual bool IsDarkMode() = 0;
    // Scrolls to AAddress and puts the caret on it as a new selection.
    virtual void FocusOnAddress(int64_t AAddress) = 0;

    // The information box that ends a search: "All data found" or "No data available".
    virtual void ShowSearchMessage(const std::u16string& AText) = 0;
    // A passing note for the status bar: the search went round the end of the data, a count.
    virtual void ShowSearchStatus(const std::u16string&) { }
    // Raised now and then while a scan runs, with the address reached; false stops the search.
    virtual bool SearchProgress(int64_t APosition) = 0;

    // Records one edit that writes ABytes at every address of APlaces (ascending, apart by at
    // least ABytes' length); false when the page cannot write.
    virtual bool ReplacePlaces(const std::vector<int64_t>&, const std::vector<uint8_t>&) { return false; }

protected:
    ~IDataSearchHost() = default;
};

class TDataSearch
{
public:
    // Bytes scanned between two progress reports.
    static constexpr int64_t ProgressStep = 1 << 20;
    static constexpr int32_t DefaultChunkSize = 4096;
    // The most matches one search keeps with "Select and Find Next" or Find All, and the most
    // one Replace All changes; a list past it would only cost memory nobody can look through.
    static constexpr int64_t MaxKeptMatches = 1000000;

    explicit TDataSearch(IDataSearchHost& AHost);
    TDataSearch(const TDataSearch&) = delete;
    TDataSearch& operator=(const TDataSearch&) = delete;

    // Runs one search command. A command that continues the search goes on with the round that
    // the last one started: each start position once, from where the round began to the end of
    // the data and round from the other end back to there (backwards the other way round). The
    // match that leaves no start position in the round ends it with "All data found"; a round
    // with nothing left to find ends with that or "No data available". Read errors of the
    // stream propagate; the state then stays as after the last match.
    void Search(TSearchStyle ASearchStyle);
    // Marks every match as kept, from the start of the data, up to MaxKeptMatches; asks for
    // search bytes when there are none. Returns the number kept, -1 when stopped or cancelled.
    int64_t FindAll();
    // Writes AReplacement over the current match and goes on to the next one; without a
    // current match it only finds the next one. AReplacement must be as long as the search bytes.
    void Replace(const std::vector<uint8_t>& AReplacement);
    // Writes AReplacement over every match from the start of the data, as one edit, up to
    // MaxKeptMatches. Returns the number replaced, -1 when stopped.
    int64_t ReplaceAll(const std::vector<uint8_t>& AReplacement);

    // A search is under way: "Find Next" continues it instead of asking for new bytes.
    bool SearchNextAvailable() const { return !FSearchBuff.empty() && FActive; }

    // Sets the search bytes without the dialog, as the replace dialog does.
    void SetSearchBuff(const std::vector<uint8_t>& ABuff, bool AIgnoreCase);
    const std::vector<uint8_t>& SearchBuff() const { return FSearchBuff; }
    bool IgnoreCase() const { return FIgnoreCase; }
    // Where the next forward step starts: the first address behind the current match, 0 when idle.
    int64_t SearchPos() const { return FCurrent < 0 ? 0 : FCurrent + int64_t(FSearchBuff.size()); }
    // The current match's address, -1 when there is none.
    int64_t CurrentMatch() const { return FCurrent; }
    // Matches kept by the current search.
    int64_t KeptCount() const { return FKeptCount; }

    // Bytes read per step for search bytes of length L: 4,096, or twice L when that is more,
    // so that every step moves on by at least L + 1 bytes however long the search bytes are.
    static int32_t ChunkSize(size_t L);

private:
    enum class TScan { Found, NotFound, Stopped };

    // The start positions First..Last (inclusive) that a round still has to look at, in the order
    // of its direction; Wraps when they lie round the end of the data from where it began.
    struct TRoundPart {
        int64_t First;
        int64_t Last;
        bool Wraps;
    };

    bool NewSearch();
    void DoSearch(bool ABackward);
    // Begins a round at the caret, or behind (before) the current match while the caret is on it.
    void StartRound(bool ABackward);
    // What the round has left, at most two parts, the empty ones left out.
    std::vector<TRoundPart> RoundLeft() const;
    // The round is over: the next "Find Next" asks for new search bytes.
    void EndRound(const char16_t* AMessage);
    // Keeps the current match unless a kept selection holds it already.
    void KeepCurrentMatch();
    // Whether the current match is still where the user is: the caret is on it, or the page
    // has no caret.
    bool CaretOnCurrentMatch();
    // Finds the first match starting in AFrom .. ATo - L, or the last one when ABackward.
    TScan ScanRange(int64_t AFrom, int64_t ATo, bool ABackward, int64_t& AHit);
    // Tells the page's window that the scan is over, so it gives back what it read ahead.
    void EndScan();
    TScan ScanForward(int64_t AFrom, int64_t ATo, int64_t& AHit);
    TScan ScanBackward(int64_t AFrom, int64_t ATo, int64_t& AHit);
    // Reports progress once per ProgressStep bytes scanned; false when the user stopped it.
    bool Progress(int64_t APos, bool ABackward);
    // The AWant bytes at APos (AGot of them when the data ends early), in the stream's own
    // window when they lie in it, else read into FChunk. A window may give up to AMax.
    const uint8_t* ReadChunk(TStream& AStream, int64_t APos, int32_t AWant, int64_t AMax, int32_t& AGot);
    // The bytes AEnd - AGot .. AEnd - 1, at least AWant of them when the data has them, at most
    // AMax; from a window, as much of one page as allows, where it lies.
    const uint8_t* ReadChunkBefore(
        TStream& AStream, int64_t AFloor, int64_t AEnd, int32_t AWant, int64_t AMax, int32_t& AGot);
    const uint8_t* Find(const uint8_t* AChunk, int32_t ACount, bool ALast) const;
    void MarkMatch(int64_t AAddress);
    // Every match from the start, non-overlapping, up to MaxKeptMatches (AFull when more follow).
    TScan CollectMatches(std::vector<int64_t>& APlaces, bool& AFull);
    // The current match is under the caret and its bytes are still the search bytes.
    bool CurrentMatchHolds();

    IDataSearchHost& FHost;
    std::vector<uint8_t> FSearchBuff;
    bool FIgnoreCase = false;
    bool FActive = false;
    int64_t FCurrent = -1;
    // The round under way: its direction, the start position it began at, whether it has gone
    // round the end of the data, and the next start position to look at (forwards the lowest,
    // backwards one past the highest).
    bool FInRound = false;
    bool FBackward = false;
    int64_t FOrigin = 0;
    bool FWrapped = false;
    int64_t FNext = 0;
    // The round has found at least one match.
    bool FHasSearchResult = false;
    int64_t FKeptCount = 0;
    std::vector<uint8_t> FChunk;
    // Where the next progress report is due.
    int64_t FNextReport = 0;
};
