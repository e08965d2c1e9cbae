// TPageFrame: one open document — its file, the two read windows over it, the hex view that
// shows it, the edit history with its change marks, and the bookmarks.
#pragma once

#include "document/TDataSearch.h"
#include "document/TDocumentFile.h"
#include "document/TEditHistory.h"
#include "view/KvHexView.Common.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
    void OpenFile(const QString& FilePath);
    // Releases the document; the page becomes inactive. Nothing happens on an inactive page.
    void Close();
    // Writes the unsaved edits. An empty FilePath saves in place; any other path creates that
    // file (EFCreateError "Cannot create file "%s". %s"), copies the stored bytes, switches the
    // document to it and then writes the edits. A failed write raises "Stream write error" and
    // leaves the history as it was.
    void Save(const QString& FilePath = QString());

    bool Active() const;
    bool FileMode() const { return Active(); }
    // The file-name part of the document's path, without folder.
    QString FileName() const;
    bool ReadOnly() const { return FDoc.ReadOnly(); }

    // History.
    void Undo();
    void Redo();
    bool UndoPresent() const { return FDoc.History().UndoPresent(); }
    bool RedoPresent() const { return FDoc.History().RedoPresent(); }
    bool Modifyed() const;
    // Records an edit that sets every selected byte to 0.
    void FillZeros();
    // Records an edit that replaces the bytes at AAddress with ABytes (cut at the end of the
    // data), for a value's few bytes. Raises "Stream is read-only" on a read-only page.
    void WriteBytes(int64_t AAddress, const std::vector<uint8_t>& ABytes);

    // Bookmarks 0..9, each on the first byte of a row.
    bool BookmarkPresent(int Index) const;
    bool CanToggleBookmark() const;
    void ToggleBookmark(int Value);
    void GotoBookmark(int Index);

    // Search: one command per call; the state lives on across Close and OpenFile.
    void Search(TSearchStyle ASearchStyle);
    bool SearchNextAvailable() const;
    // Replaces the lines of Value with the start addresses of the kept matches.
    void LoadSelection(QStringList& Value) const;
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
    TUndoRec UndoRecAt(int64_t AAddress) const;
    void PushUndo(TUndoRec ARec);
    void RestoreCaret(const TUndoRec& ARec);
    void RefreshView();
    void SetAddressWidth(int64_t AFileSize);
    void SyncBookmark(int AIndex);
    void CheckShrunkFile();
    void AfterSave(const QString& AFilePath);

    // The view outlives its host widget, which is deleted first in the destructor.
    std::unique_ptr<TKvHexView> FHexViewOwner;
    TKvHexView* FHexView = nullptr;
    THexViewWidget* FHexViewWidget = nullptr;
    QString FFilePath;
    TDocumentFile FDoc;
    TRowChangeFlags FHighlight;
    bool FShrinkReported = false;
    // The page's own bookmark table: -1 marks an empty slot, so the row at address 0 can hold
    // a bookmark too. The view's slots mirror it for drawing the marks.
    std::array<int64_t, 10> FBookmarks;
    // Declared after the view it marks, so that it goes first.
    std::unique_ptr<TPageSearch> FSearch;
};
