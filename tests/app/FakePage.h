// A document page for the main window's tests: holds a real file open like a page does and keeps
// the view's settings as plain fields, so tests can set up and observe every state the window reads.
#pragma once

#include "app/IHexEditorPage.h"
#include "app/uSelections.h"
#include "view/KvHexView.Actions.h"

#include <QFile>
#include <QWidget>

#include <memory>
#include <vector>

class FakePage : public IHexEditorPage
{
public:
    FakePage();
    ~FakePage() override;

    // Every page the factory made, alive or not, in creation order.
    static std::vector<FakePage*>& Alive();
    // The file name of every successful Save of any page, in order (pages may be gone since).
    static QStringList& SaveLog();
    // Paths that open read-only, as when another program holds them with writing denied.
    static QStringList& LockedFiles();

    QWidget* Widget() override { return FWidget; }

    bool Active() const override { return FFile != nullptr; }
    bool ReadOnly() const override { return FReadOnly; }
    bool Modifyed() const override { return Modified; }
    bool FileMode() const override { return Active(); }
    QString FileName() const override;
    QString FilePath() const override;
    bool HoldsFile(const QString& APath) const override;
    int64_t DocumentSize() const override { return FFile ? FFile->size() : 0; }
    void OpenFile(const QString& AFilePath, bool AReadOnly) override;
    void Save(const QString& AFilePath) override;
    void Close() override;

    void Undo() override { ++UndoCalls; }
    void Redo() override { ++RedoCalls; }
    bool UndoPresent() const override { return UndoAvailable; }
    bool RedoPresent() const override { return RedoAvailable; }
    void FillZeros() override { ++FillZerosCalls; }
    bool BookmarkPresent(int AIndex) const override;
    bool CanToggleBookmark() const override { return Caret.RowIndex >= 0; }
    void ToggleBookmark(int AValue) override;
    void GotoBookmark(int AIndex) override { LastGoto = AIndex; }
    void Search(int AStyle) override { SearchStyles.push_back(AStyle); }
    void LoadSelection(QList<TSelectionRow>& AValue) const override { AValue = KeptMatches; }

    TByteViewMode ByteViewMode() const override { return Mode; }
    void SetByteViewMode(TByteViewMode AValue) override { Mode = AValue; }
    int BytesInRow() const override { return RowBytes; }
    void SetBytesInRow(int AValue) override { RowBytes = AValue; }
    bool SeparateGroupByColor() const override { return GroupByColor; }
    void SetSeparateGroupByColor(bool AValue) override { GroupByColor = AValue; }
    TKvHexViewColumnTypes HeaderColumns() const override { return Columns; }
    void SetHeaderColumns(TKvHexViewColumnTypes AValue) override { Columns = AValue; }
    void FitColumnsToBestSize() override { ++FitCalls; }

    TCharEncoderType EncodeType() const override { return Encoding; }
    void SetEncodeType(TCharEncoderType AValue) override { Encoding = AValue; }
    QString EncoderDisplayName() const override;
    int32_t CodePage() const override { return ShownCodePage; }
    bool SetCodePage(int32_t ACodePage) override;

    TAddressMode AddressMode() const override { return AddrMode; }
    void SetAddressMode(TAddressMode AValue) override { AddrMode = AValue; }
    TAddressView AddressView() const override { return AddrView; }
    void SetAddressView(TAddressView AValue) override { AddrView = AValue; }
    int64_t AddressViewOffsetBase() const override { return OffsetBase; }
    void SetAddressViewOffsetBase(int64_t AValue) override { OffsetBase = AValue; }

    int64_t SelStart() const override { return SelStartAddr; }
    int64_t SelEnd() const override { return SelEndAddr; }
    TCaretPosData CaretPosData() const override { return Caret; }
    int64_t CaretPosToAddress(const TCaretPosData& AValue) const override;
    void FocusOnAddress(int64_t AAddress) override { Focused.push_back(AAddress); }

    TObject* CommandTarget() override { return &FCopyTarget; }

    int ToDpi(int AValue) const override { return AValue; }
    void SetFontHeight(int AValue) override { FontHeight = AValue; }
    void ChangeFontSize(int ADelta) override { FontSizeSteps += ADelta; }
    int RowWidth() const override { return RowPixels; }
    void SetViewPopupMenu(QMenu* AMenu) override { PopupMenu = AMenu; }
    void SetOnViewStateChange(std::function<void()> AHandler) override { OnViewStateChange = std::move(AHandler); }
    void FocusView() override { ++FocusCalls; }
    void SetOnStatusMessage(std::function<void(const QString&)> AHandler) override
    {
        OnStatusMessage = std::move(AHandler);
    }

    // Moves the selection as the view would and raises its change event.
    void Select(int64_t AStart, int64_t AEnd);

    bool Modified = false;
    bool UndoAvailable = false;
    bool RedoAvailable = false;
    int UndoCalls = 0, RedoCalls = 0, FillZerosCalls = 0, FitCalls = 0, FocusCalls = 0, LastGoto = -1;
    std::vector<QString> Saves; // the path of every Save, empty for the document's own file
    std::vector<int> SearchStyles;
    QList<TSelectionRow> KeptMatches;
    std::vector<int64_t> Focused;
    std::vector<TCopyStyle> Copied;
    int64_t Bookmarks[10] = {};
    TByteViewMode Mode = TByteViewMode::bvmHex8;
    int RowBytes = 16;
    bool GroupByColor = true;
    TKvHexViewColumnTypes Columns { TColumnType::ctWorkSpace, TColumnType::ctAddress, TColumnType::ctOpcode,
        TColumnType::ctDescription };
    TCharEncoderType Encoding = TCharEncoderType::cetDefault;
    int32_t ShownCodePage = 0;
    TAddressMode AddrMode = TAddressMode::am32bit;
    TAddressView AddrView = TAddressView::avHex;
    int64_t OffsetBase = -1;
    int64_t SelStartAddr = -1, SelEndAddr = -1;
    TCaretPosData Caret;
    int FontHeight = 0;
    int FontSizeSteps = 0;
    int RowPixels = 0;
    QMenu* PopupMenu = nullptr;
    std::function<void()> OnViewStateChange;
    std::function<void(const QString&)> OnStatusMessage;
    // When set, the next Save raises this message.
    QString FailNextSave;

private:
    // Copies by recording the style, enabled while a selection exists.
    class TCopyTarget : public TObject, public IHexViewCopyAction
    {
    public:
        explicit TCopyTarget(FakePage& APage)
            : FPage(APage)
        {
        }
        bool CopyCommandEnabled(TCopyStyle) override { return FPage.SelStartAddr >= 0 && FPage.SelEndAddr >= 0; }
        bool CopyCommandHandled(TCopyStyle) override { return true; }
        void CopySelected(TCopyStyle AStyle) override { FPage.Copied.push_back(AStyle); }

    private:
        FakePage& FPage;
    };

    TCopyTarget FCopyTarget { *this };
    QWidget* FWidget;
    std::unique_ptr<QFile> FFile;
    QString FFilePath;
    bool FReadOnly = false;
};
