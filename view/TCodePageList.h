// The code pages the converter offers, by number and description, with the filter of the code
// page dialog, and TRecentCodePages: the few code pages chosen last, for the menu.
#pragma once

#include "view/TCharEncoder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TCodePageEntry {
    int32_t CodePage = 0;
    std::u16string Description;
    TCodePageLayout Layout = TCodePageLayout::cplUnavailable;
    // "437   (OEM - United States)", as the status bar names an encoding.
    std::u16string DisplayName;

    // Whether AFilter (trimmed, any case) is part of the number or of the description; an empty
    // filter matches every entry.
    bool Matches(std::u16string_view AFilter) const;
};

// Every code page number from 1 to 65535 the converter opens, ascending, including those the
// view refuses (their layout says so). Probing opens every number under the converter's naming
// schemes once, which takes a noticeable fraction of a second: the result is kept for the process.
const std::vector<TCodePageEntry>& AvailableCodePages();

class TRecentCodePages
{
public:
    static constexpr size_t MaxCount = 5;

    // Puts ACodePage first, dropping an earlier mention and the oldest past MaxCount; numbers
    // out of the code page range are ignored.
    void Add(int32_t ACodePage);
    // Replaces the list with AList as kept in the settings: entries out of range and repeats
    // are dropped, the rest kept in order up to MaxCount.
    void Assign(const std::vector<int32_t>& AList);
    const std::vector<int32_t>& Items() const { return FItems; }

private:
    std::vector<int32_t> FItems;
};
