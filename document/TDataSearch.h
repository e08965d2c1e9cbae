// TDataSearch: the forward search for a byte sequence in the shown bytes of a document, one
// match per command, and the state that lets the next command go on behind the last match.
#pragma once

#include "view/KvTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class TStream;

// The first place where the L bytes of ANeedle occur in the ACount bytes at AData, as memmem
// finds it; nullptr when there is none or L is 0.
const uint8_t* FindBytes(const uint8_t* AData, size_t ACount, const uint8_t* ANeedle, size_t L);

// A new search with the dialog, the next match, or the next match after keeping the current one.
enum class TSearchStyle : uint8_t { ssNew, ssContinue, ssSelAndContinue };

// Tags of the view's extra selections that the search puts there.
constexpr int32_t SearchCurrentTag = 1; // the current match: at most one
constexpr int32_t SearchKeptTag = 2; // matches kept by "Select and Find Next": any number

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

    virtual void DropSelectionsAtTag(int32_t ATag) = 0;
    // AFirst..ALast inclusive.
    virtual void AddSelection(int32_t ATag, int64_t AFirst, int64_t ALast, TColor AColor) = 0;
    virtual bool IsDarkMode() = 0;
    // Scrolls to AAddress and puts the caret on it as a new selection.
    virtual void FocusOnAddress(int64_t AAddress) = 0;

    // The information box that ends a search: "All data found" or "No data available".
    virtual void ShowSearchMessage(const std::u16string& AText) = 0;
    // Raised now and then while a scan runs, with the address reached; false stops the search.
    virtual bool SearchProgress(int64_t APosition) = 0;

protected:
    ~IDataSearchHost() = default;
};

class TDataSearch
{
public:
    // Bytes scanned between two progress reports.
    static constexpr int64_t ProgressStep = 1 << 20;
    static constexpr int32_t DefaultChunkSize = 4096;
    // The most matches one search keeps with "Select and Find Next"; the list past it would only
    // cost memory nobody can look through.
    static constexpr int64_t MaxKeptMatches = 1000000;

    explicit TDataSearch(IDataSearchHost& AHost);
    TDataSearch(const TDataSearch&) = delete;
    TDataSearch& operator=(const TDataSearch&) = delete;

    // Runs one search command. Read errors of the stream propagate; the state then stays as
    // after the last match.
    void Search(TSearchStyle ASearchStyle);
    // A search is under way: "Find Next" continues it instead of asking for new bytes.
    bool SearchNextAvailable() const { return FSearchPos > 0; }

    const std::vector<uint8_t>& SearchBuff() const { return FSearchBuff; }
    // Where the next step starts: the first address behind the last match, 0 when idle.
    int64_t SearchPos() const { return FSearchPos; }
    // Matches kept by the current search.
    int64_t KeptCount() const { return FKeptCount; }

    // Bytes read per step for search bytes of length L: 4,096, or twice L when that is more,
    // so that every step moves on by at least L + 1 bytes however long the search bytes are.
    static int32_t ChunkSize(size_t L);

private:
    void DoSearch();
    // The AWant bytes at APos (AGot of them when the data ends early), in the stream's own
    // window when they lie in it, else read into FChunk.
    const uint8_t* ReadChunk(TStream& AStream, int64_t APos, int32_t AWant, int32_t& AGot);
    // Looks for the search bytes in the chunk read at ABase; on a match marks it and moves
    // FSearchPos behind it.
    bool FindInChunk(int64_t ABase, const uint8_t* AChunk, int32_t ACount);
    void MarkMatch(int64_t AAddress);

    IDataSearchHost& FHost;
    std::vector<uint8_t> FSearchBuff;
    int64_t FSearchPos = 0;
    bool FHasSearchResult = false;
    int64_t FKeptCount = 0;
    std::vector<uint8_t> FChunk;
};
