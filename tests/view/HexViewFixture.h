// A hex view attached to a fake window with 8 x 16 pixel characters, bound to a pattern stream,
// with every colour of its map set to a value of its own so that drawings can be told apart.
#pragma once

#include "tests/support/FakeHost.h"
#include "tests/support/MemoryStream.h"
#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TKvHexView.h"
#include "view/TRawData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// A stream that counts how often streams of its kind were destroyed.
class CountedStream : public MemoryStream
{
public:
    CountedStream(std::vector<uint8_t> AData, int& ADestroyed)
        : MemoryStream(std::move(AData))
        , FDestroyed(ADestroyed)
    {
    }
    ~CountedStream() override { ++FDestroyed; }

private:
    int& FDestroyed;
};

class HexViewFixture : public ::testing::Test
{
protected:
    HexViewFixture() { Host.Client = &View; }

    void Attach()
    {
        View.SetHost(&Host);
        // Light, distinct colours: every colour of the map is a value of its own.
        for (size_t i = 0; i < HexViewColorCount; ++i)
            View.ColorMap().SetColor(THexViewColor(i), RGB(uint8_t(200 + i), 190, 180));
    }

    MemoryStream& Bind(size_t ACount, int64_t AStartAddress = 0)
    {
        auto* stream = new MemoryStream(PatternBytes(ACount));
        View.SetDataStream(stream, AStartAddress, TStreamOwnership::soOwned);
        return *stream;
    }

    std::unique_ptr<RecordingCanvas> PaintAll()
    {
        auto canvas = Host.CreatePaintCanvas();
        View.Paint(*canvas);
        return canvas;
    }

    std::unique_ptr<RecordingCanvas> PaintClip(const TRect& AClip)
    {
        auto canvas = Host.CreatePaintCanvas(AClip);
        View.Paint(*canvas);
        return canvas;
    }

    TAbstractPrimaryRowPainter& Painter(int64_t ARow) { return *View.GetRowPainter(ARow); }

    // The left edge of a column's cell (inset by the text margin) with no horizontal scroll.
    int32_t CellLeft(TColumnType AColumn)
    {
        int32_t x = 0;
        for (TColumnType c : ViewColumns) {
            if (c == AColumn)
                break;
            if (View.Header().Columns().Contains(c))
                x += View.Header().GetColWidth(c);
        }
        return x + View.TextMargin();
    }

    int32_t RowTop(int64_t ARow) { return int32_t(View.GetRowTop(ARow)); }

    static std::vector<const TCanvasRecord*> Fills(const RecordingCanvas& ACanvas, TColor AColor)
    {
        std::vector<const TCanvasRecord*> out;
        for (const TCanvasRecord* r : ACanvas.OpsOf(TCanvasOp::FillRect))
            if (r->Brush.Color == AColor)
                out.push_back(r);
        return out;
    }

    // Fills inside the band of one row and one column's cell.
    std::vector<const TCanvasRecord*> CellFills(const RecordingCanvas& ACanvas, int64_t ARow, TColumnType AColumn)
    {
        const int32_t left = CellLeft(AColumn);
        const int32_t right = left + View.Header().GetColWidth(AColumn) - 2 * View.TextMargin();
        std::vector<const TCanvasRecord*> out;
        for (const TCanvasRecord* r : ACanvas.OpsOf(TCanvasOp::FillRect))
            if (r->Rect.Top == RowTop(ARow) && r->Rect.Left >= left && r->Rect.Right <= right)
                out.push_back(r);
        return out;
    }

    FakeHost Host { 640, 480 };
    TKvHexView View;
};
