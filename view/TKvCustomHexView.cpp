// The hex view control's core: creation and destruction of its parts, properties and their
// setters, the data binding, the update cycle with its DoChange dispatcher, font and resolution,
// address operations, bookmarks, column fitting and the raisers of its events.
#include "view/TKvCustomHexView.h"

#include "view/TAbstractPostPainter.h"
#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TAbstractTextMetric.h"
#include "view/TBookmarkPostPainter.h"
#include "view/TCanvas.h"
#include "view/TCharEncoder.h"
#include "view/TCustomHexViewHeader.h"
#include "view/THexViewColorMap.h"
#include "view/TRawData.h"
#include "view/TRowHexPainter.h"
#include "view/TSelections.h"
#include "view/TSystemColors.h"

#include <algorithm>

// ---- Creation and destruction ------------------------------------------------------------------

TKvCustomHexView::TKvCustomHexView() = default;

// The order of the steps matters: the color map and the header must exist before InitDefaultParams
// sets colors and widths on them, and a painter must exist before a text metric can be made from
// it. FInitialized is set last, so a DoChange raised by one of these steps returns without laying
// out a half-built view.
void TKvCustomHexView::InitializeView()
{
    // A second run would store the view's own font handler in FOldOnFontChange, and DoFontChange
    // would then call itself without end. The check throws before a part is replaced.
    if (FInitialized)
        throw EAssertionFailed("TKvCustomHexView: the view is initialized once");
    FEncoder = std::make_unique<TCharEncoder>(this);
    // At the initial 96 pixels per inch ToDpi returns its argument, so the margins start at 8 and
    // 3 pixels. ChangeScale computes them again for another resolution.
    FTextMargin = ToDpi(8);
    FSplitMargin = ToDpi(3);
    FMinColumnWidth = 4 * FTextMargin;
    FColorMap = GetColorMapClass();
    FRawData = GetRawDataClass();
    FHeader = GetHeaderClass();
    FSelections = std::make_unique<TSelections>(this);
    FSelections->SetOnChange([this](TObject*) { SelectionsChanged(); });
    InitPainters();
    InitDefaultParams();
    ClearSelection(true);
    // Hooked in after InitDefaultParams, so that setting the default font does not lead to
    // DoFontChange. A handler assigned earlier is kept and called from there.
    FOldOnFontChange = std::move(FFont.OnChange);
    FFont.OnChange = [this] { DoFontChange(); };
    FReadOnly = true;
    FWheelMultiplyer = 3;
    FInitialized = true;
}

// Clearing FInitialized first turns later DoChange calls into no-ops, and dropping the font
// handler cuts the callback into this object. The parts then go in a fixed order, with the raw
// pointers FDefaultPainter and FTextMetric nulled before the vectors that own their targets are
// cleared. An owned stream is deleted last, after the raw data.
TKvCustomHexView::~TKvCustomHexView()
{
    FInitialized = false;
    FFont.OnChange = nullptr;
    if (FHost)
        FHost->KillTimer(0);
    FPostPainters.clear();
    FDefaultPainter = nullptr;
    FPainters.clear();
    if (FSelections)
        FSelections->SetOnChange(nullptr);
    // The change handler captures this view and calls SelectionsChanged, so it is removed before
    // the object goes. The null test covers a view whose InitializeView did not get this far.
    FSelections.reset();
    FTextMetric = nullptr;
    FTextMetrics.clear();
    FHeader.reset();
    FRawData.reset();
    FEncoder.reset();
    FColorMap.reset();
    FMeasureCanvas.reset();
    ReleaseDataStream();
}

std::unique_ptr<THexViewColorMap> TKvCustomHexView::GetColorMapClass()
{
    return std::make_unique<THexViewColorMap>(this);
}

std::unique_ptr<TRawData> TKvCustomHexView::GetRawDataClass()
{
    return std::make_unique<TRawData>(*this);
}

std::unique_ptr<TCustomHexViewHeader> TKvCustomHexView::GetHeaderClass()
{
    return std::make_unique<THexViewHeader>(*this);
}

// The choice made here also decides the text metric, because SetDefaultPainter asks the painter
// for its metric class.
std::unique_ptr<TAbstractPrimaryRowPainter> TKvCustomHexView::GetDefaultPainterClass()
{
    return std::make_unique<TRowHexPainter>(*this);
}

void TKvCustomHexView::InitPainters()
{
    // SetDefaultPainter keeps a raw pointer, so the painter is stored with its owner first. When
    // the vector grows it moves the smart pointers and not the painters, and the raw pointer stays
    // valid.
    FPainters.push_back(GetDefaultPainterClass());
    SetDefaultPainter(FPainters.back().get());
    FPostPainters.push_back(std::make_unique<TBookmarkPostPainter>(*this));
}

// Switches the painter together with the metric that belongs to it. The painter is dereferenced,
// so a switch needs a non-null pointer, and ownership stays with the caller.
void TKvCustomHexView::SetDefaultPainter(TAbstractPrimaryRowPainter* APainter)
{
    if (APainter == FDefaultPainter)
        return;
    FDefaultPainter = APainter;
    // FTextMetric points at an object owned by FTextMetrics, so it is nulled before the clear
    // destroys that object. Pointers taken earlier from TextMetric() dangle from here on.
    FTextMetric = nullptr;
    FTextMetrics.clear();
    // The new metric hands itself over to AddTextMetric from its constructor.
    FTextMetric = APainter->GetTextMetricClass()(*this);
}

void TKvCustomHexView::AddTextMetric(TAbstractTextMetric* AMetric)
{
    // The vector wraps the raw pointer in a unique_ptr and deletes the metric later, so the same
    // metric must not be registered twice. It is only stored here, because its constructor may
    // still be running.
    FTextMetrics.emplace_back(AMetric);
}

void TKvCustomHexView::InitDefaultParams()
{
    FColorMap->SetColorMode(TColorMode::cmAuto);
    UpdateDefaultFontColor();
    FHeader->InitDefault();
    // Widths in pixels at 96 pixels per inch, matched by index with ViewColumns. A column added to
    // that list needs a width here too, or widths[i] would read past the end.
    static constexpr std::array<int32_t, 6> widths = { 34, 90, 130, 355, 250, 300 };
    for (size_t i = 0; i < ViewColumns.size(); ++i)
        FHeader->SetColWidth(ViewColumns[i], ToDpi(widths[i]));
    FFont.SetColor(FColorMap->TextColor());
    FFont.SetHeight(ToDpi(GetDefaultFontHeight()));
    FFont.SetName(GetDefaultFontName());
}

// A stream held only by reference is left alone, and FDataStream keeps pointing to it.
void TKvCustomHexView::ReleaseDataStream()
{
    if (FStreamOwnerShip != TStreamOwnership::soOwned)
        return;
    // The fields are reset before the delete, so FDataStream does not point to a dying stream and
    // a nested call finds nothing left to release.
    TStream* stream = FDataStream;
    FDataStream = nullptr;
    FStreamOwnerShip = TStreamOwnership::soReference;
    delete stream;
}

// ---- Host ------------------------------------------------------------------------------------------

void TKvCustomHexView::SetHost(IHexViewHost* AHost)
{
    if (AHost == FHost)
        return;
    // The old host is detached while FHost still points to it, because its timer has to be stopped
    // through that pointer. When the new host is null the work ends here, since HostDestroying has
    // already cleared FHost.
    if (FHost)
        HostDestroying();
    if (!AHost)
        return;
    FHost = AHost;
    FMeasureCanvas = AHost->CreateMeasureCanvas();
    const int32_t ppi = AHost->PixelsPerInch();
    // Runs while FCurrentPPI still holds the old value, which lets ChangeScale measure the font at
    // both resolutions, and before CreateWnd, so that the first layout uses the scaled widths. A
    // reported resolution of 0 leaves the scale as it is.
    if (ppi > 0 && ppi != FCurrentPPI)
        ChangeScale(ppi, FCurrentPPI);
    CreateWnd();
}

// Serves the first creation and later ones alike. The flag is set first, because
// FitColumnsToBestSize would otherwise only note the request again instead of carrying it out.
void TKvCustomHexView::CreateWnd()
{
    FHandleAllocated = true;
    DoChange(TViewChangeCode::vccHandleCreated);
    // A fit asked for before the window existed is carried out once, not at every re-creation,
    // so that widths the user set afterwards survive a change of border or scroll bars.
    if (FNeedFitBesSizes) {
        FNeedFitBesSizes = false;
        FitColumnsToBestSize();
    }
}

void TKvCustomHexView::HostCreated()
{
    if (FHost)
        CreateWnd();
}

// Drops what depends on the window: timer, visible caret, measuring canvas and host pointer. The
// stream, the rows and the column widths stay, so the view can be attached to another host and go
// on.
void TKvCustomHexView::HostDestroying()
{
    if (FHost)
        FHost->KillTimer(0);
    FCaretPosData.Showed = false;
    FHandleAllocated = false;
    FMeasureCanvas.reset();
    FHost = nullptr;
}

int32_t TKvCustomHexView::ClientWidth() const
{
    // Without a host a fixed size stands in, here 185 wide and in ClientHeight 89 high, so that
    // size calculations have positive numbers to work with.
    return FHost ? FHost->ClientWidth() : 185;
}

int32_t TKvCustomHexView::ClientHeight() const
{
    return FHost ? FHost->ClientHeight() : 89;
}

void TKvCustomHexView::Invalidate()
{
    if (FHost && FHandleAllocated)
        FHost->Invalidate();
}

bool TKvCustomHexView::Focused() const
{
    return FHost && FHost->Focused();
}

// ---- Update cycle -----------------------------------------------------------------------------------

void TKvCustomHexView::EndUpdate()
{
    // Must match one BeginUpdate. With two nested updates the count goes from 2 to 1 and
    // UpdateView returns at once; the outer call brings it to 0 and does the work once for both.
    --FUpdateCount;
    UpdateView();
}

void TKvCustomHexView::UpdateView()
{
    if (FUpdateCount != 0)
        return;
    // The rows are rebuilt before DoChange lays them out. This step also runs without a host,
    // where DoChange returns early, so addresses can be resolved before the view is attached.
    UpdateRawData();
    DoChange(TViewChangeCode::vccUpdate);
}

void TKvCustomHexView::UpdateRawData()
{
    // Old rows are dropped even when there is no new data, so an empty or missing stream leaves no
    // rows behind.
    FRawData->Clear();
    if (GetDataStreamSize() != 0)
        FRawData->Update();
}

// Maps a kind of change to the least work that brings the view up to date, from a plain repaint to
// a full measuring and layout pass.
void TKvCustomHexView::DoChange(TViewChangeCode ACode)
{
    // Changes that arrive during an update are dropped and not queued. The vccUpdate sent when the
    // outermost EndUpdate reaches zero repeats the full layout pass for them.
    if (!FInitialized || !FHost || FUpdateCount != 0)
        return;
    switch (ACode) {
    // A change in the header leaves the character layout inside the columns alone, so the text
    // metrics are not updated here.
    case TViewChangeCode::vccHeader:
        UpdateCharSize();
        UpdateTextBoundary();
        UpdateScrollBars();
        break;
    case TViewChangeCode::vccAddressMode:
        // Shown as addresses, the values are as wide as the address mode: lay them out again.
        if (FByteViewMode == TByteViewMode::bvmAddress) {
            UpdateTextMetrics();
            FitColumnToBestSize(TColumnType::ctOpcode);
        }
        [[fallthrough]];
    case TViewChangeCode::vccAddressView:
        FitColumnToBestSize(TColumnType::ctAddress);
        Invalidate();
        break;
    case TViewChangeCode::vccBookmark:
    case TViewChangeCode::vccEncoder:
    case TViewChangeCode::vccScrollX:
    case TViewChangeCode::vccScrollY:
        Invalidate();
        break;
    case TViewChangeCode::vccByteViewMode:
        ByteViewModeChanged();
        break;
    case TViewChangeCode::vccColorMap:
        UpdateDefaultFontColor();
        Invalidate();
        break;
    case TViewChangeCode::vccVisibleRows:
        FSelections->UpdateVisibleIndex();
        Invalidate();
        break;
    case TViewChangeCode::vccHandleCreated:
    case TViewChangeCode::vccFont:
    case TViewChangeCode::vccUpdate:
    case TViewChangeCode::vccBytesInColorGroup:
    case TViewChangeCode::vccBytesInGroup:
    case TViewChangeCode::vccBytesInRow:
        // The character size comes first, because the later steps can read it through CharWidth()
        // and RowHeight(). The scroll bars come last, after the text boundary has been updated.
        UpdateCharSize();
        UpdateTextMetrics();
        UpdateTextBoundary();
        UpdateScrollBars();
        break;
    }
}

void TKvCustomHexView::UpdateTextMetrics()
{
    for (auto& metric : FTextMetrics)
        metric->Update();
}

void TKvCustomHexView::ByteViewModeChanged()
{
    // Selection points hold character indexes worked out for the previous mode, so they are
    // dropped before the metrics take up the new one.
    ClearSelection(true);
    UpdateTextMetrics();
    Invalidate();
}

void TKvCustomHexView::SelectionsChanged()
{
    FSelections->UpdateVisibleIndex();
    Invalidate();
}

// ---- Data binding -----------------------------------------------------------------------------------

void TKvCustomHexView::SetDataStream(TStream* Value, int64_t StartAddress, TStreamOwnership AOwnerShip)
{
    if (Value == FDataStream && StartAddress == FStartAddress)
        return;
    // While the count is raised, the UpdateView below returns at once, and the rebuild happens in
    // EndUpdate after stream, ownership and start address have all been set. The catch branch
    // lowers the count too; otherwise a failure would leave the view frozen.
    BeginUpdate();
    try {
        // The stream already held stays alive whatever its ownership: it is bound again.
        if (Value != FDataStream)
            ReleaseDataStream();
        FStreamOwnerShip = AOwnerShip;
        FDataStream = Value;
        FStartAddress = StartAddress;
        ResetViewState();
        UpdateView();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Positions that refer to the old rows are reset. Bookmarks and the jump stack are not reset here.
void TKvCustomHexView::ResetViewState()
{
    ClearSelection(true);
    FSelections->Clear();
    FScrollOffset = {};
    FTextBoundary = {};
}

int64_t TKvCustomHexView::GetDataStreamSize()
{
    if (!FDataStream)
        return 0;
    // A negative size counts as 0, so callers can compare with 0 to find out whether there is
    // data.
    return std::max<int64_t>(FDataStream->Size(), 0);
}

void TKvCustomHexView::ReadRowData(int64_t ARowIndex, TBytes& ABuffer)
{
    if (!FDataStream)
        throw Exception("DataStream = nil");
    // The row supplies both the place and the length of the read, so the buffer always gets the
    // length of this row, whatever it held before. An empty row returns before the stream is
    // moved.
    TRawData& row = FRawData->GetDataAtRowIndex(ARowIndex);
    ABuffer.resize(size_t(row.RawLength()));
    if (ABuffer.empty())
        return;
    FDataStream->Seek(row.DataOffset(), TSeekOrigin::soBeginning);
    FDataStream->ReadBuffer(ABuffer.data(), int64_t(ABuffer.size()));
}

int32_t TKvCustomHexView::ReadDataAtSelStart(void* pBuffer, int32_t nSize)
{
    if (!FDataStream)
        return 0;
    // Selection ends are addresses, while the stream counts from its own beginning. With a start
    // address of 0x400000, a selection from 0x40001F back to 0x400010 seeks to 0x10, and a request
    // for 64 bytes is cut to the 16 selected.
    FDataStream->Seek(std::min(FSelStartAddr, FSelEndAddr) - FStartAddress, TSeekOrigin::soBeginning);
    return FDataStream->Read(pBuffer, int32_t(std::min<int64_t>(nSize, SelectedRawLength())));
}

// ---- Addresses ----------------------------------------------------------------------------------------

int64_t TKvCustomHexView::AddressToRowIndex(int64_t Value)
{
    return FRawData->AddressToRowIndex(Value);
}

int64_t TKvCustomHexView::RowToAddress(int64_t ARowIndex, int32_t ValueOffset)
{
    return FRawData->RowToAddress(ARowIndex, ValueOffset);
}

TSelectPoint TKvCustomHexView::AddressToSelectPoint(int64_t Value)
{
    TSelectPoint point;
    point.RowIndex = AddressToRowIndex(Value);
    // An address in no row gives a point with row -1 and its other fields at their defaults, so
    // callers test RowIndex before they use the rest.
    if (point.RowIndex < 0) {
        point.RowIndex = -1;
        return point;
    }
    point.Column = TColumnType::ctOpcode;
    // The offset counts from the first address of the row: 0x400013 in a row that starts at
    // 0x400010 gives 3. The painter then turns it into a character position in the value column.
    point.ValueOffset = int32_t(Value - FRawData->GetDataAtRowIndex(point.RowIndex).Address());
    point.CharIndex
        = FDefaultPainter ? FDefaultPainter->ValueOffsetToCharIndex(TColumnType::ctOpcode, point.ValueOffset) : -1;
    return point;
}

TSelectPoint TKvCustomHexView::MakeSelectPoint(int64_t ARowIndex, int32_t ACharIndex, TColumnType AColumn)
{
    TSelectPoint point;
    point.RowIndex = ARowIndex;
    point.Column = AColumn;
    // GetRowPainter sets the painter to this row, so the character count below belongs to it. For
    // a row outside the data there is no painter, and the point keeps only row and column.
    if (TAbstractPrimaryRowPainter* painter = GetRowPainter(ARowIndex)) {
        // A negative index asks for the last character of the column: with 48 characters it
        // becomes 47.
        if (ACharIndex < 0)
            ACharIndex = painter->CharCount(AColumn) - 1;
        point.CharIndex = ACharIndex;
        point.ValueOffset = painter->CharIndexToValueOffset(AColumn, ACharIndex);
    }
    return point;
}

// Goes through the painter to turn the caret's character into a value offset, so the characters of
// one value lead to the same address.
int64_t TKvCustomHexView::CaretPosToAddress(const TCaretPosData& Value)
{
    const TSelectPoint point = MakeSelectPoint(Value.RowIndex, Value.CharIndex, Value.Column);
    return RowToAddress(Value.RowIndex, point.ValueOffset);
}

int64_t TKvCustomHexView::SelectedRowIndex()
{
    // A selection may run upwards, with its end before its start, so the lower address decides the
    // row.
    return AddressToRowIndex(std::min(FSelStartAddr, FSelEndAddr));
}

TAbstractPrimaryRowPainter* TKvCustomHexView::GetRowPainter(int64_t ARowIndex, bool ANoPositioning)
{
    // A painter is shared between rows and remembers the one set last. The result is therefore
    // good only until the next positioned call; fetch it again after working with another row.
    // With ANoPositioning it comes back on its old row and the range check is skipped.
    TAbstractPrimaryRowPainter* painter = GetPainter(ARowIndex);
    if (!painter || ANoPositioning)
        return painter;
    if (ARowIndex < 0 || ARowIndex >= FRawData->Count())
        return nullptr;
    painter->SetRowIndex(ARowIndex);
    return painter;
}

int64_t TKvCustomHexView::RowRawLength(int64_t ARowIndex)
{
    if (ARowIndex < 0 || ARowIndex >= FRawData->Count())
        return 0;
    return FRawData->GetDataAtRowIndex(ARowIndex).RawLength();
}

int64_t TKvCustomHexView::SelectedRawLength() const
{
    if (FSelStartAddr < 0 || FSelEndAddr < 0)
        return 0;
    // Both ends are included, hence the added 1: 0x10 to 0x1F gives 15 + 1 = 16, and a selection
    // with equal ends is one byte long.
    return (FSelEndAddr > FSelStartAddr ? FSelEndAddr - FSelStartAddr : FSelStartAddr - FSelEndAddr) + 1;
}

bool TKvCustomHexView::IsAddrVisible(int64_t AAddrVA)
{
    return IsRowVisible(AddressToRowIndex(AAddrVA));
}

std::u16string TKvCustomHexView::ColumnAsString(int64_t ARowIndex, TColumnType AColumn)
{
    TAbstractPrimaryRowPainter* painter = GetRowPainter(ARowIndex);
    return painter ? painter->ColumnAsString(AColumn) : std::u16string();
}

// ---- Bookmarks -------------------------------------------------------------------------------------------

int64_t TKvCustomHexView::GetBookMark(TBookMark AIndex) const
{
    return FBookMarks.at(AIndex);
}

void TKvCustomHexView::SetBookMark(TBookMark AIndex, int64_t Value)
{
    // The checked access throws std::out_of_range for an index beyond the ten slots, so a bad
    // index changes nothing.
    int64_t& slot = FBookMarks.at(AIndex);
    if (slot == Value)
        return;
    slot = Value;
    DoChange(TViewChangeCode::vccBookmark);
}

// ---- Font and resolution -----------------------------------------------------------------------------------

TCanvas* TKvCustomHexView::GetMeasureCanvas()
{
    // Resolution and font are set again on each call, so measurements follow the current FFont.
    // Null is the normal answer without a host, and callers have to handle it.
    if (!FMeasureCanvas)
        return nullptr;
    FMeasureCanvas->SetPixelsPerInch(FCurrentPPI);
    FMeasureCanvas->Font().Assign(FFont);
    return FMeasureCanvas.get();
}

void TKvCustomHexView::UpdateCharSize()
{
    TCanvas* canvas = GetMeasureCanvas();
    if (!canvas)
        return;
    // One letter stands for the others, which holds in a fixed pitch font such as the default
    // Consolas. Without a canvas the function has already returned and the last sizes remain.
    const TSize size = canvas->TextExtent(u"W");
    FCharWidth = size.cx;
    FRowHeight = size.cy;
}

void TKvCustomHexView::DoFontChange()
{
    if (!FHost)
        return;
    // Taken before the new font changes FRowHeight, and scrolled back to after the layout, so that
    // the reader keeps the same place in the data.
    const int64_t top = CurrentVisibleRow();
    if (FOldOnFontChange)
        FOldOnFontChange();
    DoChange(TViewChangeCode::vccFont);
    ScrollToRow(top);
}

void TKvCustomHexView::ChangeFontSize(int32_t ADelta)
{
    // The old width is saved before the font changes, since it is the divisor in
    // ScaleColumnWidths. Shrinking stops above size 4: from 6 a step of -1 gives 5 and is applied,
    // from 5 it would give 4 and is ignored. Growing is not limited here.
    FPreviosCharWidth = FCharWidth;
    const int32_t size = FFont.Size() + ADelta;
    if (ADelta > 0 || size > 4)
        FFont.SetSize(size);
    // Scaling alone rounds a little each step and cannot scale the fixed text margins, so
    // after a few steps columns clip or gape; the shown columns are fitted to their content.
    ScaleColumnWidths();
    FitColumnsToBestSize();
}

void TKvCustomHexView::ChangeScale(int32_t ANewPpi, int32_t AOldPpi)
{
    // Measured twice: this call gets the width at the old resolution, the one after
    // SetPixelsPerInch the width at the new. ScaleColumnWidths works from the two.
    UpdateCharSize();
    FPreviosCharWidth = FCharWidth;
    FCurrentPPI = ANewPpi;
    FFont.SetPixelsPerInch(ANewPpi);
    UpdateCharSize();
    FTextMargin = ToDpi(8);
    FSplitMargin = ToDpi(3);
    FMinColumnWidth = 5 * FTextMargin;
    ScaleColumnWidths();
}

void TKvCustomHexView::ScaleColumnWidths()
{
    // Without both measurements there is no ratio to scale by (the font was never measured).
    if (FPreviosCharWidth <= 0 || FCharWidth <= 0)
        return;
    BeginUpdate();
    try {
        // The common factor 42 leaves the ratio unchanged. A column 130 pixels wide, with
        // characters growing from 7 to 14 pixels, becomes 130 * 588 / 294 = 260.
        for (TColumnType c : ViewColumns)
            FHeader->SetColWidth(c, MulDiv(FHeader->GetColWidth(c), FCharWidth * 42, FPreviosCharWidth * 42));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TKvCustomHexView::UpdateDefaultFontColor()
{
    FDefaultFontColorIsDark = IsColorDark(ColorToRGB(FColorMap->TextColor()));
}

TColor TKvCustomHexView::GetTextColor()
{
    return FColorMap->TextColor();
}

// ---- Properties -----------------------------------------------------------------------------------------------

void TKvCustomHexView::SetAddressMode(TAddressMode Value)
{
    if (FAddressMode == Value)
        return;
    FAddressMode = Value;
    DoChange(TViewChangeCode::vccAddressMode);
}

void TKvCustomHexView::SetAddressView(TAddressView Value)
{
    if (FAddressView == Value)
        return;
    FAddressView = Value;
    DoChange(TViewChangeCode::vccAddressView);
}

void TKvCustomHexView::SetAddressViewOffsetBase(int64_t Value)
{
    if (FAddressViewOffsetBase == Value)
        return;
    FAddressViewOffsetBase = Value;
    DoChange(TViewChangeCode::vccAddressView);
}

void TKvCustomHexView::SetBorderStyle(TBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    // The window's frame can change the client area, so the creation path is run again for its
    // full layout. Before the window exists, storing the value is enough.
    if (FHandleAllocated)
        CreateWnd();
}

void TKvCustomHexView::SetScrollBars(TScrollStyle Value)
{
    if (FScrollBars == Value)
        return;
    FScrollBars = Value;
    if (FHandleAllocated)
        CreateWnd();
}

void TKvCustomHexView::SetBytesInColorGroup(int32_t Value)
{
    // The range is checked before the comparison and the assignment, so a refused value leaves the
    // view as it was.
    if (Value < 1)
        throw Exception(Format("Wrong BytesInColorGroup value (%d)", Value));
    if (FBytesInColorGroup == Value)
        return;
    FBytesInColorGroup = Value;
    DoChange(TViewChangeCode::vccBytesInColorGroup);
}

void TKvCustomHexView::SetBytesInGroup(int32_t Value)
{
    if (Value < 2)
        throw Exception(Format("Wrong BytesInGroup value (%d)", Value));
    if (FBytesInGroup == Value)
        return;
    FBytesInGroup = Value;
    DoChange(TViewChangeCode::vccBytesInGroup);
}

void TKvCustomHexView::SetBytesInRow(int32_t Value)
{
    if (Value < 1)
        throw Exception(Format("Wrong BytesInRow value (%d)", Value));
    if (FBytesInRow == Value)
        return;
    FBytesInRow = Value;
    DoChange(TViewChangeCode::vccBytesInRow);
    // Points in the selection hold row numbers of the old division: offset 32 lies in row 2 with
    // 16 bytes per row, but in row 1 with 32. UpdateView then rebuilds the rows themselves, which
    // DoChange does not do.
    ClearSelection(true);
    UpdateView();
}

void TKvCustomHexView::SetByteViewMode(TByteViewMode Value)
{
    if (FByteViewMode == Value)
        return;
    FByteViewMode = Value;
    DoChange(TViewChangeCode::vccByteViewMode);
}

void TKvCustomHexView::SetColorMap(const THexViewColorMap& Value)
{
    // The values are copied into the existing map, so references taken from ColorMap() stay valid.
    FColorMap->Assign(Value);
}

bool TKvCustomHexView::StoreColorMap() const
{
    return FColorMap->ColorMode() == TColorMode::cmCustom;
}

void TKvCustomHexView::SetHideSelection(bool Value)
{
    if (FHideSelection == Value)
        return;
    FHideSelection = Value;
    InvalidateSelection();
}

void TKvCustomHexView::SetNoDataText(const std::u16string& Value)
{
    if (FNoDataText == Value)
        return;
    FNoDataText = Value;
    Invalidate();
}

void TKvCustomHexView::SetSeparateGroupByColor(bool Value)
{
    if (FSeparateGroupByColor == Value)
        return;
    FSeparateGroupByColor = Value;
    // The shaded groups are laid out by the text metric, which skips them while the flag is off.
    if (FHost && FUpdateCount == 0)
        UpdateTextMetrics();
    Invalidate();
}

// ---- Column fitting -------------------------------------------------------------------------------------------

void TKvCustomHexView::FitColumnsToBestSize()
{
    // Without a window there is no layout to measure against, so the wish is noted and CreateWnd
    // fulfills it.
    if (!FHandleAllocated) {
        FNeedFitBesSizes = true;
        return;
    }
    for (TColumnType c : ViewColumns)
        if (FHeader->Columns().Contains(c))
            FitColumnToBestSize(c);
}

void TKvCustomHexView::FitColumnToBestSize(TColumnType Value)
{
    // Without a canvas the width is estimated from the character count and the last measured
    // character width.
    auto measure = [this](const std::u16string& AText) {
        TCanvas* canvas = GetMeasureCanvas();
        return canvas ? canvas->TextWidth(AText) : int32_t(AText.size()) * FCharWidth;
    };
    // The offsets passed to SelectionLength include both ends, so a row of 16 bytes runs from 0 to
    // 15.
    const int32_t lastByte = FBytesInRow - 1;
    int32_t width = 0;
    switch (Value) {
    case TColumnType::ctAddress:
        // The caption must fit too: a narrow address width would otherwise show "ddress".
        width = std::max(measure(std::u16string(size_t(FDefaultPainter->ColumnMaxCharCount(Value)), u'0')),
            measure(FHeader->GetColCaption(Value)));
        break;
    case TColumnType::ctOpcode:
    case TColumnType::ctDescription:
        width = FTextMetric->SelectionLength(Value, 0, lastByte);
        break;
    case TColumnType::ctComment:
        // A comment has no length known in advance, so it gets twice the space of the character
        // column.
        width = 2 * FTextMetric->SelectionLength(TColumnType::ctDescription, 0, lastByte);
        break;
    case TColumnType::ctWorkSpace:
    case TColumnType::ctJmpLine:
        width = FDefaultPainter->CustomHeaderColumns().Contains(Value)
            ? measure(FDefaultPainter->GetHeaderColumnText(Value))
            : measure(FHeader->GetColCaption(Value));
        break;
    case TColumnType::ctNone:
        return;
    }
    // One margin on either side of the text: eight address digits of 7 pixels take 56, and with
    // margins of 8 the column becomes 72 wide, provided the caption is no wider.
    FHeader->SetColWidth(Value, width + 2 * FTextMargin);
}

// ---- Commands ---------------------------------------------------------------------------------------------------

bool TKvCustomHexView::CopyCommandEnabled(TCopyStyle ACopyStyle)
{
    // Both ends must lie in a row. The answer is the same for each copy style; a derived view can
    // override it to tell them apart.
    return FSelStart.RowIndex >= 0 && FSelEnd.RowIndex >= 0;
}

bool TKvCustomHexView::ByteViewModeCommandEnabled(TByteViewMode AByteViewMode, bool& AChecked)
{
    AChecked = AByteViewMode == FByteViewMode;
    return true;
}

// ---- Events ---------------------------------------------------------------------------------------------------------

bool TKvCustomHexView::DoDrawColumnBackground(TCanvas& ACanvas, const TDrawParam& ARowParam, const TRect& ARect)
{
    // Stays false when no handler is assigned or the handler does not set it, which tells the
    // painter that the background is still to be drawn.
    bool handled = false;
    if (FOnDrawColBack)
        FOnDrawColBack(this, ACanvas, ARowParam, ARect, handled);
    return handled;
}

void TKvCustomHexView::DoDrawToken(
    TCanvas& ACanvas, const TDrawParam& ATokenParam, const TRect& ARect, const char16_t* AToken, int32_t& ATokenLen)
{
    // The length is passed by reference, so a handler can change it for the caller; without one it
    // keeps its value.
    if (FOnDrawToken)
        FOnDrawToken(this, ACanvas, ATokenParam, ARect, AToken, ATokenLen);
}

void TKvCustomHexView::DoQueryComment(int64_t AddrVA, TColumnType AColumn, std::u16string& AComment)
{
    if (FQueryStringEvent)
        FQueryStringEvent(this, AddrVA, AColumn, AComment);
}

void TKvCustomHexView::DoSelectionChange()
{
    if (FSelectionChange)
        FSelectionChange(this);
}
