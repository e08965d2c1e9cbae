// TPageFrame: one open document — its file, the two read windows over it, the hex view that
// shows it, the edit history with its change marks, and the bookmarks.
#pragma once

#include "app/IHexEditorPage.h"
#include "app/uReplaceData.h"
#include "document/TDataSearch.h"
#include "document/TDocumentFile.h"
#include "document/TEditHistory.h"
#include "document/TProgress.h"
#include "view/KvHexView.Common.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QFileSystemWatcher;
class QLabel;
class QMimeData;
class TdlgFill;
class IClipboard;
class TKvHexView;
class THexViewWidget;
class TPageSearch;

class TPageFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TPageFrame(QWidget* AOwner = nullptr);
    ~TPageFrame() override;
    TPageFrame(const TPageFrame&) = delete;
    TPageFrame& operator=(const TPageFrame&) = delete;

    // Opens FilePath read-write under an exclusive lock, or read-only when that fails; raises
    // EFOpenError "Cannot open file "%s". %s" when it cannot be opened at all (the page is
    // then unchanged). An open document is closed first, its unsaved edits dropped.
    void OpenFile(const QString& FilePath, bool AReadOnly = false);
    // Releases the document; the page becomes inactive. Nothing happens on an inactive page.
    void Close();
    // Writes the unsaved edits. An empty FilePath saves in place; any other path writes the
    // shown bytes to that file (EFCreateError "Cannot create file "%s". %s") and switches the
    // document to it. A failure leaves the history as it was. Saving in place over a file
    // another program changed asks first (OnChangedOnDisk); declining raises EOperationCancelled.
    // A long save shows its progress and can be cancelled, which raises EOperationCancelled. When
    // the undo store cannot keep what the save overwrites, the user chooses between saving
    // without undo past this point and not saving (cancelled).
    void Save(const QString& FilePath = QString());
    // A failed save that could not put back what it wrote: the file holds part of the new bytes
    // and the save's journal would finish it at the next opening. Settled by the next save, by
    // PutBackOldBytes (the file exactly as before that save; raises when the disk still fails)
    // or by LeaveJournal; closing the page first puts the old bytes back when it can.
    bool SaveUnfinished() const { return FDoc.SaveUnfinished(); }
    void PutBackOldBytes();
    void LeaveJournal() { FDoc.LeaveJournal(); }

    // What the user answers when a save in place finds the file changed by another program.
    enum class TChangedAnswer { caSaveAs, caOverwrite, caCancel };
    // Asks with AMessage; Overwrite is offered only when AOverwriteAllowed. Defaults to a box.
    std::function<TChangedAnswer(const QString& AMessage, bool AOverwriteAllowed)> OnChangedOnDisk;
    // The save dialog for the Save As answer: the chosen path, empty when cancelled; by default
    // replacing a file is confirmed as the window's Save As does.
    std::function<QString()> OnSaveAsDialog;
    // Confirms discarding the unsaved edits to reload the file; defaults to a question box.
    std::function<bool(const QString& AMessage)> OnConfirmReload;
    // Tells the user something that needs no answer (a finished interrupted save).
    std::function<void(const QString&)> OnNotice;

    // Looks at the file on disk: when another program changed it, a page without unsaved edits
    // reloads in place and one with edits shows the bar with Reload and Keep my edits. Runs on
    // every change the watcher reports and when the window becomes active again.
    void CheckFileOnDisk();
    // Reads the file again, keeping the caret, the selection and the view's place where they
    // still exist; the unsaved edits are dropped.
    void Reload();
    // The bar above the view that says the file was changed by another program.
    QWidget* ChangedBar() const { return FChangedBar; }
    // The bar's buttons: Reload (after a confirmation when there are edits) and Keep my edits.
    void ChangedBarReload();
    void ChangedBarKeep();

    // Runs one long operation of the page with AWhat in its progress dialog. One at a time: a
    // second one while the first runs does nothing. A cancelled operation has changed nothing;
    // EOperationCancelled reaches the caller only when APassCancel asks for it.
    void RunOperation(
        const QString& AWhat, const std::function<void(const TProgressFunc&)>& ABody, bool APassCancel = false);
    // An operation runs: commands that would collide with it are disabled.
    bool Busy() const { return FBusy; }

    bool Active() const;
    bool FileMode() const { return Active(); }
    // The file-name part of the document's path, without folder.
    QString FileName() const;
    QString FilePath() const { return FFilePath; }
    bool ReadOnly() const { return FDoc.ReadOnly(); }
    // Makes the open document read-only or writable again without closing it. Writable takes the
    // file as opening does and raises EFOpenError when another page or program holds it; a page
    // with unsaved edits is not made read-only (raises, telling the user to save or undo first).
    void SetReadOnly(bool AReadOnly);
    // The document is a block device: a disk, a partition or a loop device.
    bool BlockDevice() const { return FDoc.BlockDevice(); }
    // The page records Fill by Zeros and its undo and redo: it is writable, or read-only only
    // because its file could not be had for writing, where Save As keeps what was recorded. A
    // page made read-only on purpose and a device not yet allowed writing refuse every edit.
    bool RecordsEdits() const;
    // Why the document is read-only, in words; empty while it may be written.
    QString ReadOnlyReason() const;
    // True when the document is the file APath names, through any link.
    bool HoldsFile(const QString& APath) const;

    // History.
    void Undo();
    void Redo();
    bool UndoPresent() const { return FDoc.History().UndoPresent(); }
    bool RedoPresent() const { return FDoc.History().RedoPresent(); }
    bool Modifyed() const;
    // Records an edit that sets every selected byte to 0.
    void FillZeros();
    // Records one edit that repeats APattern over the selection from its first byte (cut at the
    // end of the data), as a long operation named AWhat; false when nothing was recorded. A page
    // that records no edits says why.
    bool FillSelection(std::vector<uint8_t> APattern, const QString& AWhat);
    // Opens the Fill dialog for the selection and fills with its pattern; OnFillDialog answers
    // it instead of exec() in tests (true when accepted).
    void ShowFillDialog();
    std::function<bool(TdlgFill&)> OnFillDialog;
    // Copies the view's selection in AStyle to AClipboard, its text and the selected bytes, as a
    // long operation: over the size limit it is refused at once; cancelled, the clipboard keeps
    // what it had. Copy Address past its byte limit copies the address alone and says so.
    void CopySelected(TCopyStyle AStyle, IClipboard& AClipboard);
    // Records an edit that replaces the bytes at AAddress with ABytes (cut at the end of the
    // data), for a value's few bytes. Raises "Stream is read-only" on a read-only page.
    void WriteBytes(int64_t AAddress, const std::vector<uint8_t>& ABytes);

    // ---- uDataFrameEdit.cpp: going to an offset, selecting all, pasting, replacing ----
    // Moves caret and selection to AAddress with its row in the middle, as a jump that
    // Backspace steps back from.
    void GoToAddress(int64_t AAddress);
    // Selects every byte of the data.
    void SelectAll();
    // ---- uDataFramePaste.cpp ----
    // Pastes AData over the bytes: the copied bytes themselves when it carries them under a
    // binary type (in AMode pmCaretColumn only), else its text as PasteText reads it.
    int64_t Paste(const QMimeData* AData, TPasteMode AMode = TPasteMode::pmCaretColumn);
    // Pastes AText: as hexadecimal bytes (pmHex, or the caret in the value column) or as
    // characters in the view's code page (pmText, or the caret in a column of characters: the
    // character column, and the value column in the Text mode). Text that is not hexadecimal
    // bytes is refused unless the user takes it as text (OnAskPasteAsText).
    int64_t PasteText(const QString& AText, TPasteMode AMode = TPasteMode::pmCaretColumn);
    // Writes ABytes as one edit. A selection of more than one value is filled and never passed:
    // when ABytes is longer or shorter the user is asked first (OnAskPasteFit) whether to paste
    // what fits. Otherwise the bytes go from the selection start or the caret, cut at the end of
    // the data with a message saying how many were left out. Returns the bytes written.
    int64_t PasteBytes(std::vector<uint8_t> ABytes);
    // The questions of a paste, AMessage saying what happened; true to go on. Default: a box.
    std::function<bool(const QString& AMessage)> OnAskPasteAsText;
    std::function<bool(const QString& AMessage)> OnAskPasteFit;
    // Records one edit that writes ABytes at each of APlaces; false on a read-only page.
    bool ReplacePlaces(const std::vector<int64_t>& APlaces, const std::vector<uint8_t>& ABytes);
    // Marks every match of the search bytes as kept (asking for them when there are none).
    void FindAll();
    // Opens the replace dialog for this page; OnReplaceDialog runs it instead of exec() in tests.
    void ShowReplaceDialog();
    std::function<void(TdlgReplaceData&)> OnReplaceDialog;

    // Bookmarks 0..9, each on the first byte of a row.
    bool BookmarkPresent(int Index) const;
    bool CanToggleBookmark() const;
    void ToggleBookmark(int Value);
    void GotoBookmark(int Index);

    // Search: one command per call; the state lives on across Close and OpenFile.
    void Search(TSearchStyle ASearchStyle);
    bool SearchNextAvailable() const;
    // Replaces the lines of Value with the start addresses of the kept matches.
    void LoadSelection(QList<TSelectionRow>& Value) const;
    // The search with its dialog, message and progress seams.
    TPageSearch& PageSearch() { return *FSearch; }

    TKvHexView* HexView() const { return FHexView; }
    THexViewWidget* HexViewWidget() const { return FHexViewWidget; }
    const TEditHistory& History() const { return FDoc.History(); }
    // The file, its windows and the history; tests reach the disk seams through it.
    TDocumentFile& Document() { return FDoc; }

    // Tells the user about a problem found while drawing, such as a file that another program
    // shrank; runs from the event loop, never inside a paint. Shows a message box by default.
    std::function<void(const QString&)> OnFileProblem;
    // A short note for the status bar: a file opened without its lock, typing into a
    // read-only document, a file reloaded after another program changed it.
    std::function<void(const QString&)> OnStatusMessage;
    // Seams of long operations: the progress report for an operation named AWhat (default: a
    // progress dialog that appears after half a second), and the question whether to save
    // although the undo store is full (AReason says why; default: a message box).
    std::function<TProgressFunc(const QString& AWhat)> OnProgress;
    std::function<bool(const QString& AReason)> OnAskSaveWithoutUndo;

signals:
    // The tab that holds the page should show this caption (the document's file name).
    void CaptionChanged(const QString& ACaption);

private:
    // Handlers of the view's events and of FBuffer's refills.
    void HexViewEdit(TObject* Sender, const TDrawParam& ACursor, const TEditParam& AData, bool& Handled);
    void HexViewDrawColumnBackground(
        TObject* Sender, TCanvas& ACanvas, const TDrawParam& ARowParam, const TRect& ARect, bool& Handled);
    void HexViewDrawToken(TObject* Sender, TCanvas& ACanvas, const TDrawParam& ATokenParam, const TRect& ARect,
        const char16_t* AToken, int32_t& ATokenLen);

    void InitHexView();
    void InitPasteQuestions();
    void RunReplaceCommand(TdlgReplaceData& ADialog, TdlgReplaceData::TCommand ACommand);
    TUndoRec UndoRecAt(int64_t AAddress) const;
    // The selection cut at the end of the data; false when no byte of it is there.
    bool SelectedRange(int64_t& AStart, int64_t& ALength) const;
    void PushUndo(TUndoRec ARec);
    void RestoreCaret(const TUndoRec& ARec);
    void RefreshView();
    void SetAddressWidth(int64_t AFileSize);
    // The view's texts (column captions, the empty page's hint) in the language shown now.
    void TranslateView();
    void changeEvent(QEvent* AEvent) override;
    void SyncBookmark(int AIndex);
    void CheckShrunkFile();
    void AfterSave(const QString& AFilePath);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
    void ReportReadOnly();
    void StatusMessage(const QString& AText);
    void SaveChangedFile(const EFileChanged& AError);
    void CreateChangedBar();
    void WatchFile();
    void ReportRecovery();

    // The view outlives its host widget, which is deleted first in the destructor.
    std::unique_ptr<TKvHexView> FHexViewOwner;
    TKvHexView* FHexView = nullptr;
    THexViewWidget* FHexViewWidget = nullptr;
    QString FFilePath;
    TDocumentFile FDoc;
    TRowChangeFlags FHighlight;
    bool FShrinkReported = false;
    TWriteDenial FWriteDenial = TWriteDenial::wdNone;
    QFileSystemWatcher* FWatcher = nullptr;
    QWidget* FChangedBar = nullptr;
    // The file as it was when the user chose to keep the edits: that change is not told again.
    TFileStamp FKeptStamp;
    bool FBusy = false;
    // A look at the file on disk came while an operation ran; it is taken when the operation ends.
    bool FCheckDeferred = false;
    // The page's own bookmark table: -1 marks an empty slot, so the row at address 0 can hold
    // a bookmark too. The view's slots mirror it for drawing the marks.
    std::array<int64_t, 10> FBookmarks;
    // Declared after the view it marks, so that it goes first.
    std::unique_ptr<TPageSearch> FSearch;
};
