// Forwards the main window's page interface to TPageFrame and its hex view.
#include "app/TPageFrameAdapter.h"

#include "app/TQtClipboard.h"
#include "app/uDataFrame.h"
#include "document/TShownReader.h"
#include "platform/THexViewWidget.h"
#include "view/TCharEncoder.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TKvHexView.h"

#include <QMenu>

// Calls on the window's page interface go one of two ways from here: document work such as
// opening, saving, undo and search to the TPageFrame, display settings, caret and selection to the
// hex view that View() fetches from that page. Answers are read from those two at the time of the
// call, so the adapter has no copy of their state to keep in step. The adapter itself holds the
// page pointer, the command target built on that page, and the connection of the context menu. The
// page is made first, because the target needs its hex view during construction.
TPageCommandTarget::TPageCommandTarget(TPageFrame& APage)
    : THexViewCommandTarget(*APage.HexView(), TQtClipboard::Instance())
    , FPage(APage)
{
}

void TPageCommandTarget::CopySelected(TCopyStyle ACopyStyle)
{
    // The page does the copying in place of the base class, but into the same clipboard that the
    // base class was given at construction.
    FPage.CopySelected(ACopyStyle, Clipboard());
}

// The page starts without a parent, so the adapter is responsible for deleting it until a parent
// takes it over.
TPageFrameAdapter::TPageFrameAdapter()
    : FFrame(new TPageFrame)
    , FTarget(*FFrame)
{
}

bool TPageFrameAdapter::Busy() const
{
    return FFrame->Busy();
}

TPageFrameAdapter::~TPageFrameAdapter()
{
    // The connection is dropped first, so that a page which lives on under its parent no longer
    // opens the menu through this adapter's connection.
    QObject::disconnect(FMenuConnection);
    // A page with a parent is left to that parent; deleting it here too would take it away from
    // the sheet that shows it. The test reads the page itself, so the adapter must be destroyed
    // while the page still exists.
    if (!FFrame->parent())
        delete FFrame;
}

QWidget* TPageFrameAdapter::Widget()
{
    return FFrame;
}

// Being const and yet returning a changeable view, this serves the getters and the setters alike.
TKvHexView& TPageFrameAdapter::View() const
{
    return *FFrame->HexView();
}

bool TPageFrameAdapter::Active() const
{
    return FFrame->Active();
}

bool TPageFrameAdapter::ReadOnly() const
{
    // Active() is asked first: a page without an open document counts as not read-only, and its
    // ReadOnly() is not called.
    return FFrame->Active() && FFrame->ReadOnly();
}

bool TPageFrameAdapter::RecordsEdits() const
{
    return FFrame->RecordsEdits();
}

bool TPageFrameAdapter::Modifyed() const
{
    return FFrame->Modifyed();
}

bool TPageFrameAdapter::FileMode() const
{
    return FFrame->FileMode();
}

QString TPageFrameAdapter::FileName() const
{
    return FFrame->FileName();
}

QString TPageFrameAdapter::FilePath() const
{
    return FFrame->FilePath();
}

bool TPageFrameAdapter::HoldsFile(const QString& APath) const
{
    return FFrame->HoldsFile(APath);
}

int64_t TPageFrameAdapter::DocumentSize() const
{
    // The document is touched only while the page is active; otherwise the size is 0, which a
    // caller can't tell from an open empty file by this value alone.
    return FFrame->Active() ? FFrame->Document().HighAddress() : 0;
}

void TPageFrameAdapter::OpenFile(const QString& AFilePath, bool AReadOnly)
{
    FFrame->OpenFile(AFilePath, AReadOnly);
}

void TPageFrameAdapter::SetReadOnly(bool AReadOnly)
{
    FFrame->SetReadOnly(AReadOnly);
}

bool TPageFrameAdapter::BlockDevice() const
{
    return FFrame->Active() && FFrame->BlockDevice();
}

void TPageFrameAdapter::CheckFileOnDisk()
{
    FFrame->CheckFileOnDisk();
}

bool TPageFrameAdapter::SaveUnfinished() const
{
    return FFrame->SaveUnfinished();
}

void TPageFrameAdapter::PutBackOldBytes()
{
    FFrame->PutBackOldBytes();
}

void TPageFrameAdapter::LeaveJournal()
{
    FFrame->LeaveJournal();
}

void TPageFrameAdapter::Save(const QString& AFilePath)
{
    FFrame->Save(AFilePath);
}

void TPageFrameAdapter::Close()
{
    FFrame->Close();
}

void TPageFrameAdapter::Undo()
{
    FFrame->Undo();
}

void TPageFrameAdapter::Redo()
{
    FFrame->Redo();
}

bool TPageFrameAdapter::UndoPresent() const
{
    return FFrame->UndoPresent();
}

bool TPageFrameAdapter::RedoPresent() const
{
    return FFrame->RedoPresent();
}

void TPageFrameAdapter::FillZeros()
{
    FFrame->FillZeros();
}

bool TPageFrameAdapter::BookmarkPresent(int AIndex) const
{
    return FFrame->BookmarkPresent(AIndex);
}

bool TPageFrameAdapter::CanToggleBookmark() const
{
    return FFrame->CanToggleBookmark();
}

void TPageFrameAdapter::ToggleBookmark(int AValue)
{
    FFrame->ToggleBookmark(AValue);
}

void TPageFrameAdapter::GotoBookmark(int AIndex)
{
    FFrame->GotoBookmark(AIndex);
}

// The command's tag is the ordinal of the style: new search, continue, keep and continue.
void TPageFrameAdapter::Search(int AStyle)
{
    // The cast checks no range, so a tag must be the number of an existing style.
    FFrame->Search(TSearchStyle(AStyle));
}

void TPageFrameAdapter::LoadSelection(QList<TSelectionRow>& AValue) const
{
    FFrame->LoadSelection(AValue);
}

void TPageFrameAdapter::GoToAddress(int64_t AAddress)
{
    FFrame->GoToAddress(AAddress);
}

void TPageFrameAdapter::SelectAll()
{
    FFrame->SelectAll();
}

void TPageFrameAdapter::Paste(const QMimeData* AData, TPasteMode AMode)
{
    FFrame->Paste(AData, AMode);
}

void TPageFrameAdapter::FindAll()
{
    FFrame->FindAll();
}

void TPageFrameAdapter::ShowReplaceDialog()
{
    FFrame->ShowReplaceDialog();
}

void TPageFrameAdapter::ShowFillDialog()
{
    FFrame->ShowFillDialog();
}

void TPageFrameAdapter::FocusOnAddress(int64_t AAddress)
{
    // Unlike GoToAddress, this goes to the view directly and names the caret mode itself.
    View().FocusOnAddress(AAddress, TCaretChangeMode::ccmSetNewSelection);
}

TByteViewMode TPageFrameAdapter::ByteViewMode() const
{
    return View().ByteViewMode();
}

void TPageFrameAdapter::SetByteViewMode(TByteViewMode AValue)
{
    View().SetByteViewMode(AValue);
}

int TPageFrameAdapter::BytesInRow() const
{
    return View().BytesInRow();
}

void TPageFrameAdapter::SetBytesInRow(int AValue)
{
    View().SetBytesInRow(AValue);
}

bool TPageFrameAdapter::SeparateGroupByColor() const
{
    return View().SeparateGroupByColor();
}

void TPageFrameAdapter::SetSeparateGroupByColor(bool AValue)
{
    View().SetSeparateGroupByColor(AValue);
}

TKvHexViewColumnTypes TPageFrameAdapter::HeaderColumns() const
{
    return View().Header().Columns();
}

void TPageFrameAdapter::SetHeaderColumns(TKvHexViewColumnTypes AValue)
{
    View().Header().SetColumns(AValue);
}

void TPageFrameAdapter::FitColumnsToBestSize()
{
    View().FitColumnsToBestSize();
}

TCharEncoderType TPageFrameAdapter::EncodeType() const
{
    return View().Encoder().EncodeType();
}

void TPageFrameAdapter::SetEncodeType(TCharEncoderType AValue)
{
    View().Encoder().SetEncodeType(AValue);
}

QString TPageFrameAdapter::EncoderDisplayName() const
{
    return QString::fromStdU16String(View().Encoder().DisplayName());
}

int32_t TPageFrameAdapter::CodePage() const
{
    return View().Encoder().CodePage();
}

bool TPageFrameAdapter::SetCodePage(int32_t ACodePage)
{
    TCharEncoder& encoder = View().Encoder();
    // The encoder has the last word on a code page, so the value is set and then read back. If 936
    // is asked for and the encoder still reports 1252, the result is false.
    encoder.SetCodePage(ACodePage);
    if (encoder.CodePage() != ACodePage)
        return false;
    // The encoding type changes only after the code page was taken, so a refused one leaves the
    // type as it was.
    encoder.SetEncodeType(TCharEncoderType::cetCodePage);
    return true;
}

TAddressMode TPageFrameAdapter::AddressMode() const
{
    return View().AddressMode();
}

void TPageFrameAdapter::SetAddressMode(TAddressMode AValue)
{
    View().SetAddressMode(AValue);
}

TAddressView TPageFrameAdapter::AddressView() const
{
    return View().AddressView();
}

void TPageFrameAdapter::SetAddressView(TAddressView AValue)
{
    View().SetAddressView(AValue);
}

int64_t TPageFrameAdapter::AddressViewOffsetBase() const
{
    return View().AddressViewOffsetBase();
}

void TPageFrameAdapter::SetAddressViewOffsetBase(int64_t AValue)
{
    View().SetAddressViewOffsetBase(AValue);
}

int64_t TPageFrameAdapter::SelStart() const
{
    return View().SelStart();
}

int64_t TPageFrameAdapter::SelEnd() const
{
    return View().SelEnd();
}

TCaretPosData TPageFrameAdapter::CaretPosData() const
{
    return View().CaretPosData();
}

int64_t TPageFrameAdapter::CaretPosToAddress(const TCaretPosData& AValue) const
{
    return View().CaretPosToAddress(AValue);
}

int TPageFrameAdapter::ToDpi(int AValue) const
{
    return View().ToDpi(AValue);
}

int TPageFrameAdapter::FontHeight() const
{
    return View().Font().Height();
}

QList<int> TPageFrameAdapter::ColumnWidths() const
{
    QList<int> widths;
    // The position in the list is the column's ordinal, with ctComment as the last one included.
    // SetColumnWidths reads the list by the same rule, so a saved list fits only while the column
    // order stays the same.
    for (int c = 0; c <= int(TColumnType::ctComment); ++c)
        widths << View().Header().GetColWidth(TColumnType(c));
    return widths;
}

void TPageFrameAdapter::SetColumnWidths(const QList<int>& AWidths)
{
    // The shorter of list and column range ends the loop: missing entries leave their columns
    // alone and surplus ones are ignored. Zero and negative widths are skipped too, so {80, 0}
    // sets column 0 to 80 and passes nothing on for column 1.
    for (int c = 0; c < AWidths.size() && c <= int(TColumnType::ctComment); ++c)
        if (AWidths[c] > 0)
            View().Header().SetColWidth(TColumnType(c), AWidths[c]);
}

void TPageFrameAdapter::SetFontHeight(int AValue)
{
    View().Font().SetHeight(AValue);
}

int TPageFrameAdapter::RowWidth() const
{
    return View().Header().Width();
}

void TPageFrameAdapter::ChangeFontSize(int ADelta)
{
    View().ChangeFontSize(ADelta);
}

void TPageFrameAdapter::SetViewPopupMenu(QMenu* AMenu)
{
    THexViewWidget* widget = FFrame->HexViewWidget();
    // The old connection goes before a new one is made; otherwise a second call would leave both
    // menus opening on one click.
    QObject::disconnect(FMenuConnection);
    // The custom policy is what makes the widget emit customContextMenuRequested; without a menu
    // the widget returns to Qt's default handling.
    widget->setContextMenuPolicy(AMenu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    // With null the work is done: the old menu is already disconnected. With a menu, that menu is
    // also the context object of the connection below, so Qt drops the connection when the menu is
    // destroyed.
    if (!AMenu)
        return;
    // A right click arrives through the viewport; the menu key through the widget itself.
    FMenuConnection = QObject::connect(widget, &QWidget::customContextMenuRequested, AMenu,
        [widget, AMenu](const QPoint& APos) { AMenu->popup(widget->viewport()->mapToGlobal(APos)); });
}

void TPageFrameAdapter::SetOnViewStateChange(std::function<void()> AHandler)
{
    // Each of the two callbacks holds its own copy of the handler, so the caller's function object
    // need not outlive this call. An action that moves the caret and changes the selection can run
    // the handler twice, so it should bear repetition. An empty handler is allowed and makes both
    // callbacks do nothing.
    View().SetOnCaretPosChange([AHandler](TObject*) {
        if (AHandler)
            AHandler();
    });
    View().SetOnSelectionChange([AHandler](TObject*) {
        if (AHandler)
            AHandler();
    });
}

void TPageFrameAdapter::FocusView()
{
    FFrame->HexViewWidget()->setFocus();
}

void TPageFrameAdapter::SetOnStatusMessage(std::function<void(const QString&)> AHandler)
{
    // The page has one slot for this handler, so a new one replaces the earlier one and an empty
    // one removes it.
    FFrame->OnStatusMessage = std::move(AHandler);
}

int64_t TPageFrameAdapter::DataSize() const
{
    return FFrame->Active() ? FFrame->Document().HighAddress() : 0;
}

int32_t TPageFrameAdapter::ReadShown(int64_t AAddress, uint8_t* ABuffer, int32_t ACount)
{
    // Without an open document the result is 0 and the buffer stays untouched, so a caller must go
    // by the returned count.
    return FFrame->Active() ? ReadShownBytes(FFrame->Document(), AAddress, ABuffer, ACount) : 0;
}

std::unique_ptr<TStream> TPageFrameAdapter::OpenShownReader(int32_t AWindowSize)
{
    // The leading :: picks the free function; a plain name would find this one-parameter method
    // first and not compile with two arguments.
    return ::OpenShownReader(FFrame->Document(), AWindowSize);
}

const TCharEncoder& TPageFrameAdapter::Encoder() const
{
    return View().Encoder();
}

void TPageFrameAdapter::WriteBytes(int64_t AAddress, const std::vector<uint8_t>& ABytes)
{
    // Writing goes through the page, whereas ReadShown reads from the page's document directly.
    FFrame->WriteBytes(AAddress, ABytes);
}
