// Marks the rows that hold a bookmark: a small filled box with the bookmark's digit at the left
// edge of the work-space column.
#pragma once

#include "view/TAbstractPostPainter.h"

class TBookmarkPostPainter : public TAbstractPostPainter
{
public:
    using TAbstractPostPainter::TAbstractPostPainter;

    void PostPaint(TCanvas& ACanvas, int64_t StartRow, int64_t EndRow, TPoint& Offset) override;
};
