// The root of every painter of the hex view: the row painters and the post painters.
// It knows its view and the view's row model and answers the questions shared by all of them.
#pragma once

#include "view/KvHexView.Common.h"

#include <string>

class TCanvas;
class TRawData;
class TKvCustomHexView;
class TAbstractTextMetric;

class TBasePainter : public TObject
{
public:
    explicit TBasePainter(TKvCustomHexView& AOwner);
    TBasePainter(const TBasePainter&) = delete;
    TBasePainter& operator=(const TBasePainter&) = delete;

    virtual TAbstractTextMetric& TextMetric() const;
    virtual TByteViewMode ByteViewMode() const;
    virtual int32_t CharCount(TColumnType AColumn) { return 0; }

    int32_t CharIndexToValueOffset(TColumnType AColumn, int32_t ACharIndex) const;
    int32_t ValueOffsetToCharIndex(TColumnType AColumn, int32_t AValueOffset) const;
    int32_t RowHeight() const;
    int32_t TextMargin() const;
    // Background of a cell: the selection colour follows focus and HideSelection.
    TColor SelectionColor(bool ASelected) const;
    // A header caption and the separator on the right edge of its column band.
    void DrawHeaderText(TCanvas& ACanvas, TRect ARect, const std::u16string& AText, uint32_t AFormat);
    // The header separator alone: one line on the first pixel column right of the band.
    void DrawHeaderSeparator(TCanvas& ACanvas, TRect ARect);


protected:
    TKvCustomHexView& FOwner;
    TRawData& FRawData;
};
