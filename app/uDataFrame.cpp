// The document page: opening, closing and saving its file, the edit history over the view's
// read window, the red change marks, and the bookmarks.
#include "app/uDataFrame.h"

#include "app/TPageSearch.h"
#include "app/uSelections.h"
#include "document/TShownReader.h"
#include "platform/THexViewWidget.h"
#include "view/TCanvas.h"
#include "view/TCustomHexViewHeader.h"
#include "view/THexViewColorMap.h"
#include "view/TKvHexView.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

constexpr TColor ChangeColor = RGB(255, 0, 0);

std::string ToPath(const QString& APath)
{
    return APath.toUtf8().toStdString();
}

} // namespace

TPageFrame::TPageFrame(QWidget* AOwner)
    : QWidget(AOwner)
{
    FBookmarks.fill(-1);
    FHexViewOwner = std::make_unique<TKvHexView>();
    FHexView = FHexViewOwner.get();
    FHexViewWidget = new THexViewWidget(this);
    FHexViewWidget->SetClient(FHexView);
    FHexView->SetHost(FHexViewWidget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FHexViewWidget);
    InitHexView();
    FSearch = std::make_unique<TPageSearch>(
        this, *FHexView, [this]() -> TStream* { return FDoc.Buffer(); }, [this] { return FDoc.HighAddress(); });
    OnFileProblem = [this](const QString& AMessage) { QMessageBox::critical(window(), QString(), AMessage); };
}

TPageFrame::~TPageFrame()
{
    Close();
    // The host widget talks to the view while it goes: part them before either is freed.
    FHexViewWidget->SetClient(nullptr);
    delete FHexViewWidget;
    FHexViewWidget = nullptr;
}

void TPageFrame::InitHexView()
{
    TKvHexView& v = *FHexView;
    v.BeginUpdate();
    v.SetBorderStyle(TBorderStyle::bsNone);
    v.Font().SetName(u"Consolas");
    v.Font().SetHeight(-18);
    v.Header().SetColumns(
        { TColumnType::ctWorkSpace, TColumnType::ctAddress, TColumnType::ctOpcode, TColumnType::ctDescription });
    v.SetNoDataText(u"使用菜单打开文件或从资源管理器中拖放文件");
    v.SetReadOnly(false);
    v.SetOnEdit([this](TObject* s, const TDrawParam& c, const TEditParam& d, bool& h) { HexViewEdit(s, c, d, h); });
    v.SetOnDrawToken([this](TObject* s, TCanvas& cv, const TDrawParam& p, const TRect& r, const char16_t* t,
                         int32_t& len) { HexViewDrawToken(s, cv, p, r, t, len); });
    v.SetOnDrawColumnBackground([this](TObject* s, TCanvas& cv, const TDrawParam& p, const TRect& r, bool& h) {
        HexViewDrawColumnBackground(s, cv, p, r, h);
    });
    THexViewColorMap& m = v.ColorMap();
    m.SetColorMode(TColorMode::cmCustom);
    m.SetBackgroundColor(clWindow);
    m.SetTextColor(clWindowText);
    m.SetTextCommentColor(clGrayText);
    m.SetWorkSpaceTextColor(clGray);
    m.SetGroupColor(RGB(239, 239, 239));
    m.SetRowSeparatorColor(clGray);
    m.SetCaretColor(RGB(31, 31, 255));
    m.SetCaretTextColor(clWhite);
    m.SetSelectColor(RGB(224, 224, 255));
    m.SetSelectInactiveColor(RGB(220, 220, 220));
    m.SetSelectTextContrastDarkColor(clBlack);
    m.SetSelectTextContrastLightColor(clWhite);
    m.SetBookmarkBackgroundColor(clHighlight);
    m.SetBookmarkBorderColor(clHotLight);
    m.SetBookmarkTextColor(clHighlightText);
    m.SetInfoBackgroundColor(clRed);
    m.SetInfoBorderColor(clWindowFrame);
    m.SetInfoTextColor(clWhite);
    m.SetHeaderBackgroundColor(clWindow);
    m.SetHeaderBorderColor(clGrayText);
    m.SetHeaderColumnSeparatorColor(RGB(140, 140, 140));
    m.SetHeaderTextColor(clWindowText);
    v.EndUpdate();
}

// ---- Opening and closing ---------------------------------------------------------------------

void TPageFrame::OpenFile(const QString& FilePath)
{
    // Open first: when the file cannot be opened at all the page stays as it was.
    auto stream = FDoc.OpenStream(ToPath(FilePath));
    Close();
    auto buffer = FDoc.Attach(std::move(stream), ToPath(FilePath));
    FFilePath = FilePath;
    FHexView->SetReadOnly(FDoc.ReadOnly());
    FHexView->SetDataStream(buffer.release(), 0, TStreamOwnership::soOwned);
    emit CaptionChanged(FileName());
    SetAddressWidth(FDoc.HighAddress());
}

void TPageFrame::SetAddressWidth(int64_t AFileSize)
{
    // The caption shrinks with the column: none for two digits, "Addr" for four.
    const TAddressMode mode = AddressModeForSize(AFileSize);
    const std::u16string caption = mode == TAddressMode::am8bit ? u""
        : mode == TAddressMode::am16bit                      ? u"Addr"
                                                             : u"Address";
    FHexView->SetAddressMode(mode);
    FHexView->Header().SetColCaption(TColumnType::ctAddress, caption);
}

void TPageFrame::Close()
{
    if (!Active())
        return;
    // Unbind first so that nothing repaints through a window over a closed file.
    FHexView->SetDataStream(nullptr, 0, TStreamOwnership::soReference);
    FDoc.Close();
    FHighlight.Reset();
    FShrinkReported = false;
    // Bookmarks belong to the document, not to the page that showed it.
    for (int i = 0; i <= MaxBookMark; ++i) {
        FBookmarks[size_t(i)] = -1;
        SyncBookmark(i);
    }
}

bool TPageFrame::Active() const
{
    return FDoc.Active();
}

QString TPageFrame::FileName() const
{
    return QFileInfo(FFilePath).fileName();
}

// ---- Saving ------------------------------------------------------------------------------------

void TPageFrame::Save(const QString& FilePath)
{
    if (!Active())
        return;
    try {
        FDoc.Save(ToPath(FilePath));
    } catch (...) {
        // Saving under another name may have moved the document before its edits failed to go
        // out: the page then names the new file, whose history is still pending.
        AfterSave(FilePath);
        throw;
    }
    AfterSave(FilePath);
}

void TPageFrame::AfterSave(const QString& AFilePath)
{
    if (!AFilePath.isEmpty() && FDoc.FilePath() == ToPath(AFilePath) && FFilePath != AFilePath) {
        FFilePath = AFilePath;
        emit CaptionChanged(FileName());
    }
    FHexView->Invalidate();
}

// ---- History -------------------------------------------------------------------------------------

bool TPageFrame::Modifyed() const
{
    return FDoc.Modified();
}

void TPageFrame::HexViewEdit(TObject*, const TDrawParam& ACursor, const TEditParam& AData, bool& Handled)
{
    if (Handled)
        return;
    TUndoRec rec;
    rec.AddrVA = ACursor.AddrVA;
    rec.RowIndex = ACursor.RowIndex;
    rec.Column = ACursor.Column;
    rec.CharIndex = ACursor.CharIndex;
    const int32_t n = std::clamp(AData.ValueSize, 0, 8);
    for (int32_t i = 0; i < n; ++i) {
        rec.Buff.push_back(uint8_t(uint64_t(AData.NewValue) >> (8 * i)));
        rec.OrigBuf.push_back(uint8_t(uint64_t(AData.OldValue) >> (8 * i)));
    }
    PushUndo(std::move(rec));
    Handled = true;
}

// A record of an edit at AAddress, placed where undo and redo bring the caret back to.
TUndoRec TPageFrame::UndoRecAt(int64_t AAddress) const
{
    const TSelectPoint place = FHexView->AddressToSelectPoint(AAddress);
    TUndoRec rec;
    rec.AddrVA = AAddress;
    rec.RowIndex = place.RowIndex;
    rec.Column = place.Column;
    rec.CharIndex = place.CharIndex;
    return rec;
}

void TPageFrame::FillZeros()
{
    if (!Active())
        return;
    const int64_t lo = std::min(FHexView->SelStart(), FHexView->SelEnd());
    const int64_t hi = std::max(FHexView->SelStart(), FHexView->SelEnd());
    if (lo < 0)
        return;
    TUndoRec rec = UndoRecAt(lo);
    const int64_t len = std::min<int64_t>(hi - lo + 1, std::max<int64_t>(FDoc.Buffer()->Size() - lo, 0));
    if (len <= 0)
        return;
    rec.OrigBuf.resize(size_t(len));
    FDoc.Buffer()->SetPosition(lo);
    FDoc.Buffer()->ReadBuffer(rec.OrigBuf.data(), len);
    rec.Buff.assign(size_t(len), 0);
    PushUndo(std::move(rec));
}

void TPageFrame::WriteBytes(int64_t AAddress, const std::vector<uint8_t>& ABytes)
{
    if (!Active() || AAddress < 0)
        return;
    if (ReadOnly())
        throw EStreamError("Stream is read-only");
    const int64_t len = std::min<int64_t>(int64_t(ABytes.size()), FDoc.HighAddress() - AAddress);
    if (len <= 0)
        return;
    TUndoRec rec = UndoRecAt(AAddress);
    rec.OrigBuf.resize(size_t(len));
    if (ReadShownBytes(FDoc, AAddress, rec.OrigBuf.data(), int32_t(len)) != len)
        throw EReadError("Stream read error");
    rec.Buff.assign(ABytes.begin(), ABytes.begin() + len);
    PushUndo(std::move(rec));
}

void TPageFrame::PushUndo(TUndoRec ARec)
{
    FDoc.History().PushUndo(std::move(ARec));
    RefreshView();
}

void TPageFrame::Undo()
{
    if (const TUndoRec* rec = FDoc.History().Undo()) {
        RestoreCaret(*rec);
        RefreshView();
    }
}

void TPageFrame::Redo()
{
    if (const TUndoRec* rec = FDoc.History().Redo()) {
        RestoreCaret(*rec);
        RefreshView();
    }
}

void TPageFrame::RestoreCaret(const TUndoRec& ARec)
{
    FHexView->FocusOnRow(ARec.RowIndex, TCaretChangeMode::ccmNone);
    FHexView->SetCaretPos(ARec.Column, ARec.RowIndex, ARec.CharIndex);
}

void TPageFrame::RefreshView()
{
    FDoc.Refresh();
    FHexView->Invalidate();
}

// ---- Change marks ----------------------------------------------------------------------------------

void TPageFrame::HexViewDrawColumnBackground(
    TObject*, TCanvas& ACanvas, const TDrawParam& ARowParam, const TRect& ARect, bool&)
{
    if (ARowParam.Column == TColumnType::ctNone) {
        FHighlight.Reset();
        if (Active()) {
            FHighlight.CalcRowHighlight(*FDoc.Buffer(), *FDoc.OrigBuffer(), ARowParam.AddrVA, FHexView->BytesInRow(),
                DefaultValueMetric(FHexView->ByteViewMode()).ByteCount);
            CheckShrunkFile();
        }
        return;
    }
    if (ARowParam.Column != TColumnType::ctWorkSpace || FHighlight.Len() == 0)
        return;
    ACanvas.Brush().SetColor(ChangeColor);
    const int32_t left = ARect.Right + FHexView->TextMargin() - FHexView->ToDpi(6);
    ACanvas.PatBlt(Bounds(left, ARect.Top, FHexView->ToDpi(4), ARect.Height()));
}

void TPageFrame::HexViewDrawToken(
    TObject*, TCanvas& ACanvas, const TDrawParam& ATokenParam, const TRect&, const char16_t*, int32_t& ATokenLen)
{
    const TColumnType column = ATokenParam.Column;
    if (FHighlight.Len() == 0 || (column != TColumnType::ctOpcode && column != TColumnType::ctDescription))
        return;
    const TValueMetric metric = DefaultValueMetric(FHexView->ByteViewMode());
    const int32_t step = ATokenParam.Column == TColumnType::ctOpcode ? metric.CharCount : metric.ByteCount;
    bool changed = false;
    ATokenLen = FHighlight.TokenRun(ATokenParam.ValueOffset, metric.ByteCount, step, changed);
    if (changed)
        ACanvas.Font().SetColor(ChangeColor);
}

// Once per document: the windows read zeros where the file lost its bytes, and saving in place
// refuses; the user hears why from the event loop, not from inside the paint.
void TPageFrame::CheckShrunkFile()
{
    if (FShrinkReported || !FDoc.ShrankOnDisk())
        return;
    FShrinkReported = true;
    const QString message = QString("File \"%1\" has become shorter on disk since it was opened. The missing bytes "
                                    "are shown as zeros; save the document under another name to keep it.")
                                .arg(FFilePath);
    QTimer::singleShot(0, this, [this, message] {
        if (OnFileProblem)
            OnFileProblem(message);
    });
}

// ---- Bookmarks -------------------------------------------------------------------------------------

bool TPageFrame::BookmarkPresent(int Index) const
{
    return Index >= 0 && Index <= MaxBookMark && FBookmarks[size_t(Index)] >= 0;
}

bool TPageFrame::CanToggleBookmark() const
{
    return Active() && FHexView->CaretPosData().RowIndex >= 0;
}

void TPageFrame::ToggleBookmark(int Value)
{
    if (Value < 0 || Value > MaxBookMark || !CanToggleBookmark())
        return;
    const int64_t a = FHexView->RowToAddress(FHexView->CaretPosData().RowIndex, 0);
    int64_t& slot = FBookmarks[size_t(Value)];
    slot = slot == a ? -1 : a;
    SyncBookmark(Value);
}

void TPageFrame::GotoBookmark(int Index)
{
    if (!BookmarkPresent(Index) || !Active())
        return;
    FHexView->FocusOnAddress(FBookmarks[size_t(Index)], TCaretChangeMode::ccmSelectRow);
}

void TPageFrame::Search(TSearchStyle ASearchStyle)
{
    FSearch->Search(ASearchStyle);
}

bool TPageFrame::SearchNextAvailable() const
{
    return FSearch->SearchNextAvailable();
}

void TPageFrame::LoadSelection(QStringList& Value) const
{
    ::LoadSelection(FHexView->Selections(), Value);
}

// The view's slots treat 0 as empty. A bookmark on the row at address 0 is mirrored there as
// address 1, which lies on the same row, so the row still gets its mark.
void TPageFrame::SyncBookmark(int AIndex)
{
    const int64_t a = FBookmarks[size_t(AIndex)];
    int64_t shown = a;
    if (a < 0)
        shown = 0;
    else if (a == 0)
        shown = FDoc.HighAddress() > 1 ? 1 : 0;
    FHexView->SetBookMark(TBookMark(AIndex), shown);
}
