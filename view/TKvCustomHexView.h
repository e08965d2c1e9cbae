// The hex view control: shows a byte stream as rows of address, values and characters through
// exchangeable row painters, keeps caret, selection and bookmarks, and recalculates through DoChange.
#pragma once

#include "view/IHexViewClient.h"
#include "view/IHexViewHost.h"
#include "view/IRawDataOwner.h"
#include "view/ITextMetricOwner.h"
#include "view/KvHexView.Common.h"
#include "view/TFont.h"
#include "view/TJumpStack.h"
#include "view/TViewShortCuts.h"
#include "view/TCharEncoder.h"
#include "view/THexViewColorMap.h"
#include "view/TSelections.h"
#include "view/TStream.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// Forward declarations suffice for the unique_ptr members because constructor and destructor are
// defined in the source file, where these types are complete. Defining either one in this header
// would need the full includes here.
class TCanvas;
class TRawData;
class TAbstractTextMetric;
class TCustomHexViewHeader;
class TAbstractPrimaryRowPainter;
class TAbstractPostPainter;

using TBytes = std::vector<uint8_t>;

// Owns its parts and is their common owner interface: raw data, text metrics, encoder, selections
// and color map reach the view through the base classes. A setter stores its value and reports a
// change code, and DoChange decides how much to recalculate. Construction has two stages, the
// plain constructor and then InitializeView, and most calls expect both to be done. The host and,
// unless ownership is handed over, the stream belong to others.
class TKvCustomHexView : public TObject,
                         public IHexViewClient,
                         public ITextMetricOwner,
                         public IRawDataOwner,
                         public ICharEncoderOwner,
                         public ISelectionsOwner,
                         public IColorMapOwner
{
public:
    // Parts are built with a reference to this view and callbacks capture its address, so a copy
    // would share or misdirect them. Deleting the copy operations also leaves the class without
    // move operations.
    TKvCustomHexView(const TKvCustomHexView&) = delete;
    TKvCustomHexView& operator=(const TKvCustomHexView&) = delete;
    ~TKvCustomHexView() override;

    // ---- Host: attaching gives the control its parent and its window --------------------------
    // A view without a host recalculates nothing; attaching measures the font and lays it out.
    void SetHost(IHexViewHost* AHost);
    IHexViewHost* Host() const { return FHost; }
    bool HasParent() const { return FHost != nullptr; }
    // A host alone is not enough for drawing: Invalidate and column fitting also wait for this
    // flag, which CreateWnd sets and HostDestroying clears.
    bool HandleAllocated() const { return FHandleAllocated; }
    int32_t ClientWidth() const;
    int32_t ClientHeight() const;
    TRect ClientRect() const { return { 0, 0, ClientWidth(), ClientHeight() }; }
    void Invalidate();
    bool Focused() const;

    // ---- Update cycle ---------------------------------------------------------------------------
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // Rebuilds the rows and then lays out the view. It does nothing between BeginUpdate and the
    // matching EndUpdate.
    void UpdateView();
    void DoChange(TViewChangeCode ACode) override;
    // Another encoding changes which characters are drawn, not where they stand, so this code
    // leads to a repaint only.
    void EncoderChanged() override { DoChange(TViewChangeCode::vccEncoder); }
    void UpdateTextMetrics();

    // ---- Data binding -----------------------------------------------------------------------------
    void SetDataStream(TStream* Value, int64_t StartAddress, TStreamOwnership AOwnerShip);
    TStream* DataStream() const { return FDataStream; }
    int64_t StartAddress() const { return FStartAddress; }
    int64_t GetDataStreamSize() override;
    // Fills ABuffer with the bytes of one row and resizes it to fit. Throws when no stream is
    // bound. It moves the stream's position, so callers must not rely on where the stream stood
    // before.
    virtual void ReadRowData(int64_t ARowIndex, TBytes& ABuffer);
    // Copies from the lower end of the selection and returns the count the stream reports, which
    // can be less than nSize. pBuffer must have room for nSize bytes. Returns 0 without a stream.
    int32_t ReadDataAtSelStart(void* pBuffer, int32_t nSize);
    void ResetViewState();

    // ---- Addresses --------------------------------------------------------------------------------
    int64_t AddressToRowIndex(int64_t Value) override;
    int64_t RowToAddress(int64_t ARowIndex, int32_t ValueOffset);
    // Gives a point in the value column; its RowIndex is -1 when the address lies in no row.
    TSelectPoint AddressToSelectPoint(int64_t Value);
    TSelectPoint MakeSelectPoint(int64_t ARowIndex, int32_t ACharIndex, TColumnType AColumn);
    int64_t CaretPosToAddress(const TCaretPosData& Value);
    int64_t SelectedRowIndex();
    // Null when the row is outside the data. The view keeps ownership of the painter, and the next
    // call may set the same object to another row.
    TAbstractPrimaryRowPainter* GetRowPainter(int64_t ARowIndex, bool ANoPositioning = false);
    // Bytes of one row (0 outside the data) and of the selection (0 without one).
    int64_t RowRawLength(int64_t ARowIndex);
    int64_t SelectedRawLength() const;
    bool IsAddrVisible(int64_t AAddrVA);
    // The text one column shows for a row, empty for a row outside the data.
    std::u16string ColumnAsString(int64_t ARowIndex, TColumnType AColumn);

    // ---- Bookmarks ----------------------------------------------------------------------------------
    int64_t GetBookMark(TBookMark AIndex) const;
    void SetBookMark(TBookMark AIndex, int64_t Value);

    // ---- Font and resolution ------------------------------------------------------------------------
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    // Design sizes are given for 96 pixels per inch: 8 becomes 12 at 144 and 16 at 192. Results
    // are not updated by themselves, so stored ones have to be computed again when FCurrentPPI
    // changes, as ChangeScale does for the margins.
    int32_t ToDpi(int32_t Value) const { return MulDiv(Value, FCurrentPPI, 96); }
    int32_t CurrentPPI() const { return FCurrentPPI; }
    // Ready with the current font and resolution, owned by the view, and null without a host.
    TCanvas* GetMeasureCanvas();
    void UpdateCharSize();
    // Takes a step relative to the current size, then scales the columns and fits the shown ones
    // to their content.
    void ChangeFontSize(int32_t ADelta);
    virtual std::u16string GetDefaultFontName() const { return u"Consolas"; }
    // Negative in the Windows manner, where it means the height of the characters without internal
    // leading. InitDefaultParams passes it through ToDpi, so -12 stands for 96 pixels per inch.
    virtual int32_t GetDefaultFontHeight() const { return -12; }

    // ---- Scrolling and visible rows -----------------------------------------------------------------
    int64_t CurrentVisibleRow();
    int32_t GetPageHeight() const;
    int32_t VisibleRowCount() const;
    TVisibleRowDiapason VisibleRowDiapason() override;
    bool IsRowVisible(int64_t ARowIndex);
    int64_t GetRowTop(int64_t ARowIndex) const;
    int32_t GetLeftColumnsWidth() const;
    void ScrollToRow(int64_t ARowIndex);
    void FocusOnRow(int64_t ARowIndex, TCaretChangeMode ACaretChangeMode);
    void FocusOnAddress(int64_t Address, TCaretChangeMode ACaretChangeMode);
    void UpdateTextBoundary();
    void UpdateScrollBars();
    TLargePoint ScrollOffset() const { return FScrollOffset; }
    TLargePoint TextBoundary() const { return FTextBoundary; }

    // ---- Caret and selection -------------------------------------------------------------------------
    void ClearSelection(bool ResetCaretPos);
    void SetCaretPos(TColumnType AColumn, int64_t ARowIndex, int32_t ACharIndex);
    void UpdateCaretPosition(const TSelectPoint& APoint, TCaretChangeMode AMode);
    void UpdateSelection(const TSelectPoint& AStart, const TSelectPoint& AEnd);
    void SelectAddressRange(int64_t AStartAddr, int64_t AEndAddr);
    TSelectData GetSelectData(int64_t ARowIndex);
    TSelectData GetSelectData(int64_t ARowIndex, const TSelectPoint& AStart, const TSelectPoint& AEnd);
    void InvalidateSelection();
    void InvalidateCaretRow();
    void SetCaretShowed(bool AValue);
    const TCaretPosData& CaretPosData() const { return FCaretPosData; }
    const TSelectPoint& SelStartPoint() const { return FSelStart; }
    const TSelectPoint& SelEndPoint() const { return FSelEnd; }
    // An address, or -1 without a selection. It can be greater than SelEnd(), so code that needs a
    // range takes the lower of the two first.
    int64_t SelStart() const { return FSelStartAddr; }
    int64_t SelEnd() const { return FSelEndAddr; }
    void SetSelStart(int64_t Value);
    void SetSelEnd(int64_t Value);

    // ---- Mouse hit test, jumps and hints ----------------------------------------------------------------
    // What lies under client point (X, Y): column, row, value, character, header, splitter grip.
    TMouseHitInfo GetHitInfo(int64_t X, int64_t Y, TShiftState Shift);
    TViewShortCuts& ShortCuts() { return FShortCuts; }
    const TJumpStack& JumpStack() const { return FJumpStack; }
    bool JumpUndo();
    bool JumpRedo();
    // Records a jump from the current selection to AJmpAddr (selecting ASelLength bytes there)
    // and performs it; false when the address is outside the data.
    bool JumpToAddress(int64_t AJmpAddr, int32_t ASelLength = 0);
    bool JumpToBookmark(TBookMark ABookmark);
    void JumpClear() { FJumpStack.Clear(); }
    void SetOnJmpTo(TJmpToEvent Value) { FOnJmpTo = std::move(Value); }
    void SetOnGetHint(TGetHintEvent Value) { FOnGetHint = std::move(Value); }

    // ---- Column fitting ----------------------------------------------------------------------------------
    void FitColumnsToBestSize();
    // Also called by DoChange for the address column after a change of address mode or view, so an
    // override must cope with single columns as well as the full pass.
    virtual void FitColumnToBestSize(TColumnType Value);

    // ---- Commands the actions query -------------------------------------------------------------------
    virtual bool CopyCommandEnabled(TCopyStyle ACopyStyle);
    virtual bool CopyCommandHandled(TCopyStyle ACopyStyle) { return true; }
    // AChecked is an output that is set on each call and tells whether the given mode is the
    // current one.
    virtual bool ByteViewModeCommandEnabled(TByteViewMode AByteViewMode, bool& AChecked);
    virtual bool ByteViewModeCommandHandled(TByteViewMode AByteViewMode) { return true; }

    // ---- Properties ------------------------------------------------------------------------------------
    TAddressMode AddressMode() const override { return FAddressMode; }
    void SetAddressMode(TAddressMode Value);
    TAddressView AddressView() const { return FAddressView; }
    void SetAddressView(TAddressView Value);
    // Stored without a DoChange, like the other inline setters here: the value takes effect where
    // it is next read, and nothing is drawn again.
    bool AddressViewAutoToggle() const { return FAddressViewAutoToggle; }
    void SetAddressViewAutoToggle(bool Value) { FAddressViewAutoToggle = Value; }
    int64_t AddressViewOffsetBase() const { return FAddressViewOffsetBase; }
    void SetAddressViewOffsetBase(int64_t Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    int32_t BytesInColorGroup() const override { return FBytesInColorGroup; }
    void SetBytesInColorGroup(int32_t Value);
    int32_t BytesInGroup() const override { return FBytesInGroup; }
    void SetBytesInGroup(int32_t Value);
    int32_t BytesInRow() const override { return FBytesInRow; }
    void SetBytesInRow(int32_t Value);
    TByteViewMode ByteViewMode() const override { return FByteViewMode; }
    void SetByteViewMode(TByteViewMode Value);
    // Dereferences a part that InitializeView creates, as Encoder(), Header(), Selections() and
    // RawData() do. None of them may be called before that has run.
    THexViewColorMap& ColorMap() const { return *FColorMap; }
    void SetColorMap(const THexViewColorMap& Value);
    TCharEncoder& Encoder() const { return *FEncoder; }
    TCustomHexViewHeader& Header() const { return *FHeader; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    int32_t HintShowPause() const override { return FHintShowPause; }
    void SetHintShowPause(int32_t Value) { FHintShowPause = Value; }
    const std::u16string& NoDataText() const { return FNoDataText; }
    void SetNoDataText(const std::u16string& Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool SelectOnMouseDown() const { return FSelectOnMouseDown; }
    void SetSelectOnMouseDown(bool Value) { FSelectOnMouseDown = Value; }
    bool SeparateGroupByColor() const override { return FSeparateGroupByColor; }
    void SetSeparateGroupByColor(bool Value);
    int32_t WheelMultiplyer() const { return FWheelMultiplyer; }
    void SetWheelMultiplyer(int32_t Value) { FWheelMultiplyer = Value; }

    // 0 until a host supplies a canvas to measure with, so code that divides by it, or by
    // RowHeight(), has to allow for that.
    int32_t CharWidth() const override { return FCharWidth; }
    int32_t RowHeight() const override { return FRowHeight; }
    int32_t MinColumnWidth() const { return FMinColumnWidth; }
    int32_t SplitMargin() const { return FSplitMargin; }
    int32_t TextMargin() const override { return FTextMargin; }
    bool DefaultFontColorIsDark() const { return FDefaultFontColorIsDark; }
    TSelections& Selections() const { return *FSelections; }
    TRawData& RawData() const { return *FRawData; }
    // Borrowed from the view and replaced when another default painter is set, so it should be
    // fetched anew rather than kept.
    TAbstractTextMetric* TextMetric() const { return FTextMetric; }
    TAbstractPrimaryRowPainter* DefaultPainter() const { return FDefaultPainter; }
    const std::vector<std::unique_ptr<TAbstractPrimaryRowPainter>>& Painters() const { return FPainters; }
    bool MousePressed() const { return FMousePressed; }
    const TMouseHitInfo& MousePressedHitInfo() const { return FMousePressedHitInfo; }

    // ---- Events --------------------------------------------------------------------------------------
    void SetOnCaretPosChange(TNotifyEvent Value) { FOnCaretPosChange = std::move(Value); }
    // An event holds one handler; assigning a new one replaces the old, and an empty one switches
    // the event off.
    void SetOnSelectionChange(TNotifyEvent Value) { FSelectionChange = std::move(Value); }
    void SetOnDrawColumnBackground(TDrawColumnBackgroundEvent Value) { FOnDrawColBack = std::move(Value); }
    void SetOnDrawToken(TDrawTokenEvent Value) { FOnDrawToken = std::move(Value); }
    void SetOnEdit(TEditEvent Value) { FOnEdit = std::move(Value); }
    void SetOnQueryComment(TQueryStringEvent Value) { FQueryStringEvent = std::move(Value); }

    // Raisers the painters call; each does nothing while its event is unassigned.
    bool DoDrawColumnBackground(TCanvas& ACanvas, const TDrawParam& ARowParam, const TRect& ARect);
    virtual void DoDrawToken(TCanvas& ACanvas, const TDrawParam& ATokenParam, const TRect& ARect,
        const char16_t* AToken, int32_t& ATokenLen);
    // AComment goes in and out: it keeps the text the caller put in unless a handler changes it.
    void DoQueryComment(int64_t AddrVA, TColumnType AColumn, std::u16string& AComment);
    virtual void DoSelectionChange();

    // A text metric of a painter registers itself here; the control owns it from then on.
    void AddTextMetric(TAbstractTextMetric* AMetric) override;

    // ---- IRawDataOwner ---------------------------------------------------------------------------------
    int32_t GetBytesInRow() override { return FBytesInRow; }
    int64_t GetStartAddress() override { return FStartAddress; }
    TColor GetTextColor() override;

    // ---- IHexViewClient ----------------------------------------------------------------------------
    void HostCreated() override;
    void HostDestroying() override;
    void Paint(TCanvas& ACanvas) override;
    void Resize() override;
    // Keeps the proportion of columns to text by the measured character widths and not by the
    // ratio of the resolutions, since font sizes come out rounded.
    void ChangeScale(int32_t ANewPpi, int32_t AOldPpi) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState AShift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, int32_t X, int32_t Y) override;
    void DblClick() override;
    void ExtraMouseButton(TExtraMouseButton AButton) override;
    bool MouseWheel(TShiftState AShift, int32_t AWheelDelta, TPoint AMousePos) override;
    void KeyDown(uint16_t& AKey, TShiftState AShift) override;
    void KeyUp(uint16_t& AKey, TShiftState AShift) override;
    void KeyPress(char16_t& AKey) override;
    // Turns one typed character into an edit request raised through OnEdit; moves the caret on
    // when the owner accepts it. Keys that cannot edit are ignored.
    void EditChar(char16_t AKey);
    void FocusChanged(bool AFocused) override;
    void Timer(int32_t AId) override;
    void Scroll(TScrollBarKind ABar, TScrollCode ACode, int32_t APos) override;
    bool QueryHint(TPoint APos, std::u16string& AHint, TRect& ACursorRect) override;

protected:
    // Leaves the part pointers null. Virtual calls made from here would not reach a derived class,
    // so the parts are created later, in InitializeView.
    TKvCustomHexView();
    // Creates the owned objects through the factories below; every concrete view calls it once at
    // the end of its own constructor, so that the factories of the most derived class are used.
    void InitializeView();

    // Factories a derived view overrides to substitute one of its parts.
    virtual std::unique_ptr<THexViewColorMap> GetColorMapClass();
    // Factories are called once, from InitializeView, and must not return null, since the results
    // are used without a check.
    virtual std::unique_ptr<TRawData> GetRawDataClass();
    virtual std::unique_ptr<TCustomHexViewHeader> GetHeaderClass();
    virtual std::unique_ptr<TAbstractPrimaryRowPainter> GetDefaultPainterClass();
    // Runs after the parts and painters exist but before the font handler is connected. An
    // override can therefore change the font freely without starting a layout.
    virtual void InitDefaultParams();
    // An override has to end with a default painter set, because FitColumnToBestSize uses
    // FDefaultPainter and FTextMetric without testing them.
    virtual void InitPainters();
    // Does not take ownership: the painter has to be kept elsewhere, as InitPainters does in
    // FPainters, for as long as it is the default.
    void SetDefaultPainter(TAbstractPrimaryRowPainter* APainter);

    // Uses one painter for each row and ignores the index. An override may choose by row or return
    // null, which GetRowPainter passes on to its callers.
    virtual TAbstractPrimaryRowPainter* GetPainter(int64_t ARowIndex) { return FDefaultPainter; }
    virtual void BeforePaint(TVisibleRowDiapason& ADiapason) { }
    virtual void InvalidateRows(int64_t AStartRow, int64_t AEndRow);
    // Relies on FPreviosCharWidth and FCharWidth being measured beforehand, and leaves the widths
    // alone while either is 0 or less.
    virtual void ScaleColumnWidths();
    virtual void SetScrollOffset(int64_t AX, int64_t AY);
    virtual void SetVerticalOffset(int64_t AValue);
    virtual void UpdateVerticalScrollBar();
    virtual void UpdateRawData();
    virtual void ByteViewModeChanged();
    // True only for a custom color mode; the colors of the other modes follow from the mode
    // itself.
    virtual bool StoreColorMap() const;
    // Can run more than once in the life of a view, since a change of border or scroll bars calls
    // it again. An override must allow for repeated calls.
    virtual void CreateWnd();

    // True for the second press of a double click, which the first press already handled.
    virtual bool IgnoreMouseDown(const TMouseHitInfo& AHitInfo) { return (AHitInfo.Shift & ssDouble) != 0; }
    virtual void ProcessShortCuts(uint16_t& Key, TShiftState Shift);
    virtual TCaretChangeMode GetJumpCaretChangeMode() { return TCaretChangeMode::ccmSelectPointer; }
    virtual void DoJmpTo(int64_t AJmpAddr, TJmpState AJmpState, bool& Handled);
    void FocusOnJumpTarget(const TJmpItem& AItem, bool& AResult);
    virtual void DoGetHint(const THintParam& AParam, std::u16string& AHint);
    void RestartCaretTimer();
    void UpdateCursor(const TMouseHitInfo& AHitInfo);
    void UpdateSavedShift(TShiftState AShift);
    int64_t GetNextRowIndex(int64_t ARowIndex);
    int64_t GetPrevRowIndex(int64_t ARowIndex);
    TCaretChangeMode GetCaretChangeMode(TAbstractPrimaryRowPainter* APainter, TColumnType AColumn, TShiftState AShift);
    void MoveCaretLeft(TShiftState AShift);
    void MoveCaretRight(TShiftState AShift);
    void MoveCaretUp(TShiftState AShift, int64_t ADelta);
    void MoveCaretDown(TShiftState AShift, int64_t ADelta);
    void MoveCaretToStart(TShiftState AShift);
    void MoveCaretToEnd(TShiftState AShift);
    // Reached through the font's OnChange. Without a host it returns at once, and the handler
    // saved in FOldOnFontChange is not called either.
    void DoFontChange();
    void UpdateDefaultFontColor();
    // Deletes the stream only when it is owned, and afterwards marks the view as holding a plain
    // reference.
    void ReleaseDataStream();
    void StartCaretTimer();
    void StopCaretTimer();

private:
    // Painting stages.
    void DrawRows(TCanvas& ACanvas, int64_t AStartRow, int64_t AEndRow, TPoint& AOffset);
    void DrawRowSeparator(TCanvas& ACanvas, const TPoint& AOffset);
    void ResetCanvas(TCanvas& ACanvas);
    void DrawCaret(TCanvas& ACanvas, TPoint& AOffset);
    void SetCaretRow(int64_t ARowIndex);
    // The byte offsets of one row that the ordered points AFirst..ALast cover, as drawn: whole
    // values, cut at the row's end.
    struct TRowSpan {
        int64_t First, Last, LastByte;
    };
    static bool SelectPointsSwapped(const TSelectPoint& AStart, const TSelectPoint& AEnd);
    TRowSpan SelectedRowSpan(int64_t ARowIndex, const TSelectPoint& AFirst, const TSelectPoint& ALast);
    // The caret blinks only in a visible row, on a character.
    bool CaretPlaced();
    // The caret stands in no value: in another column, or beside the values of its row.
    bool CaretOffValues();
    int32_t OffsetToScrollBar(int64_t AValue) const;
    int64_t ScrollBarToOffset(int32_t AValue) const;
    // Receives the change callback of FSelections, brings its visible index up to date and then
    // asks for a repaint.
    void SelectionsChanged();

    bool FAcceptSelForced = true;
    TAddressMode FAddressMode = TAddressMode::am32bit;
    TAddressView FAddressView = TAddressView::avHex;
    bool FAddressViewAutoToggle = true;
    int64_t FAddressViewOffsetBase = -1;
    // Ten slots that start at 0. SetBookMark stores whatever address it is given and does not
    // check that it lies in the data.
    std::array<int64_t, 10> FBookMarks {};
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
    int32_t FBytesInGroup = 8;
    int32_t FBytesInColorGroup = 4;
    // The setters keep this and FBytesInColorGroup at 1 or more and FBytesInGroup at 2 or more.
    // Code that writes the fields directly has to keep these limits.
    int32_t FBytesInRow = 16;
    TByteViewMode FByteViewMode = TByteViewMode::bvmHex8;
    TCaretPosData FCaretPosData;
    int32_t FCharWidth = 0;
    std::unique_ptr<THexViewColorMap> FColorMap;
    // Deleted by the view only while FStreamOwnerShip is soOwned. The two fields belong together
    // and change together.
    TStream* FDataStream = nullptr;
    bool FDefaultFontColorIsDark = false;
    // Points to an object that FPainters owns when InitPainters has set it, so it must be nulled
    // or changed before that object is removed.
    TAbstractPrimaryRowPainter* FDefaultPainter = nullptr;
    std::unique_ptr<TCharEncoder> FEncoder;
    std::unique_ptr<TCustomHexViewHeader> FHeader;
    bool FHideSelection = false;
    int32_t FHintShowPause = 20;
    int32_t FRowHeight = 0;
    TVisibleRowDiapason FLastDiapasone;
    // Comes from the host and lives only while one is attached.
    std::unique_ptr<TCanvas> FMeasureCanvas;
    int32_t FMinColumnWidth = 0;
    bool FMousePressed = false;
    TMouseHitInfo FMousePressedHitInfo;
    // Notes a column fit asked for before the window existed; CreateWnd clears it and then does
    // the fit.
    bool FNeedFitBesSizes = false;
    std::u16string FNoDataText;
    std::vector<std::unique_ptr<TAbstractPrimaryRowPainter>> FPainters;
    std::vector<std::unique_ptr<TAbstractPostPainter>> FPostPainters;
    // The character width before the latest change of font size or resolution, and the divisor
    // when columns are scaled.
    int32_t FPreviosCharWidth = 0;
    TQueryStringEvent FQueryStringEvent;
    std::unique_ptr<TRawData> FRawData;
    bool FReadOnly = true;
    TShiftState FSavedShift = 0;
    TScrollStyle FScrollBars = TScrollStyle::ssBoth;
    // Set back to the origin when another stream is bound, since the old position means nothing in
    // the new data.
    TLargePoint FScrollOffset;
    TLargePoint FTextBoundary;
    std::unique_ptr<TSelections> FSelections;
    bool FSelectOnMouseDown = true;
    // The two points hold the selection as row, column and character, while the addresses below
    // hold it as positions in the data. Row numbers go stale when the row length changes.
    TSelectPoint FSelStart;
    TSelectPoint FSelEnd;
    int64_t FSelStartAddr = -1;
    int64_t FSelEndAddr = -1;
    bool FSeparateGroupByColor = true;
    bool FShiftSelectionInit = false;
    int32_t FSplitMargin = 0;
    // The address of the first byte in the stream: stream offset = address - FStartAddress.
    int64_t FStartAddress = 0;
    TStreamOwnership FStreamOwnerShip = TStreamOwnership::soReference;
    int32_t FTextMargin = 0;
    // Refers to a metric kept alive by FTextMetrics, and is null only while none has been made or
    // one is being replaced.
    TAbstractTextMetric* FTextMetric = nullptr;
    std::vector<std::unique_ptr<TAbstractTextMetric>> FTextMetrics;
    // The depth of nested updates. Layout runs only at exactly 0, so one EndUpdate too many blocks
    // it just as a missing one does.
    int32_t FUpdateCount = 0;
    int32_t FWheelMultiplyer = 3;
    TViewShortCuts FShortCuts;
    TJumpStack FJumpStack;
    TNotifyEvent FOnCaretPosChange;
    TDrawColumnBackgroundEvent FOnDrawColBack;
    TDrawTokenEvent FOnDrawToken;
    TEditEvent FOnEdit;
    TGetHintEvent FOnGetHint;
    TJmpToEvent FOnJmpTo;
    // The handler the font had before the view put its own in place; it may be empty and is tested
    // before the call.
    std::function<void()> FOldOnFontChange;
    TNotifyEvent FSelectionChange;

    // Platform state: the host window (parent), whether its window exists, and its resolution.
    TFont FFont;
    // Not owned. The destructor still calls it to stop the timer, so a host that goes first must
    // be detached through HostDestroying or SetHost.
    IHexViewHost* FHost = nullptr;
    bool FHandleAllocated = false;
    // True from the end of InitializeView until the destructor begins; outside that span DoChange
    // does nothing.
    bool FInitialized = false;
    // Changed only in ChangeScale once the view is built, because margins, font and column widths
    // must change along with it.
    int32_t FCurrentPPI = 96;
};
