// The base of the painters that draw over the finished rows of the hex view (bookmark marks).
#pragma once

#include "view/TBasePainter.h"

class TAbstractPostPainter : public TBasePainter
{
public:
    using TBasePainter::TBasePainter;

    // StartRow..EndRow is the visible range; Offset is the content's left edge and the top of
    // StartRow. A post painter may move Offset: the view sets it afresh before every call.
    virtual void PostPaint(TCanvas& ACanvas, int64_t StartRow, int64_t EndRow, TPoint& Offset) = 0;
};
