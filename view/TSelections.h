// TSelections: the view's extra coloured address ranges, each tagged by whoever added it, and
// the index of those that touch the rows on screen, which the painters walk row by row.
#pragma once

#include "view/KvHexView.Common.h"

#include <cstdint>
#include <vector>

// What the list needs from its view to decide which selections are on screen.
class ISelectionsOwner
{
public:
    virtual TVisibleRowDiapason VisibleRowDiapason() = 0;
    // The row holding an address, -1 outside the data.
    virtual int64_t AddressToRowIndex(int64_t Value) = 0;

protected:
    ~ISelectionsOwner() = default;
};

class TSelections : public TObject
{
public:
    // AOwner may be nullptr: the visible index then stays empty.
    explicit TSelections(ISelectionsOwner* AOwner);
    TSelections(const TSelections&) = delete;
    TSelections& operator=(const TSelections&) = delete;

    // Appends a selection and returns its position.
    int32_t Add(int32_t ATag, int64_t ASelStart, int64_t ASelEnd, TColor AColor);
    void Clear();
    int32_t Count() const { return int32_t(FItems.size()); }
    // A copy of one item; raises Exception "List index out of bounds (%d)" outside 0..Count-1.
    TSelection GetItem(int32_t Index) const;
    // Removes one item; same range check as GetItem.
    void Delete(int32_t Index);
    // Removes every item with this tag; the others keep their order.
    void DropSelectionsAtTag(int32_t ATag);

    // Between BeginUpdate and the last EndUpdate changes notify nobody; the last EndUpdate
    // raises one notification when anything changed meanwhile.
    void BeginUpdate();
    void EndUpdate();

    // Rebuilds the visible index from the owner's visible rows: an item is listed when the row
    // of its SelStart, or else the row of its SelEnd, lies within them.
    void UpdateVisibleIndex();
    // Ascending positions of the listed items.
    const std::vector<int32_t>& VisibleIndex() const { return FVisibleIndex; }

    // Raised with the list as Sender after every single addition or removal.
    const TNotifyEvent& OnChange() const { return FChange; }
    void SetOnChange(TNotifyEvent AValue) { FChange = std::move(AValue); }

private:
    void CheckIndex(int32_t Index) const;
    void RemoveAt(int32_t Index);
    void DoChange();

    ISelectionsOwner* FOwner;
    std::vector<TSelection> FItems;
    std::vector<int32_t> FVisibleIndex;
    int32_t FUpdateCount = 0;
    bool FChangedWhileUpdating = false;
    TNotifyEvent FChange;
};
