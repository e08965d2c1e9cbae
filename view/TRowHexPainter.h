// The row painter of the hex view: the opcode and description cells with colour groups, the
// selection and the extra selections blended into one colour mix, and contrast text over it.
#pragma once

#include "view/TAbstractPrimaryRowPainter.h"

#include <functional>
#include <vector>

class TRowHexPainter : public TAbstractPrimaryRowPainter
{
public:
    using TAbstractPrimaryRowPainter::TAbstractPrimaryRowPainter;

    bool AcceptCaret(TColumnType AColumn) override { return true; }
    bool AcceptRow() override { return true; }
    bool GetCaretPosition(const TCaretPosData& ACaretPosData, TPoint& APos, std::u16string& AChar) override;
    int32_t LeftColumnsWidth() override;
    TKvHexViewColumnTypes CustomHeaderColumns() override { return { TColumnType::ctOpcode }; }
    void UpdateFontColor(TCanvas& ACanvas, TColumnType AColumn) override;
    void DoDrawToken(TCanvas& ACanvas, const TDrawParam& ATokenParam, const TRect& ARect, const char16_t* AToken,
        int32_t& ATokenLen) override;
    void DrawColumn(TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect) override;
    void DrawHeaderColumn(TCanvas& ACanvas, TColumnType AColumn, TRect ARect) override;
    std::u16string GetHeaderColumnText(TColumnType AColumn) override;
    void UpdateHitInfo(TMouseHitInfo& AHitInfo) override;
    TTextMetricClass GetTextMetricClass() override;

    virtual void DrawColorGroups(TCanvas& ACanvas, const TRect& ARect);
    virtual void DrawDescription(TCanvas& ACanvas, const TRect& ARect);
    virtual void DrawOpcode(TCanvas& ACanvas, const TRect& ARect);

    // The blended background of every byte position of the last mixed column (0: no colour).

protected:
    void InitColorMix(TColumnType AColumn);
    void MixSelection(const TSelectData& ASelData, TColor AColor, bool ADimExisting);
    void MixColor(int32_t AStart, int32_t AEnd, TColor AColor, bool ADimExisting);
    void DrawColorMix(TCanvas& ACanvas, const TRect& ARect);
    void DrawSelection(TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect, const TSelectData& ASelData);
    void CanvasChange();

private:
    // Background of the data cell: colour groups, then the selection alone or the colour mix.
    void DrawDataBackground(TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect);
    void DrawDataText(TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect);
    // The selected bytes [AFirst, ALast] of the row; false when none.
    bool SelectedRange(const TSelectData& ASelData, int32_t& AFirst, int32_t& ALast);

    bool FCanvasChanged = false;
    std::function<void()> FCanvasFontChange;
    std::vector<TColor> FColorMix;
    TColumnType FColorMixColumn = TColumnType::ctNone;
    TColorMixMode FColorMixMode = TColorMixMode::cmmNone;
    TColorMixFontMode FColorMixFontMode = TColorMixFontMode::cmfmNone;
};
