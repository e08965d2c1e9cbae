// The main window: the tab control with one document page per tab, the status bar, the menus
// and the command list, opening from the dialog, the command line and file drops, and the
// save prompt of the close commands.
#pragma once

#include "app/IHexEditorPage.h"
#include "app/TSaveQuestions.h"
#include "app/TRecentFiles.h"
#include "app/TShortcutsDialog.h"
#include "app/TViewSettings.h"
#include "view/TCodePageList.h"

#include <QMainWindow>
#include <QMessageBox>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QFileDialog;
class QDockWidget;
class QLabel;
class QSessionManager;
class QSettings;
class QMenu;
class QTabWidget;
class TCommand;
class TDataInspectorPanel;
class TdlgCodePage;
class TdlgGoto;
class THexViewCopyAction;
class TShortcutRouter;
class TStatusPanel;

// A tab sheet: owns the page shown on it.
class TTabSheet : public QWidget
{
    Q_OBJECT
public:
    TTabSheet(std::unique_ptr<IHexEditorPage> APage, QWidget* AParent);
    ~TTabSheet() override;
    IHexEditorPage* Page() const { return FPage.get(); }

private:
    std::unique_ptr<IHexEditorPage> FPage;
};

// The caption of the ANSI encoding command for a code page: "ANSI - Latin I (1252)".
QString AnsiCommandCaption(int ACodePage);

class TdlgHexEditor : public QMainWindow
{
    Q_OBJECT
public:
    using TPageFactory = std::function<std::unique_ptr<IHexEditorPage>()>;

    explicit TdlgHexEditor(TPageFactory AFactory, QWidget* AParent = nullptr);
    ~TdlgHexEditor() override;
    TdlgHexEditor(const TdlgHexEditor&) = delete;
    TdlgHexEditor& operator=(const TdlgHexEditor&) = delete;

    // The font height of a new page's view (character height in pixels at 96 dpi), and of Reset Zoom.
    static constexpr int DefaultFontHeight = -18;

    // The filter of both file dialogs. "*.*" would hide every file without a dot on Linux.
    static QString FileDialogFilter() { return QStringLiteral("All files (*)"); }

    // ---- seams: every dialog goes through one of these so tests can answer it ----
    // The open dialog: the chosen files in the dialog's order, empty when cancelled.
    std::function<QStringList()> OnOpenDialog;
    // The save dialog: the chosen path, empty when cancelled.
    std::function<QString()> OnSaveDialog;
    // The save prompt for AFileName: Yes, No, Cancel, or YesToAll (offered only with AAskAll).
    std::function<QMessageBox::StandardButton(const QString& AFileName, bool AAskAll)> OnSavePrompt;
    // The selection list window: shown by its menu entry, refilled by RefreshSelections.
    std::function<void()> OnShowSelections;
    std::function<void()> OnRefreshSelections;
    // Confirms allowing writes to a block device; AMessage names the device and its size.
    std::function<bool(const QString& AMessage)> OnConfirmDeviceWriting;
    // The Go To dialog: true when it was accepted (default: exec()).
    std::function<bool(TdlgGoto&)> OnGotoDialog;
    // Confirms that Save As replaces what is at the chosen name; AMessage says what is there.
    std::function<bool(const QString& AMessage)> OnConfirmReplace;
    // Asks how to close a page whose save stayed unfinished; AMessage names the file.
    std::function<TUnfinishedAnswer(const QString& AMessage)> OnUnfinishedSave;
    // The keyboard shortcuts window (default: exec()).
    std::function<void(TShortcutsDialog&)> OnShortcutsDialog;
    // The "Other code page…" dialog: true when it was accepted (default: exec()).
    std::function<bool(TdlgCodePage&)> OnCodePageDialog;

    // ---- pages and tabs ----
    int PageCount() const;
    int ActiveIndex() const;
    IHexEditorPage* FrameAt(int AIndex) const;
    IHexEditorPage* ActiveFrame() const;
    QString TabCaption(int AIndex) const;
    QTabWidget* PageControl() const { return FPageControl; }

    IHexEditorPage* AddPage();
    void OpenDocument(const QString& APath, bool AReadOnly = false);
    // Opens each file in order, as the open dialog does; the first error stops the loop.
    void OpenDocuments(const QStringList& APaths);
    QMessageBox::StandardButton ClosePage(int AIndex, bool AAskAll, bool ASaveAll);
    // The files opened last, most recent first; a file opened is added and kept in the settings.
    const TRecentFiles& RecentFiles() const { return FRecentFiles; }
    QMenu* RecentFilesMenu() const { return FRecentMenu; }
    // The code pages chosen last, newest first, as the encoding menu offers them.
    const TRecentCodePages& RecentCodePages() const { return FRecentCodePages; }
    // Shows the active page in ACodePage and puts it first among the recent code pages; raises
    // an error that says why when the view cannot show it.
    void ShowCodePage(int32_t ACodePage);
    // Brings back the window's size, place, dock panels and view setup of the last run, and
    // keeps them again when the window closes. The window of a test does neither unless asked.
    void RestoreSettings();
    void SaveSettings();
    // The frame AFrame (AFrameWidth wider than its inside) widened so its inside is AWanted wide,
    // as far as AArea allows, moved left as far as it must to stay in AArea; AFrame when wide enough.
    static QRect WidenedFrame(const QRect& AFrame, int AFrameWidth, int AWanted, const QRect& AArea);
    // Sizes and centres a window that has no remembered geometry.
    void PlaceFirstWindow();
    // A launch writes the recent files only after its first frame: the settings file is flushed
    // to the disk on the way, and the frame need not wait for the disk. Between the two calls
    // the files opened are only noted; the second writes them.
    void HoldRecentFiles() { FRecentFilesHeld = true; }
    void KeepRecentFiles();
    // Closes the documents from tab AFirst on; false when the user cancelled a save prompt.
    bool CloseFrom(int AFirst);

    void UpdateStatusBar();
    void UpdateRowLayout();
    void RefreshSelections();
    QString StatusPanelText(int AIndex) const;
    int StatusPanelWidth(int AIndex) const;
    TStatusPanel* StatusPanel(int AIndex) const { return FPanels[AIndex]; }
    // A passing note in the status bar (a page's message); the panels return after a while.
    void ShowStatusMessage(const QString& AText);

    // ---- commands ----
    TCommand* Command(const QString& AName) const;
    QList<TCommand*> Commands() const { return FCommandList; }
    // Every shortcut of the command table: the command as its menu entry reads, keys, category.
    QList<TShortcutRow> ShortcutRows() const;
    // Refreshes the enabled / checked state of every command (idle time and before shortcuts).
    void UpdateCommands();
    QMenu* PopupMenu() const { return FPopupMenu; }
    QMenu* TabPopupMenu() const { return FTabPopupMenu; }
    // The Save As dialog, set up for the active document but not shown.
    std::unique_ptr<QFileDialog> CreateSaveDialog();
    // The data inspector panel in its dock, made the first time it is asked for or shown.
    TDataInspectorPanel* DataInspector();
    QDockWidget* DataInspectorDock() const { return FInspectorDock; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    // uMain.cpp: window, tabs, status bar, file commands
    void FormCreate();
    void CreateStatusBar();
    void PageControlChange();
    void RefreshTabCaptions();
    void SetTabCaption(int AIndex);
    void UpdateTitle();
    void RestoreFocus();
    // Refuses a Save As target that another tab's document is, naming that tab.
    void CheckSaveAsTarget(const QString& APath) const;
    void RemoveTab(int AIndex);
    QMessageBox::StandardButton AskSave(const QString& AFileName, bool AAskAll);
    QMessageBox::StandardButton SettleUnfinishedSave(IHexEditorPage& APage);
    bool CloseForExit();
    void CommitData(QSessionManager& AManager);

    void acOpenExecute();
    void acSaveExecute();
    void acSaveAsExecute();
    void acSaveAllExecute();
    void acCloseExecute();
    void acCloseAllExecute();
    void acCloseRightExecute();
    void acExitExecute();

    // uMainCommands.cpp: the command table and its rules
    void CreateCommands();
    TCommand* AddCommand(const QString& AName, const QString& ACategory, const QString& ACaption, int ATag,
        const QList<QKeySequence>& AKeys = {});
    void BindCommandRules();
    bool PageActive() const;
    // The object the copy commands act on: the focused view, else the active tab's view.
    TObject* CopyTarget() const;

    // uMainTools.cpp: the data inspector dock and the checksums
    void CreateToolPanels();
    void CreateToolCommands();
    void SaveInspectorVisible();
    void MakeRoomForInspector();
    void acChecksumsExecute();

    // uMainDocuments.cpp: read only, writing to a device, recent files, settings kept between runs
    void CreateDocumentCommands();
    void CreateRecentMenu(QMenu* AFile);
    void FillRecentMenu();
    void RememberOpened(IHexEditorPage& APage, const QString& APath);
    void acReadOnlyExecute();
    void acAllowWritingExecute();
    // uMainNavigation.cpp: Go To, Select All, Paste, Find Previous, Find All, Replace
    void CreateNavigationCommands();
    void CreateNavigationMenus();
    void acGoToExecute();

    // uMainDesktop.cpp: the keys desktop users reach for: close and quit keys, zoom, F10, the
    // menus' mnemonics and the keyboard shortcuts window
    void CreateDesktopCommands();
    void AssignMenuMnemonics();
    QString EnglishName(QAction* AEntry) const;
    void acKeyboardShortcutsExecute();

    // uMainCodePages.cpp: "Other code page…" and the recent code pages of the encoding menu
    void CreateCodePageCommands();
    void acOtherCodePageExecute();
    void RefreshRecentCodePages();
    void LoadRecentCodePages(const QSettings& ASettings);
    void SaveRecentCodePages(QSettings& ASettings) const;

    // uMainMenus.cpp: main menu, view context menu, tab strip context menu
    void CreateMenus();
    QAction* AddEntry(QMenu* AMenu, const QString& ACommand, const QString& ACaption = {}, const QString& AHint = {});
    void AddCopyArrayEntries(QMenu* AMenu);
    void ShowTabPopupMenu(const QPoint& APos);

    TPageFactory FPageFactory;
    QTabWidget* FPageControl = nullptr;
    TStatusPanel* FPanels[5] = {};
    QMenu* FPopupMenu = nullptr;
    QMenu* FTabPopupMenu = nullptr;
    QList<TCommand*> FCommandList;
    std::map<QString, TCommand*> FCommands;
    std::map<QString, std::unique_ptr<THexViewCopyAction>> FCopyActions;
    std::unique_ptr<TShortcutRouter> FShortcutRouter;
    bool FUpdatingCommands = false;
    QDockWidget* FInspectorDock = nullptr;
    TDataInspectorPanel* FInspector = nullptr;
    TRecentFiles FRecentFiles;
    QMenu* FRecentMenu = nullptr;
    TRecentCodePages FRecentCodePages;
    // The view setup new pages get: the last run's, once RestoreSettings has read it.
    std::optional<TViewSettings> FViewSettings;
    bool FKeepSettings = false;
    bool FRecentFilesHeld = false;
    bool FRecentFilesNoted = false;
};
