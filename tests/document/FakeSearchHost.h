// A page as the search sees it, for the search engine's tests: records every mark, focus,
// message and dialog, and writes replacements into its memory stream.
#pragma once

#include "document/TDataSearch.h"
#include "tests/support/MemoryStream.h"
#include "view/KvHexView.Common.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

std::vector<uint8_t> Bytes(const std::string& AText)
{
    return std::vector<uint8_t>(AText.begin(), AText.end());
}

// A page as the search sees it: records every mark, focus, message and dialog.
class FakeSearchHost : public IDataSearchHost
{
public:
    TStream* Stream = nullptr;
    int64_t High = 0;
    std::vector<std::vector<uint8_t>> Answers; // what the dialog returns, one per call
    int DialogCalls = 0;
    std::vector<TSelection> Selections;
    std::vector<int64_t> Focused;
    std::vector<std::u16string> Messages;
    std::vector<std::u16string> Statuses;
    int64_t Caret = -1;
    bool IgnoreCase = false;
    std::vector<std::pair<std::vector<int64_t>, std::vector<uint8_t>>> Replaced;
    bool Dark = false;
    std::function<bool(int64_t)> OnProgress;
    std::vector<int64_t> ProgressCalls;

    TStream* SearchStream() override { return Stream; }
    int64_t SearchHighAddress() override { return High; }
    bool GetSearchBuff(std::vector<uint8_t>& ABuff) override
    {
        ++DialogCalls;
        if (Answers.empty() || Answers.front().empty()) {
            if (!Answers.empty())
                Answers.erase(Answers.begin());
            return false;
        }
        ABuff = Answers.front();
        Answers.erase(Answers.begin());
        return true;
    }
    void DropSelectionsAtTag(int32_t ATag) override
    {
        std::erase_if(Selections, [ATag](const TSelection& s) { return s.Tag == ATag; });
    }
    void AddSelection(int32_t ATag, int64_t AFirst, int64_t ALast, TColor AColor) override
    {
        TSelection s;
        s.Tag = ATag;
        s.SelStart = AFirst;
        s.SelEnd = ALast;
        s.Color = AColor;
        Selections.push_back(s);
    }
    bool HasSelection(int32_t ATag, int64_t AFirst, int64_t ALast) override
    {
        return std::ranges::any_of(Selections,
            [&](const TSelection& s) { return s.Tag == ATag && s.SelStart == AFirst && s.SelEnd == ALast; });
    }
    bool IsDarkMode() override { return Dark; }
    void FocusOnAddress(int64_t AAddress) override { Focused.push_back(AAddress); }
    void ShowSearchMessage(const std::u16string& AText) override { Messages.push_back(AText); }
    void ShowSearchStatus(const std::u16string& AText) override { Statuses.push_back(AText); }
    int64_t SearchCaret() override { return Caret; }
    bool SearchIgnoreCase() override { return IgnoreCase; }
    // Writes into the stream too, as the page's edit would show.
    bool ReplacePlaces(const std::vector<int64_t>& APlaces, const std::vector<uint8_t>& ABytes) override
    {
        Replaced.emplace_back(APlaces, ABytes);
        for (int64_t at : APlaces)
            std::copy(ABytes.begin(), ABytes.end(), Data->Data.begin() + at);
        return true;
    }
    MemoryStream* Data = nullptr;
    bool SearchProgress(int64_t APosition) override
    {
        ProgressCalls.push_back(APosition);
        return OnProgress ? OnProgress(APosition) : true;
    }

    // The [first, last] ranges of the selections with this tag, in list order.
    std::vector<std::pair<int64_t, int64_t>> Ranges(int32_t ATag) const
    {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (const TSelection& s : Selections)
            if (s.Tag == ATag)
                out.emplace_back(s.SelStart, s.SelEnd);
        return out;
    }
};

} // namespace
