// The extra selections list: items in the order added, change notifications, the visible index.
#include "view/TSelections.h"

#include <algorithm>

TSelections::TSelections(ISelectionsOwner* AOwner)
    : FOwner(AOwner)
{
}

int32_t TSelections::Add(int32_t ATag, int64_t ASelStart, int64_t ASelEnd, TColor AColor)
{
    int32_t position = Count();
    FItems.push_back(TSelection { ATag, ASelStart, ASelEnd, AColor });
    DoChange();
    return position;
}

void TSelections::Clear()
{
    FVisibleIndex.clear();
    while (!FItems.empty())
        RemoveAt(Count() - 1);
}

TSelection TSelections::GetItem(int32_t Index) const
{
    CheckIndex(Index);
    return FItems[size_t(Index)];
}

void TSelections::Delete(int32_t Index)
{
    CheckIndex(Index);
    RemoveAt(Index);
}

void TSelections::DropSelectionsAtTag(int32_t ATag)
{
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (FItems[size_t(i)].Tag == ATag)
            RemoveAt(i);
    }
}

void TSelections::BeginUpdate()
{
    ++FUpdateCount;
}

void TSelections::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0 && FChangedWhileUpdating) {
        FChangedWhileUpdating = false;
        DoChange();
    }
}

void TSelections::UpdateVisibleIndex()
{
    FVisibleIndex.clear();
    if (!FOwner)
        return;
    TVisibleRowDiapason rows = FOwner->VisibleRowDiapason();
    auto visible = [&](int64_t ARow) { return ARow >= 0 && ARow >= rows.StartRow && ARow <= rows.EndRow; };
    // A selection is listed when its rows overlap the visible ones, so one that starts above the
    // screen and ends below it stays drawn; with an end outside the data, the other end decides.
    for (int32_t i = 0; i < Count(); ++i) {
        const TSelection& item = FItems[size_t(i)];
        const int64_t a = FOwner->AddressToRowIndex(item.SelStart);
        const int64_t b = FOwner->AddressToRowIndex(item.SelEnd);
        const bool overlap = a >= 0 && b >= 0 && std::min(a, b) <= rows.EndRow && std::max(a, b) >= rows.StartRow;
        if (overlap || visible(a) || visible(b))
            FVisibleIndex.push_back(i);
    }
}

void TSelections::CheckIndex(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        throw Exception(Format("List index out of bounds (%d)", Index));
}

// Keeps the visible index pointing at the same items, so a painter never meets a stale
// position even when nobody rebuilds the index after the removal.
void TSelections::RemoveAt(int32_t Index)
{
    FItems.erase(FItems.begin() + Index);
    FVisibleIndex.erase(std::remove(FVisibleIndex.begin(), FVisibleIndex.end(), Index), FVisibleIndex.end());
    for (int32_t& position : FVisibleIndex) {
        if (position > Index)
            --position;
    }
    DoChange();
}

void TSelections::DoChange()
{
    if (FUpdateCount > 0) {
        FChangedWhileUpdating = true;
        return;
    }
    if (FChange)
        FChange(this);
}
