// The list of code pages the converter opens, its filter, and the recent code pages.
#include "view/TCodePageList.h"

#include <algorithm>

namespace
{

// Code page numbers serve two lists here. One probe of 1 to MaxCodePage fills a static list, whose
// entries the text filter then tests by number or description. The recent list is separate: it
// checks only the range, not whether the converter opens a number.
constexpr int32_t MaxCodePage = 65535;

// Folds only A to Z; other letters match in their exact case.
char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

bool ContainsNoCase(std::u16string_view AText, std::u16string_view APart)
{
    auto equal = [](char16_t a, char16_t b) { return LowerAscii(a) == LowerAscii(b); };
    return std::search(AText.begin(), AText.end(), APart.begin(), APart.end(), equal) != AText.end();
}

std::u16string_view Trimmed(std::u16string_view AText)
{
    while (!AText.empty() && AText.front() == u' ')
        AText.remove_prefix(1);
    while (!AText.empty() && AText.back() == u' ')
        AText.remove_suffix(1);
    return AText;
}

std::u16string Number16(int32_t AValue)
{
    const std::string digits = std::to_string(AValue);
    // Widening char by char works because the decimal text is plain ASCII.
    return std::u16string(digits.begin(), digits.end());
}

std::vector<TCodePageEntry> ProbeAll()
{
    std::vector<TCodePageEntry> list;
    for (int32_t codePage = 1; codePage <= MaxCodePage; ++codePage) {
        TCodePageProbe probe = ProbeCodePage(codePage);
        if (probe.Layout != TCodePageLayout::cplUnavailable)
            list.push_back({ codePage, std::move(probe.Description), probe.Layout, std::move(probe.DisplayName) });
    }
    return list;
}

} // namespace

bool TCodePageEntry::Matches(std::u16string_view AFilter) const
{
    const std::u16string_view filter = Trimmed(AFilter);
    // Any part of the number matches, so "25" finds both 1250 and 1251.
    return filter.empty() || ContainsNoCase(Number16(CodePage), filter) || ContainsNoCase(Description, filter);
}

const std::vector<TCodePageEntry>& AvailableCodePages()
{
    // Probed on the first call; later calls return the same list.
    static const std::vector<TCodePageEntry> List = ProbeAll();
    return List;
}

void TRecentCodePages::Add(int32_t ACodePage)
{
    if (ACodePage <= 0 || ACodePage > MaxCodePage)
        return;
    // Erasing first keeps entries unique: adding 866 to {1251, 866} gives {866, 1251}.
    std::erase(FItems, ACodePage);
    FItems.insert(FItems.begin(), ACodePage);
    if (FItems.size() > MaxCount)
        FItems.resize(MaxCount);
}

void TRecentCodePages::Assign(const std::vector<int32_t>& AList)
{
    // AList must not be this object's Items(), which this empties before the loop reads it.
    FItems.clear();
    for (int32_t codePage : AList) {
        // Counts accepted entries, so dropped ones take no place.
        if (FItems.size() == MaxCount)
            break;
        if (codePage > 0 && codePage <= MaxCodePage
            && std::find(FItems.begin(), FItems.end(), codePage) == FItems.end())
            FItems.push_back(codePage);
    }
}
