// The columns of the hex view: which are shown, their captions and widths, whether the header
// row and the column separators are drawn; and the drawing of the header row.
#pragma once

#include "view/KvHexView.Common.h"

#include <array>
#include <string>

class TCanvas;
class TKvCustomHexView;

// The columns from left to right, in the order the view lays them out.
inline constexpr std::array<TColumnType, 6> ViewColumns = { TColumnType::ctWorkSpace, TColumnType::ctJmpLine,
    TColumnType::ctAddress, TColumnType::ctOpcode, TColumnType::ctDescription, TColumnType::ctComment };

class TCustomHexViewHeader : public TObject
{
public:
    explicit TCustomHexViewHeader(TKvCustomHexView& AOwner);
    TCustomHexViewHeader(const TCustomHexViewHeader&) = delete;
    TCustomHexViewHeader& operator=(const TCustomHexViewHeader&) = delete;

    // Default flags, columns and captions, written without telling the view.
    virtual void InitDefault();

    const std::u16string& GetColCaption(TColumnType Value) const { return FColumnCaption[Index(Value)]; }
    void SetColCaption(TColumnType Value, const std::u16string& NewCaption);
    int32_t GetColWidth(TColumnType Value) const { return FColumnWidth[Index(Value)]; }
    // Never below the view's MinColumnWidth; ctNone is always 0.
    void SetColWidth(TColumnType Value, int32_t AWidth);

    TKvHexViewColumnTypes Columns() const { return FColumns; }
    void SetColumns(TKvHexViewColumnTypes Value);
    bool DrawColumnSeparator() const { return FDrawColumnSeparator; }
    void SetDrawColumnSeparator(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // Sum of the widths of the shown columns.
    int32_t Width() const { return FWidth; }

    void DrawHeader(TCanvas& ACanvas, int32_t AOffsetX);
    void DrawHeaderCell(TCanvas& ACanvas, TColumnType AColumn, TRect ARect);

protected:
    void Changed();
    void UpdateWidth();
    static size_t Index(TColumnType Value) { return static_cast<size_t>(Value); }

    TKvCustomHexView& FOwner;
    bool FVisible = true;
    TKvHexViewColumnTypes FColumns { TColumnType::ctAddress, TColumnType::ctOpcode, TColumnType::ctDescription };
    std::array<std::u16string, 7> FColumnCaption;
    std::array<int32_t, 7> FColumnWidth {};
    bool FDrawColumnSeparator = true;
    int32_t FWidth = 0;
};

// The header the view creates; it only publishes what its base class has.
class THexViewHeader : public TCustomHexViewHeader
{
public:
    using TCustomHexViewHeader::TCustomHexViewHeader;
};
