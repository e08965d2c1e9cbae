// The recording drawing surface of the tests.
#include "tests/support/RecordingCanvas.h"

// Drawing calls become records in call order, and the queries search those records afterwards. Add
// takes the brush, pen and font as they are at that moment and the caller then fills in the
// geometry or text, so later changes to the canvas leave old records alone. CharX walks from the
// origin over the advances before AIndex: From.X 10 with advances 8, 9, 8 puts character 2 at 27.
// When advances were recorded, AIndex must not exceed their number.
int32_t TCanvasRecord::CharX(size_t AIndex, int32_t ACharWidth) const
{
    int32_t x = From.X;
    for (size_t i = 0; i < AIndex; ++i)
        x += Dx.empty() ? ACharWidth : Dx[i];
    return x;
}

RecordingCanvas::RecordingCanvas(TRect AClip, int32_t ACharWidth, int32_t ACharHeight)
    : CharWidth(ACharWidth)
    , CharHeight(ACharHeight)
    , FClip(AClip)
{
}

TSize RecordingCanvas::Cell() const
{
    // Asked anew at each measurement, so a font change shows in the next one.
    if (CellSize)
        return CellSize(Font());
    return { CharWidth, CharHeight };
}

TSize RecordingCanvas::TextExtent(const std::u16string& AText)
{
    TSize cell = Cell();
    return { cell.cx * int32_t(AText.size()), cell.cy };
}

TCanvasRecord& RecordingCanvas::Add(TCanvasOp AOp)
{
    // The reference holds until the next Add, which may move the vector's storage, so callers fill
    // the record in at once.
    TCanvasRecord& r = Records.emplace_back();
    r.Op = AOp;
    r.Brush = Brush();
    r.Pen = Pen();
    r.Font = { Font().Name(), Font().Height(), Font().Color(), Font().Style() };
    return r;
}

void RecordingCanvas::DoFillRect(const TRect& R)
{
    Add(TCanvasOp::FillRect).Rect = R;
}

void RecordingCanvas::DoRectangle(const TRect& R)
{
    Add(TCanvasOp::Rectangle).Rect = R;
}

void RecordingCanvas::DoLine(TPoint AFrom, TPoint ATo)
{
    TCanvasRecord& r = Add(TCanvasOp::Line);
    r.From = AFrom;
    r.To = ATo;
}

void RecordingCanvas::DoPatBlt(const TRect& R)
{
    Add(TCanvasOp::PatBlt).Rect = R;
}

void RecordingCanvas::DoExtTextOut(
    int32_t X, int32_t Y, const TRect& AClip, const char16_t* AText, int32_t ALen, const int32_t* ADx)
{
    TCanvasRecord& r = Add(TCanvasOp::ExtTextOut);
    r.From = { X, Y };
    r.Rect = AClip;
    // A call without text still leaves its record with the clip; Text and Dx stay empty.
    if (ALen > 0) {
        r.Text.assign(AText, size_t(ALen));
        if (ADx)
            r.Dx.assign(ADx, ADx + ALen);
    }
}

void RecordingCanvas::DoDrawText(const std::u16string& AText, const TRect& ARect, uint32_t AFormat)
{
    TCanvasRecord& r = Add(TCanvasOp::DrawText);
    r.Text = AText;
    r.Rect = ARect;
    r.Format = AFormat;
}

// The pointers lead into Records, so further drawing or Clear makes them invalid.
std::vector<const TCanvasRecord*> RecordingCanvas::OpsOf(TCanvasOp AOp) const
{
    std::vector<const TCanvasRecord*> out;
    for (const TCanvasRecord& r : Records)
        if (r.Op == AOp)
            out.push_back(&r);
    return out;
}

static bool IsTextOp(const TCanvasRecord& r)
{
    return r.Op == TCanvasOp::ExtTextOut || r.Op == TCanvasOp::DrawText;
}

const TCanvasRecord* RecordingCanvas::FindText(const std::u16string& AText) const
{
    for (const TCanvasRecord& r : Records)
        if (IsTextOp(r) && r.Text == AText)
            return &r;
    return nullptr;
}

std::vector<std::u16string> RecordingCanvas::Texts() const
{
    std::vector<std::u16string> out;
    for (const TCanvasRecord& r : Records)
        if (IsTextOp(r))
            out.push_back(r.Text);
    return out;
}
