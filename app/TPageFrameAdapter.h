// The document page as the main window speaks to it: a TPageFrame and its hex view behind the
// window's page interface.
#pragma once

#include "app/IHexEditorPage.h"
#include "app/IPageData.h"
#include "view/KvHexView.Actions.h"

#include <QMetaObject>

// One document page is presented here in three ways: as IHexEditorPage for commands and settings,
// as IPageData for reading and writing its bytes, and as a command target for actions on its view.
// All three work on the same TPageFrame, which the adapter creates itself. IPageData is a private
// base, so other code gets it through PageData(), just as it gets the target through
// CommandTarget(). Once Widget() has been given a parent, deleting the page is that parent's task.
class TPageFrame;
class TKvHexView;

// The page's view as a command target: copying runs as one of the page's long operations.
class TPageCommandTarget : public THexViewCommandTarget
{
public:
    // The page must already have its hex view, which is dereferenced at once for the base class.
    explicit TPageCommandTarget(TPageFrame& APage);
    void CopySelected(TCopyStyle ACopyStyle) override;

private:
    // Only a reference: the page has to outlive any copy command sent to this target.
    TPageFrame& FPage;
};

class TPageFrameAdapter : public IHexEditorPage, private IPageData
{
public:
    TPageFrameAdapter();
    ~TPageFrameAdapter() override;
    // A copy would share the page pointer, and two destructors would each delete a page that has
    // no parent.
    TPageFrameAdapter(const TPageFrameAdapter&) = delete;
    TPageFrameAdapter& operator=(const TPageFrameAdapter&) = delete;

    // Gives access to what the interface does not offer; the reference is good only as long as the
    // page lives.
    TPageFrame& Frame() const { return *FFrame; }

    // This is the page itself, not a wrapper, so giving the widget a parent decides who deletes
    // the page.
    QWidget* Widget() override;

    bool Active() const override;
    bool ReadOnly() const override;
    bool Modifyed() const override;
    bool FileMode() const override;
    QString FileName() const override;
    QString FilePath() const override;
    bool HoldsFile(const QString& APath) const override;
    // The same figure as DataSize() below, which answers for IPageData; a change to one belongs in
    // the other.
    int64_t DocumentSize() const override;
    void OpenFile(const QString& AFilePath, bool AReadOnly) override;
    void Save(const QString& AFilePath) override;
    void Close() override;
    void CheckFileOnDisk() override;
    bool SaveUnfinished() const override;
    void PutBackOldBytes() override;
    void LeaveJournal() override;
    void SetReadOnly(bool AReadOnly) override;
    bool BlockDevice() const override;

    void Undo() override;
    void Redo() override;
    bool UndoPresent() const override;
    bool RedoPresent() const override;
    void FillZeros() override;
    bool RecordsEdits() const override;
    bool Busy() const override;
    bool BookmarkPresent(int AIndex) const override;
    bool CanToggleBookmark() const override;
    void ToggleBookmark(int AValue) override;
    void GotoBookmark(int AIndex) override;
    void Search(int AStyle) override;
    void LoadSelection(QList<TSelectionRow>& AValue) const override;
    void GoToAddress(int64_t AAddress) override;
    void SelectAll() override;
    void Paste(const QMimeData* AData, TPasteMode AMode) override;
    void FindAll() override;
    void ShowReplaceDialog() override;
    void ShowFillDialog() override;

    TByteViewMode ByteViewMode() const override;
    void SetByteViewMode(TByteViewMode AValue) override;
    int BytesInRow() const override;
    void SetBytesInRow(int AValue) override;
    bool SeparateGroupByColor() const override;
    void SetSeparateGroupByColor(bool AValue) override;
    TKvHexViewColumnTypes HeaderColumns() const override;
    void SetHeaderColumns(TKvHexViewColumnTypes AValue) override;
    void FitColumnsToBestSize() override;
    QList<int> ColumnWidths() const override;
    void SetColumnWidths(const QList<int>& AWidths) override;

    TCharEncoderType EncodeType() const override;
    void SetEncodeType(TCharEncoderType AValue) override;
    QString EncoderDisplayName() const override;
    int32_t CodePage() const override;
    // On success this also switches the encoding type to the code page, so no SetEncodeType call
    // has to follow.
    bool SetCodePage(int32_t ACodePage) override;

    TAddressMode AddressMode() const override;
    void SetAddressMode(TAddressMode AValue) override;
    TAddressView AddressView() const override;
    void SetAddressView(TAddressView AValue) override;
    int64_t AddressViewOffsetBase() const override;
    void SetAddressViewOffsetBase(int64_t AValue) override;

    int64_t SelStart() const override;
    int64_t SelEnd() const override;
    TCaretPosData CaretPosData() const override;
    int64_t CaretPosToAddress(const TCaretPosData& AValue) const override;
    void FocusOnAddress(int64_t AAddress) override;

    // Points to a member, so it is valid as long as the adapter and must not be deleted by the
    // caller.
    TObject* CommandTarget() override { return &FTarget; }

    int ToDpi(int AValue) const override;
    void SetFontHeight(int AValue) override;
    void ChangeFontSize(int ADelta) override;
    int RowWidth() const override;
    int FontHeight() const override;
    void SetViewPopupMenu(QMenu* AMenu) override;
    void SetOnViewStateChange(std::function<void()> AHandler) override;
    void FocusView() override;
    void SetOnStatusMessage(std::function<void(const QString&)> AHandler) override;

    // The conversion to the private base is allowed only inside the class, which makes this the
    // way to the private overrides below.
    IPageData* PageData() override { return this; }

private:
    int64_t DataSize() const override;
    int32_t ReadShown(int64_t AAddress, uint8_t* ABuffer, int32_t ACount) override;
    std::unique_ptr<TStream> OpenShownReader(int32_t AWindowSize) override;
    const TCharEncoder& Encoder() const override;
    void WriteBytes(int64_t AAddress, const std::vector<uint8_t>& ABytes) override;

    TKvHexView& View() const;

    // Owned by the tab sheet it is placed on once shown; freed here if it never was.
    TPageFrame* FFrame;
    // Has to stay declared after FFrame: members are initialised in the order of declaration, and
    // this one dereferences the page pointer.
    TPageCommandTarget FTarget;
    // Empty until a menu is set. Disconnecting an empty connection does nothing, so
    // SetViewPopupMenu and the destructor do it without asking.
    QMetaObject::Connection FMenuConnection;
};
