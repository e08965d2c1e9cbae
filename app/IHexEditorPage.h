// What the main window needs of one document page and of the hex view inside it. The window
// speaks only this interface, so tests can drive it with a page of their own.
#pragma once

#include "view/KvHexView.Common.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class IPageData;
class QMimeData;
class QMenu;
class QWidget;
struct TSelectionRow;

// How a paste reads the clipboard: the copied bytes when it carries them, else its text the way
// the caret's column shows bytes; or its text as characters, or as hexadecimal digits.
enum class TPasteMode { pmCaretColumn, pmText, pmHex };

class IHexEditorPage
{
public:
    virtual ~IHexEditorPage() = default;

    // The widget placed on the tab sheet, filling it.
    virtual QWidget* Widget() = 0;

    // ---- the document ----
    virtual bool Active() const = 0;
    virtual bool ReadOnly() const = 0;
    virtual bool Modifyed() const = 0;
    virtual bool FileMode() const = 0;
    virtual QString FileName() const = 0;
    // The document's path as it was opened or last saved as; empty without a document.
    virtual QString FilePath() const = 0;
    // True when the page's document is the file APath names, through any link.
    virtual bool HoldsFile(const QString& APath) const = 0;
    // Bytes in the document; 0 for an inactive page and for an empty file.
    virtual int64_t DocumentSize() const = 0;
    // AReadOnly opens the file for reading only, whoever else holds it.
    virtual void OpenFile(const QString& AFilePath, bool AReadOnly) = 0;
    virtual void Save(const QString& AFilePath) = 0;
    virtual void Close() = 0;
    // Makes the open document read-only or writable again, keeping it open; raises with the
    // reason when the file cannot be had for writing or the page has unsaved edits.
    virtual void SetReadOnly(bool AReadOnly) { (void)AReadOnly; }
    // The document is a block device; its size is DocumentSize().
    virtual bool BlockDevice() const { return false; }
    // Looks whether another program changed the file (the window became active again).
    virtual void CheckFileOnDisk() { }
    // A save failed and could not put back what it wrote: the file holds part of the new bytes.
    virtual bool SaveUnfinished() const { return false; }
    // Settling it before the page closes: the file exactly as before the save (raises when the
    // disk still fails), or the journal left to finish the save at the next opening.
    virtual void PutBackOldBytes() { }
    virtual void LeaveJournal() { }

    // ---- history, bookmarks, search ----
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual bool UndoPresent() const = 0;
    virtual bool RedoPresent() const = 0;
    virtual void FillZeros() = 0;
    // The page records Fill by Zeros and lets it be undone and redone.
    virtual bool RecordsEdits() const { return Active() && !ReadOnly(); }
    // A long operation of the page runs; commands that would collide with it stay disabled.
    virtual bool Busy() const { return false; }
    virtual bool BookmarkPresent(int AIndex) const = 0;
    virtual bool CanToggleBookmark() const = 0;
    virtual void ToggleBookmark(int AValue) = 0;
    virtual void GotoBookmark(int AIndex) = 0;
    // AStyle is the ordinal of the search style: new search, continue, keep and continue.
    virtual void Search(int AStyle) = 0;
    // Replaces AValue with the kept search matches, one row each.
    virtual void LoadSelection(QList<TSelectionRow>& AValue) const = 0;

    // ---- going to an offset, selecting all, pasting, Find All, replacing ----
    // Caret and selection to AAddress, its row centred, as a jump Backspace steps back from.
    virtual void GoToAddress(int64_t) { }
    virtual void SelectAll() { }
    // Writes the clipboard's bytes or text over the selection or from the caret; the size never
    // changes.
    virtual void Paste(const QMimeData*, TPasteMode) { }
    virtual void FindAll() { }
    virtual void ShowReplaceDialog() { }
    // The Fill dialog for the selection, and the fill it asks for.
    virtual void ShowFillDialog() { }

    // ---- the page's hex view ----
    virtual TByteViewMode ByteViewMode() const = 0;
    virtual void SetByteViewMode(TByteViewMode AValue) = 0;
    virtual int BytesInRow() const = 0;
    virtual void SetBytesInRow(int AValue) = 0;
    virtual bool SeparateGroupByColor() const = 0;
    virtual void SetSeparateGroupByColor(bool AValue) = 0;
    virtual TKvHexViewColumnTypes HeaderColumns() const = 0;
    virtual void SetHeaderColumns(TKvHexViewColumnTypes AValue) = 0;
    virtual void FitColumnsToBestSize() = 0;
    // The width of each column, indexed by TColumnType; empty where the page has no columns.
    virtual QList<int> ColumnWidths() const { return {}; }
    // The width in pixels of a whole row of the view, every shown column included; 0 when unknown.
    virtual int RowWidth() const { return 0; }
    virtual void SetColumnWidths(const QList<int>& AWidths) { (void)AWidths; }

    virtual TCharEncoderType EncodeType() const = 0;
    virtual void SetEncodeType(TCharEncoderType AValue) = 0;
    virtual QString EncoderDisplayName() const = 0;
    // The code page the view shows with cetCodePage. SetCodePage shows the page in ACodePage;
    // false, and nothing changed, when the view cannot show that code page.
    virtual int32_t CodePage() const = 0;
    virtual bool SetCodePage(int32_t ACodePage) = 0;

    virtual TAddressMode AddressMode() const = 0;
    virtual void SetAddressMode(TAddressMode AValue) = 0;
    virtual TAddressView AddressView() const = 0;
    virtual void SetAddressView(TAddressView AValue) = 0;
    virtual int64_t AddressViewOffsetBase() const = 0;
    virtual void SetAddressViewOffsetBase(int64_t AValue) = 0;

    virtual int64_t SelStart() const = 0;
    virtual int64_t SelEnd() const = 0;
    virtual TCaretPosData CaretPosData() const = 0;
    virtual int64_t CaretPosToAddress(const TCaretPosData& AValue) const = 0;
    // Shows AAddress with the caret and a new selection on it.
    virtual void FocusOnAddress(int64_t AAddress) = 0;

    // The object the copy commands act on while this page's view is their target: the view seen
    // through its command interfaces (IHexViewCopyAction).
    virtual TObject* CommandTarget() = 0;

    virtual int ToDpi(int AValue) const = 0;
    virtual void SetFontHeight(int AValue) = 0;
    // Makes the view's font ADelta points larger (smaller when negative), as Ctrl+wheel does.
    virtual void ChangeFontSize(int ADelta) = 0;
    // The view's font height as SetFontHeight takes it (Ctrl+wheel changes it); 0 when unknown.
    virtual int FontHeight() const { return 0; }
    virtual void SetViewPopupMenu(QMenu* AMenu) = 0;
    // Raised by the view for both caret moves and selection changes.
    virtual void SetOnViewStateChange(std::function<void()> AHandler) = 0;
    virtual void FocusView() = 0;
    // A short note for the status bar, such as a file opened without its lock.
    virtual void SetOnStatusMessage(std::function<void(const QString&)> AHandler) = 0;

    // The shown bytes and writing them, for the data inspector and the checksums; nullptr for a
    // page that has no document core behind it.
    virtual IPageData* PageData() { return nullptr; }
};
