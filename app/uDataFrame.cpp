// The document page: opening, closing and saving its file, the edit history over the view's
// read window, the red change marks, and the bookmarks.
#include "app/uDataFrame.h"

#include "app/TOperationProgress.h"
#include "app/TPageSearch.h"
#include "app/TSaveQuestions.h"
#include "app/uFileNameBytes.h"
#include "app/TQuillonApplication.h"
#include "app/uSelections.h"
#include "document/TShownReader.h"
#include "platform/THexViewWidget.h"
#include "view/KvHexView.Actions.h"
#include "view/TCanvas.h"
#include "view/TCustomHexViewHeader.h"
#include "view/THexViewColorMap.h"
#include "view/TKvHexView.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace
{

constexpr TColor ChangeColor = RGB(255, 0, 0);

std::string ToPath(const QString& APath)
{
    return FileNameToBytes(APath);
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
    FHexViewWidget->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateChangedBar();
    layout->addWidget(FChangedBar);
    layout->addWidget(FHexViewWidget);
    FWatcher = new QFileSystemWatcher(this);
    // A save of our own also fires the watcher; the check then finds the file as last saved.
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { CheckFileOnDisk(); });
    InitHexView();
    FSearch = std::make_unique<TPageSearch>(
        this, *FHexView, [this]() -> TStream* { return FDoc.Buffer(); }, [this] { return FDoc.HighAddress(); });
    FSearch->OnStatus = [this](const QString& AText) { StatusMessage(AText); };
    FSearch->OnReplace = [this](const std::vector<int64_t>& APlaces, const std::vector<uint8_t>& ABytes) {
        return ReplacePlaces(APlaces, ABytes);
    };
    OnFileProblem = [this](const QString& AMessage) { QMessageBox::critical(window(), QString(), AMessage); };
    OnNotice = [this](const QString& AMessage) { QMessageBox::information(window(), QString(), AMessage); };
    OnConfirmReload = [this](const QString& AMessage) {
        return QMessageBox::question(window(), QStringLiteral("Confirm"), AMessage) == QMessageBox::Yes;
    };
    OnSaveAsDialog = [this] {
        // It starts beside the document and asks before replacing a file, as the window's does.
        const QString path = QFileDialog::getSaveFileName(window(), QString(), FFilePath,
            QStringLiteral("All files (*)"), nullptr, QFileDialog::DontConfirmOverwrite);
        const auto ask = [this](const QString& AMessage) { return TSaveQuestions::AskReplace(window(), AMessage); };
        return path.isEmpty() || !TSaveQuestions::ConfirmTarget(path, ask) ? QString() : path;
    };
    OnChangedOnDisk = [this](const QString& AMessage, bool AOverwriteAllowed) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Confirm"), AMessage, QMessageBox::NoButton, window());
        QPushButton* saveAs = box.addButton(QStringLiteral("Save As..."), QMessageBox::AcceptRole);
        QPushButton* overwrite
            = AOverwriteAllowed ? box.addButton(QStringLiteral("Overwrite"), QMessageBox::DestructiveRole) : nullptr;
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(saveAs);
        box.exec();
        if (box.clickedButton() == saveAs)
            return TChangedAnswer::caSaveAs;
        return overwrite && box.clickedButton() == overwrite ? TChangedAnswer::caOverwrite : TChangedAnswer::caCancel;
    };
    OnAskSaveWithoutUndo = [this](const QString& AReason) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillon"),
            AReason + QStringLiteral("\n\nSave anyway? Undo will not reach back past this save."),
            QMessageBox::Save | QMessageBox::Cancel, window());
        box.setDefaultButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Save;
    };
    InitPasteQuestions();
}

void TPageFrame::CreateChangedBar()
{
    FChangedBar = new QWidget(this);
    FChangedBar->setObjectName(QStringLiteral("ChangedBar"));
    FChangedBar->setAutoFillBackground(true);
    QPalette palette = FChangedBar->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xCE));
    FChangedBar->setPalette(palette);
    auto* row = new QHBoxLayout(FChangedBar);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(new QLabel(QStringLiteral("This file was changed by another program."), FChangedBar), 1);
    auto* reload = new QPushButton(QStringLiteral("Reload"), FChangedBar);
    reload->setObjectName(QStringLiteral("ReloadButton"));
    auto* keep = new QPushButton(QStringLiteral("Keep my edits"), FChangedBar);
    keep->setObjectName(QStringLiteral("KeepButton"));
    row->addWidget(reload);
    row->addWidget(keep);
    connect(
        reload, &QPushButton::clicked, this, [this] { TQuillonApplication::Guard([this] { ChangedBarReload(); }); });
    connect(keep, &QPushButton::clicked, this, [this] { ChangedBarKeep(); });
    FChangedBar->hide();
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
    TranslateView();
    v.EndUpdate();
}

void TPageFrame::TranslateView()
{
    TKvHexView& v = *FHexView;
    v.BeginUpdate();
    v.SetNoDataText(tr("使用菜单打开文件或从文件管理器中拖放文件").toStdU16String());
    TCustomHexViewHeader& h = v.Header();
    // A narrow address column gets the short caption; the column is widened to it, never cut.
    const bool narrow = v.AddressMode() == TAddressMode::am8bit || v.AddressMode() == TAddressMode::am16bit;
    h.SetColCaption(TColumnType::ctAddress, (narrow ? tr("地址", "narrow column") : tr("地址")).toStdU16String());
    h.SetColCaption(TColumnType::ctOpcode, tr("值").toStdU16String());
    h.SetColCaption(TColumnType::ctDescription, tr("描述").toStdU16String());
    h.SetColCaption(TColumnType::ctJmpLine, tr("跳转").toStdU16String());
    h.SetColCaption(TColumnType::ctComment, tr("注释").toStdU16String());
    v.FitColumnToBestSize(TColumnType::ctAddress);
    v.EndUpdate();
}

// Installing or removing a translation while the page is shown renames its columns at once.
void TPageFrame::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::LanguageChange)
        TranslateView();
}

// ---- Opening and closing ---------------------------------------------------------------------

void TPageFrame::OpenFile(const QString& FilePath, bool AReadOnly)
{
    // Open first: when the file cannot be opened at all the page stays as it was.
    auto stream = FDoc.OpenStream(ToPath(FilePath), AReadOnly);
    const TWriteDenial denial = stream->WriteDenial();
    const bool unlocked = !stream->ReadOnly() && !stream->Locked();
    Close();
    FWriteDenial = denial;
    auto buffer = FDoc.Attach(std::move(stream), ToPath(FilePath));
    FFilePath = FilePath;
    FHexView->SetReadOnly(FDoc.ReadOnly());
    FHexView->SetDataStream(buffer.release(), 0, TStreamOwnership::soOwned);
    emit CaptionChanged(FileName());
    SetAddressWidth(FDoc.HighAddress());
    if (unlocked)
        StatusMessage(QStringLiteral("\"%1\" is open for writing without a lock: its file system does not support "
                                     "locks, so other programs are not kept from changing it.")
                          .arg(FileName()));
    FChangedBar->hide();
    FKeptStamp = {};
    WatchFile();
    ReportRecovery();
}

void TPageFrame::WatchFile()
{
    if (!FWatcher->files().isEmpty())
        FWatcher->removePaths(FWatcher->files());
    if (Active())
        FWatcher->addPath(FFilePath);
}

// Said from the event loop, after the page shows the file, never in the middle of opening it.
void TPageFrame::ReportRecovery()
{
    const TSaveJournal::TRecoveryResult& r = FDoc.Recovery();
    QString message;
    if (r.Kind == TSaveJournal::TRecovery::Finished)
        message = QStringLiteral("The last save of \"%1\" was interrupted. It has been finished now: the file "
                                 "holds what was saved.")
                      .arg(FFilePath);
    else if (r.Kind == TSaveJournal::TRecovery::KeptAside)
        message = QStringLiteral("An interrupted save of \"%1\" was found, but the file was changed since, so it "
                                 "was not finished. Its journal was kept as \"%2\".")
                      .arg(FFilePath, QString::fromUtf8(r.KeptAs.c_str()));
    else if (r.Kind == TSaveJournal::TRecovery::Refused)
        message = QStringLiteral("A journal for \"%1\" was found but not applied: %2. The file was not changed. "
                                 "The journal was set aside as \"%3\".")
                      .arg(FFilePath, QString::fromUtf8(r.Reason.c_str()), QString::fromUtf8(r.KeptAs.c_str()));
    else if (r.Kind == TSaveJournal::TRecovery::LeftBeside)
        message = QStringLiteral("\"%1\" is a journal an earlier version of Quillon left beside \"%2\". It was "
                                 "not applied, because anyone who can write that folder could have made it; delete "
                                 "it once the file is as it should be.")
                      .arg(QString::fromUtf8(r.KeptAs.c_str()), FFilePath);
    if (!message.isEmpty())
        QTimer::singleShot(0, this, [this, message] {
            if (OnNotice)
                OnNotice(message);
        });
}

void TPageFrame::SetAddressWidth(int64_t AFileSize)
{
    // The caption shrinks with the column where the language has a shorter word for it.
    FHexView->SetAddressMode(AddressModeForSize(AFileSize));
    TranslateView();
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
    FWriteDenial = TWriteDenial::wdNone;
    FChangedBar->hide();
    if (!FWatcher->files().isEmpty())
        FWatcher->removePaths(FWatcher->files());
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

bool TPageFrame::HoldsFile(const QString& APath) const
{
    struct stat own {
    }, other {};
    return Active() && stat(ToPath(FFilePath).c_str(), &own) == 0 && stat(ToPath(APath).c_str(), &other) == 0
        && own.st_dev == other.st_dev && own.st_ino == other.st_ino;
}

QString TPageFrame::ReadOnlyReason() const
{
    if (!Active() || !ReadOnly())
        return {};
    switch (FWriteDenial) {
    case TWriteDenial::wdLockHeld:
        return QStringLiteral("another page or program holds it");
    case TWriteDenial::wdNoPermission:
        return QStringLiteral("you have no permission to write it");
    case TWriteDenial::wdReadOnlyFileSystem:
        return QStringLiteral("its file system is mounted read-only");
    case TWriteDenial::wdDevice:
        return QStringLiteral("it is a device, read-only until writing is allowed");
    case TWriteDenial::wdNone:
        return QStringLiteral("it was made read-only on purpose");
    default:
        return QStringLiteral("it could not be opened for writing");
    }
}

bool TPageFrame::RecordsEdits() const
{
    if (!Active())
        return false;
    return !ReadOnly() || (FWriteDenial != TWriteDenial::wdNone && FWriteDenial != TWriteDenial::wdDevice);
}

void TPageFrame::SetReadOnly(bool AReadOnly)
{
    if (!Active() || AReadOnly == ReadOnly())
        return;
    // A read-only page never has edits waiting: nothing could save them in place.
    if (AReadOnly && Modifyed())
        throw Exception(QStringLiteral("\"%1\" has unsaved edits: save or undo them before making it read-only.")
                            .arg(FileName())
                            .toStdString());
    try {
        FDoc.SetWritable(!AReadOnly);
    } catch (const EFOpenError& e) {
        // The file layer names the file and the system's reason; the user also needs to hear
        // that nothing changed.
        throw EFOpenError(
            QStringLiteral("\"%1\" stays read-only. %2").arg(FileName(), QString::fromUtf8(e.what())).toStdString());
    }
    FWriteDenial = TWriteDenial::wdNone;
    FHexView->SetReadOnly(FDoc.ReadOnly());
    FHexView->Invalidate();
    ReportRecovery();
}

void TPageFrame::StatusMessage(const QString& AText)
{
    if (OnStatusMessage)
        OnStatusMessage(AText);
}

// A read-only view swallows typed digits without a sign; say why.
bool TPageFrame::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FHexViewWidget && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (typing && Active() && ReadOnly())
            ReportReadOnly();
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// A page behind another tab (or in a minimised window) gives its windows' memory back; the
// paint that shows it again reads the few pages on screen.
void TPageFrame::hideEvent(QHideEvent* AEvent)
{
    FDoc.TrimWindows();
    QWidget::hideEvent(AEvent);
}

// Every refused edit says why: a note shown once would be gone by the next attempt, and the
// status bar shows the same note again without a flicker.
void TPageFrame::ReportReadOnly()
{
    StatusMessage(QStringLiteral("\"%1\" is read-only: %2.").arg(FileName(), ReadOnlyReason()));
}

// ---- Saving ------------------------------------------------------------------------------------

void TPageFrame::Save(const QString& FilePath)
{
    if (!Active())
        return;
    // Writing in place would only fail with a bare write error; tell the user why instead.
    if (FilePath.isEmpty() && ReadOnly())
        throw EWriteError(QStringLiteral("Cannot save \"%1\": it is open read-only because %2. Use Save As to "
                                         "save it under another name.")
                              .arg(FileName(), ReadOnlyReason())
                              .toStdString());
    const QString what = FilePath.isEmpty() ? QStringLiteral("Saving") : QStringLiteral("Saving as");
    const auto save = [&](const TProgressFunc& AProgress) {
        try {
            FDoc.Save(ToPath(FilePath), AProgress);
        } catch (const EUndoStoreFull& e) {
            if (!OnAskSaveWithoutUndo(QString::fromUtf8(e.what())))
                throw EOperationCancelled();
            FDoc.History().DropUndoOnSave();
            FDoc.Save(ToPath(FilePath), AProgress);
        }
    };
    try {
        RunOperation(
            what,
            [&](const TProgressFunc& AProgress) {
                try {
                    save(AProgress);
                } catch (const ESaveFailed& e) {
                    throw EWriteError(TSaveQuestions::SaveFailedMessage(e, FFilePath).toStdString());
                }
            },
            true);
    } catch (const EFileChanged& e) {
        if (!FilePath.isEmpty())
            throw;
        SaveChangedFile(e);
    } catch (...) {
        // Saving under another name may have moved the document before its edits failed to go
        // out: the page then names the new file, whose history is still pending.
        AfterSave(FilePath);
        throw;
    }
    AfterSave(FilePath);
}

// The file changed on disk since it was opened or saved: Save As is always the way out;
// Overwrite takes the file as it is now and writes the edits into it.
void TPageFrame::SaveChangedFile(const EFileChanged& AError)
{
    const TChangedAnswer answer = OnChangedOnDisk
        ? OnChangedOnDisk(QString::fromUtf8(AError.what()), AError.SizeUnchanged())
        : TChangedAnswer::caCancel;
    if (answer == TChangedAnswer::caOverwrite && AError.SizeUnchanged()) {
        FDoc.AcceptDiskState();
        Save();
        FChangedBar->hide();
        return;
    }
    const QString path = answer == TChangedAnswer::caSaveAs && OnSaveAsDialog ? OnSaveAsDialog() : QString();
    if (path.isEmpty())
        throw EOperationCancelled();
    Save(path);
}

void TPageFrame::PutBackOldBytes()
{
    try {
        FDoc.PutBackOldBytes();
    } catch (const ESaveFailed& e) {
        throw EWriteError(TSaveQuestions::SaveFailedMessage(e, FFilePath).toStdString());
    }
    FHexView->Invalidate();
}

void TPageFrame::RunOperation(
    const QString& AWhat, const std::function<void(const TProgressFunc&)>& ABody, bool APassCancel)
{
    if (FBusy)
        return;
    FBusy = true;
    struct TIdle {
        TPageFrame& Page;
        ~TIdle()
        {
            Page.FBusy = false;
            if (std::exchange(Page.FCheckDeferred, false))
                QTimer::singleShot(0, &Page, [page = &Page] { page->CheckFileOnDisk(); });
        }
    } idle { *this };
    TOperationProgress dialog(this, AWhat);
    const TProgressFunc progress = OnProgress ? OnProgress(AWhat) : dialog.Func();
    try {
        ABody(progress);
    } catch (const EOperationCancelled&) {
        if (APassCancel)
            throw;
    }
}

void TPageFrame::AfterSave(const QString& AFilePath)
{
    if (!AFilePath.isEmpty() && FDoc.FilePath() == ToPath(AFilePath) && FFilePath != AFilePath) {
        FFilePath = AFilePath;
        emit CaptionChanged(FileName());
        FChangedBar->hide();
        WatchFile();
    }
    FHexView->Invalidate();
}

// ---- Changes by other programs ----------------------------------------------------------------

void TPageFrame::CheckFileOnDisk()
{
    // While an operation of the page runs (its progress dialog lets the window be activated, and
    // the watcher reports a save's own writes) the file may be changing by our hand: the look
    // waits until the operation has ended, when a save has renewed the stamp.
    if (FBusy) {
        FCheckDeferred = true;
        return;
    }
    if (!Active())
        return;
    // Both windows are read anew when the file was written, so the marks compare against the
    // bytes on disk now and never paint another program's bytes as the user's.
    FDoc.Refresh();
    FHexView->Invalidate();
    // A file replaced by a rename drops out of the watcher: watch the name again.
    if (FWatcher->files().isEmpty() && QFileInfo::exists(FFilePath))
        FWatcher->addPath(FFilePath);
    if (FDoc.DiskChange() == TDiskChange::dcNone || FChangedBar->isVisible())
        return;
    if (!Modifyed() && QFileInfo::exists(FFilePath)) {
        Reload();
        if (OnStatusMessage)
            OnStatusMessage(
                QStringLiteral("\"%1\" was changed by another program and has been reloaded.").arg(FileName()));
        return;
    }
    const TFileStamp now = StampOfPath(ToPath(FFilePath));
    if (now.Exists() && now == FKeptStamp)
        return;
    FChangedBar->show();
}

void TPageFrame::Reload()
{
    if (!Active())
        return;
    const int64_t selStart = FHexView->SelStart(), selEnd = FHexView->SelEnd();
    const TCaretPosData caret = FHexView->CaretPosData();
    const int64_t caretAddress = caret.RowIndex >= 0 ? FHexView->CaretPosToAddress(caret) : -1;
    const int64_t topRow = FHexView->CurrentVisibleRow();
    const std::array<int64_t, 10> bookmarks = FBookmarks;
    // The old handle goes first: it holds the lock the new one needs to open read-write.
    const QString path = FFilePath;
    const bool readOnlyOnPurpose = ReadOnly() && FWriteDenial == TWriteDenial::wdNone;
    const bool writableDevice = BlockDevice() && !ReadOnly();
    Close();
    OpenFile(path, readOnlyOnPurpose);
    if (writableDevice)
        SetReadOnly(false);
    const int64_t size = FDoc.HighAddress();
    if (topRow >= 0)
        FHexView->FocusOnRow(topRow, TCaretChangeMode::ccmNone);
    // Another program may have cut the file short: what pointed past the new end moves onto its
    // last byte rather than staying on bytes that are gone.
    const int64_t last = size - 1;
    if (caretAddress >= 0 && last >= 0) {
        if (caretAddress <= last)
            FHexView->SetCaretPos(caret.Column, caret.RowIndex, caret.CharIndex);
        else
            FHexView->FocusOnAddress(last, TCaretChangeMode::ccmNone);
    }
    if (selStart >= 0 && selEnd >= 0 && last >= 0) {
        FHexView->SetSelStart(std::min(selStart, last));
        FHexView->SetSelEnd(std::min(selEnd, last));
    }
    for (int i = 0; i <= MaxBookMark; ++i) {
        FBookmarks[size_t(i)] = bookmarks[size_t(i)] < size ? bookmarks[size_t(i)] : -1;
        SyncBookmark(i);
    }
    FHexView->Invalidate();
}

void TPageFrame::ChangedBarReload()
{
    if (Modifyed() && OnConfirmReload
        && !OnConfirmReload(QStringLiteral("Discard your edits and load \"%1\" as it is on disk now?").arg(FileName())))
        return;
    Reload();
}

void TPageFrame::ChangedBarKeep()
{
    FKeptStamp = StampOfPath(ToPath(FFilePath));
    FChangedBar->hide();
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
    for (int32_t i = 0; i < n; ++i)
        rec.Buff.push_back(uint8_t(uint64_t(AData.NewValue) >> (8 * i)));
    if (rec.Buff.empty())
        return;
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
    FillSelection({ 0 }, QStringLiteral("Filling with zeros"));
}

bool TPageFrame::SelectedRange(int64_t& AStart, int64_t& ALength) const
{
    AStart = std::min(FHexView->SelStart(), FHexView->SelEnd());
    const int64_t hi = std::max(FHexView->SelStart(), FHexView->SelEnd());
    ALength = std::min<int64_t>(hi - AStart + 1, std::max<int64_t>(FDoc.HighAddress() - AStart, 0));
    return AStart >= 0 && ALength > 0;
}

bool TPageFrame::FillSelection(std::vector<uint8_t> APattern, const QString& AWhat)
{
    if (!Active() || APattern.empty())
        return false;
    if (!RecordsEdits()) {
        ReportReadOnly();
        return false;
    }
    int64_t lo = 0, len = 0;
    if (!SelectedRange(lo, len))
        return false;
    // The record is the range and the pattern, whatever the length; only the repaint reads.
    TUndoRec rec = UndoRecAt(lo);
    rec.FillLen = len;
    rec.FillPattern = std::move(APattern);
    bool done = false;
    RunOperation(AWhat, [&](const TProgressFunc& AProgress) {
        ReportProgress(AProgress, 0, len);
        PushUndo(std::move(rec));
        done = true;
    });
    return done;
}

void TPageFrame::CopySelected(TCopyStyle AStyle, IClipboard& AClipboard)
{
    static const char* const What[] = { "Copying as text", "Copying the address", "Copying as bytes",
        "Copying as a Pascal array", "Copying as a C array", "Copying as assembler opcodes" };
    RunOperation(QString::fromUtf8(What[size_t(AStyle)]),
        [&](const TProgressFunc& AProgress) { ::CopySelected(*FHexView, AStyle, AClipboard, AProgress); });
    const int64_t lo = std::min(FHexView->SelStart(), FHexView->SelEnd());
    const int64_t selected = std::max(FHexView->SelStart(), FHexView->SelEnd()) - lo + 1;
    if (AStyle == TCopyStyle::csAddress && lo >= 0 && selected > MaxAddressCopyBytes)
        StatusMessage(QStringLiteral("The address was copied without the selected bytes: %1 are more than Copy "
                                     "Address carries (%2).")
                          .arg(QString::fromStdString(FormatByteSize(selected)),
                              QString::fromStdString(FormatByteSize(MaxAddressCopyBytes))));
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
        // A row no pending change meets shows the file's own bytes: comparing it would only read
        // the stored bytes, a second window, for nothing.
        if (!Active())
            return;
        if (FDoc.History().PendingIn(ARowParam.AddrVA, FHexView->BytesInRow()))
            FHighlight.CalcRowHighlight(*FDoc.Buffer(), *FDoc.OrigBuffer(), ARowParam.AddrVA, FHexView->BytesInRow(),
                DefaultValueMetric(FHexView->ByteViewMode()).ByteCount);
        CheckShrunkFile();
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

void TPageFrame::LoadSelection(QList<TSelectionRow>& Value) const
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
