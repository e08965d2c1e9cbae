// The base of the row painters: positioned on one row at a time, it lays the row out in columns,
// draws the work-space, address and comment cells, draws texts token by token (OnDrawToken),
// raises OnDrawColumnBackground, and composes the texts of a row for display and copying.
#pragma once

#include "view/TAbstractTextMetric.h"
#include "view/TBasePainter.h"

#include <memory>
#include <vector>

class TSimplyStringBuilder;
class TFont;

class TAbstractPrimaryRowPainter : public TBasePainter
{
public:
    explicit TAbstractPrimaryRowPainter(TKvCustomHexView& AOwner);
    ~TAbstractPrimaryRowPainter() override;

    int32_t CharCount(TColumnType AColumn) override;

    virtual bool AcceptCaret(TColumnType AColumn) { return false; }
    virtual bool AcceptRow() { return false; }
    // Where the caret cell lies (APos moves to its top-left corner) and the character it shows.
    virtual bool GetCaretPosition(const TCaretPosData& ACaretPosData, TPoint& APos, std::u16string& AChar);
    virtual int32_t LeftColumnsWidth() { return 0; }
    virtual int32_t ColumnMaxCharCount(TColumnType AColumn);
    virtual std::u16string ColumnAsString(TColumnType AColumn);
    virtual TKvHexViewColumnTypes CustomHeaderColumns() { return {}; }
    virtual void UpdateFontColor(TCanvas& ACanvas, TColumnType AColumn) { }
    virtual void CopyRowAsText(TSimplyStringBuilder& ABuilder);
    virtual void DoDrawToken(TCanvas& ACanvas, const TDrawParam& ATokenParam, const TRect& ARect,
        const char16_t* AToken, int32_t& ATokenLen);
    virtual void DrawAddress(TCanvas& ACanvas, TRect ARect);
    virtual void DrawColumn(TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect) = 0;
    virtual void DrawColumnBackground(TCanvas& ACanvas, TColumnType AColumn, const TRect& ABand, bool ASplitterActive);
    virtual void DrawComment(TCanvas& ACanvas, TRect ARect);
    virtual void DrawHeaderColumn(TCanvas& ACanvas, TColumnType AColumn, TRect ARect);
    virtual void DrawWorkSpace(TCanvas& ACanvas, TRect ARect);
    virtual std::u16string ColumnAsCopyText(TColumnType AColumn, const std::u16string& AText);
    virtual std::u16string GetHeaderColumnText(TColumnType AColumn) { return {}; }
    virtual void UpdateHitInfo(TMouseHitInfo& AHitInfo) { }
    // The text metric this painter lays its rows out with; the view makes one when the painter
    // becomes its default painter.
    virtual TTextMetricClass GetTextMetricClass() = 0;

    // Positions the painter; a negative row raises "Invalid Row Index %d".
    void SetRowIndex(int64_t ARowIndex);
    int64_t RowIndex() const { return FRowIndex; }
    // Draws the row at AOffset (its top-left corner) and moves AOffset.Y to the next row.
    void DrawRow(TCanvas& ACanvas, TPoint& AOffset);
    // Background, column bands with their separators, and the no-data box.
    void DrawBackground(TCanvas& ACanvas, bool AMousePressed, const TMouseHitInfo& AHitInfo);
    bool DoDrawColumnBackground(TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect);
    void DrawTokens(TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect, const std::u16string& AText,
        const int32_t* ACharWidths);
    void DrawFixedPitchText(TCanvas& ACanvas, TColumnType AColumn, const std::u16string& AText, const TRect& ARect);
    int32_t CaretStep(TColumnType AColumn);
    TRect ColumnRect(const TPoint& AOffset, TColumnType AColumn);

protected:
    // The address column's text for the current row.
    std::u16string AddressText();
    int32_t AddressTextDigits();

    int64_t FRowIndex = 0;
    TSelectData FSelData;

private:
    void DrawNoDataBox(TCanvas& ACanvas);

    // Reused by DrawTokens to put the cell's font back after every token without allocating.
    std::unique_ptr<TFont> FSavedFont;
    // Reused for the bytes of the row, read once per column text.
    std::vector<uint8_t> FRowBytes;
    // Reused for the advances of fixed-pitch texts.
    std::vector<int32_t> FFixedPitch;
};
