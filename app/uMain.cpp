// The main window: tabs and their pages, the status bar, opening, dropping, saving and closing.
#include "app/uMain.h"

#include "app/TCommand.h"
#include "app/TQuillonApplication.h"
#include "app/TShortcutRouter.h"
#include "app/TStatusPanel.h"
#include "document/TProgress.h"
#include "view/KvHexView.Actions.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

const QString NoDataCaption = QStringLiteral("No Data");
const QString WindowCaption = QStringLiteral("Quillon 1.0.0.1");
// The longest encoding name the panel must hold in full, among the code pages of the encoding
// menu and its dialog that the view can show.
const QString WidestEncodingName = QStringLiteral("950   (ANSI/OEM - Traditional Chinese Big5)");
const QString DeviceReadOnlyCaption = QStringLiteral("ReadOnly (device)");
constexpr int StatusMessageTimeout = 8000;
constexpr int PanelWidths[5] = { 75, 175, 150, 300, 50 };
constexpr int ClientWidth = 959;
constexpr int ClientHeight = 617;

// Positions in the status bar follow the address column: hexadecimal or decimal.
QString Number(int64_t AValue, TAddressView AView)
{
    return AView == TAddressView::avDecimal ? QString::number(AValue) : QString::number(quint64(AValue), 16).toUpper();
}

QMessageBox::StandardButton DefaultSavePrompt(QWidget* AParent, const QString& AFileName, bool AAskAll)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    if (AAskAll)
        buttons |= QMessageBox::YesToAll;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Save file \"%1\"").arg(AFileName),
        buttons, AParent);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

// ---- TTabSheet -------------------------------------------------------------------------------

TTabSheet::TTabSheet(std::unique_ptr<IHexEditorPage> APage, QWidget* AParent)
    : QWidget(AParent)
    , FPage(std::move(APage))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPage->Widget());
}

// The page goes first: it closes its document while its widget still exists.
TTabSheet::~TTabSheet() = default;

// ---- construction ----------------------------------------------------------------------------

TdlgHexEditor::TdlgHexEditor(TPageFactory AFactory, QWidget* AParent)
    : QMainWindow(AParent)
    , FPageFactory(std::move(AFactory))
{
    setObjectName(QStringLiteral("dlgHexEditor"));
    setWindowTitle(WindowCaption);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    OnOpenDialog = [this] {
        QFileDialog dialog(this, QString(), QString(), FileDialogFilter());
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setOption(QFileDialog::ReadOnly, false);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };
    OnSaveDialog = [this] {
        std::unique_ptr<QFileDialog> dialog = CreateSaveDialog();
        return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    };
    OnSavePrompt
        = [this](const QString& AFileName, bool AAskAll) { return DefaultSavePrompt(this, AFileName, AAskAll); };
    OnConfirmReplace = [this](const QString& AMessage) { return TSaveQuestions::AskReplace(this, AMessage); };
    OnUnfinishedSave = [this](const QString& AMessage) { return TSaveQuestions::AskUnfinished(this, AMessage); };

    FPageControl = new QTabWidget(this);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    FPageControl->setDocumentMode(true);
    setCentralWidget(FPageControl);
    connect(FPageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });

    CreateStatusBar();
    CreateToolPanels();
    CreateCommands();
    CreateMenus();

    FPageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FPageControl->tabBar(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint& APos) { ShowTabPopupMenu(APos); });

    connect(
        qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& AManager) { CommitData(AManager); });

    // The command states follow the active page whenever the application goes idle.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { UpdateCommands(); });
    FShortcutRouter = std::make_unique<TShortcutRouter>(
        this, [this] { UpdateCommands(); },
        [this](int ADigit) { return Command(QStringLiteral("acToggleBookmark%1").arg(ADigit)); });

    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    // Every modal dialog that closes hands the keyboard back to the active page's view.
    qApp->installEventFilter(this);
    FormCreate();
}

TdlgHexEditor::~TdlgHexEditor()
{
    qApp->removeEventFilter(this);
    // Pages close their files as their sheets go; asking about unsaved edits is the close
    // request's business, so nothing is saved here.
    FShortcutRouter.reset();
    // Tearing the tabs down must not look like the user switching tabs.
    FPageControl->disconnect(this);
    while (FPageControl->count() > 0) {
        QWidget* sheet = FPageControl->widget(0);
        FPageControl->removeTab(0);
        delete sheet;
    }
}

void TdlgHexEditor::FormCreate()
{
    setAcceptDrops(true);
    AddPage();
    UpdateRowLayout();
    UpdateStatusBar();
    UpdateCommands();
}

void TdlgHexEditor::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        int width = PanelWidths[i];
        // The encoding panel holds the longest encoding name in the window's font.
        if (i == 2)
            width = std::max(width, bar->fontMetrics().horizontalAdvance(WidestEncodingName) + 12);
        // The read-only panel holds what it says of a device.
        if (i == 0)
            width = std::max(width, bar->fontMetrics().horizontalAdvance(DeviceReadOnlyCaption) + 12);
        FPanels[i] = new TStatusPanel(width, bar);
        FPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The last panel runs on to the edge of the bar: 50 pixels hold "Pos: " and a few digits,
        // and the caret address of a file of many GiB would be cut off.
        bar->addWidget(FPanels[i], i == 4 ? 1 : 0);
    }
}

void TdlgHexEditor::ShowStatusMessage(const QString& AText)
{
    statusBar()->showMessage(AText, StatusMessageTimeout);
}

// ---- pages and tabs --------------------------------------------------------------------------

int TdlgHexEditor::PageCount() const
{
    return FPageControl->count();
}

int TdlgHexEditor::ActiveIndex() const
{
    return FPageControl->currentIndex();
}

IHexEditorPage* TdlgHexEditor::FrameAt(int AIndex) const
{
    auto* sheet = qobject_cast<TTabSheet*>(FPageControl->widget(AIndex));
    return sheet ? sheet->Page() : nullptr;
}

IHexEditorPage* TdlgHexEditor::ActiveFrame() const
{
    return FrameAt(ActiveIndex());
}

QString TdlgHexEditor::TabCaption(int AIndex) const
{
    return FPageControl->tabText(AIndex);
}

IHexEditorPage* TdlgHexEditor::AddPage()
{
    auto* sheet = new TTabSheet(FPageFactory(), FPageControl);
    IHexEditorPage* page = sheet->Page();
    page->SetViewPopupMenu(FPopupMenu);
    page->SetOnViewStateChange([this] { UpdateStatusBar(); });
    page->SetOnStatusMessage([this](const QString& AText) { ShowStatusMessage(AText); });
    page->SetFontHeight(page->ToDpi(DefaultFontHeight));
    page->FitColumnsToBestSize();
    if (FViewSettings)
        FViewSettings->ApplyTo(*page);
    int index = FPageControl->addTab(sheet, NoDataCaption);
    FPageControl->setCurrentIndex(index);
    RefreshSelections();
    return page;
}

// A document with unsaved edits is marked with a trailing " *" on its tab.
void TdlgHexEditor::SetTabCaption(int AIndex)
{
    IHexEditorPage* page = FrameAt(AIndex);
    QString caption = NoDataCaption;
    if (page && page->Active())
        caption = page->FileName() + (page->Modifyed() ? QStringLiteral(" *") : QString());
    if (FPageControl->tabText(AIndex) != caption)
        FPageControl->setTabText(AIndex, caption);
}

void TdlgHexEditor::RefreshTabCaptions()
{
    for (int i = 0; i < PageCount(); ++i)
        SetTabCaption(i);
    UpdateTitle();
}

// The title names the active document after the program, as the task bar shows windows.
void TdlgHexEditor::UpdateTitle()
{
    IHexEditorPage* page = ActiveFrame();
    const QString title
        = page && page->Active() ? QStringLiteral("%1 - %2").arg(WindowCaption, page->FileName()) : WindowCaption;
    if (windowTitle() != title)
        setWindowTitle(title);
}

void TdlgHexEditor::RemoveTab(int AIndex)
{
    QWidget* sheet = FPageControl->widget(AIndex);
    FPageControl->removeTab(AIndex);
    delete sheet;
}

void TdlgHexEditor::OpenDocument(const QString& APath, bool AReadOnly)
{
    IHexEditorPage* page = ActiveFrame();
    const int previous = ActiveIndex();
    bool added = false;
    if (page->Active()) {
        page = AddPage();
        added = true;
    }
    try {
        page->OpenFile(APath, AReadOnly);
    } catch (...) {
        // A page made for this open goes again, and the tab the user was on comes back; a
        // reused empty page simply stays empty.
        if (added) {
            RemoveTab(ActiveIndex());
            FPageControl->setCurrentIndex(previous);
        }
        SetTabCaption(ActiveIndex());
        UpdateTitle();
        throw;
    }
    SetTabCaption(ActiveIndex());
    UpdateTitle();
    page->FitColumnsToBestSize();
    RememberOpened(*page, APath);
    UpdateStatusBar();
}

void TdlgHexEditor::OpenDocuments(const QStringList& APaths)
{
    for (const QString& path : APaths)
        OpenDocument(path);
}

void TdlgHexEditor::PageControlChange()
{
    RefreshSelections();
    UpdateStatusBar();
    UpdateTitle();
    if (IHexEditorPage* page = ActiveFrame())
        page->FocusView();
}

void TdlgHexEditor::RefreshSelections()
{
    if (OnRefreshSelections)
        OnRefreshSelections();
}

// ---- closing ---------------------------------------------------------------------------------

QMessageBox::StandardButton TdlgHexEditor::AskSave(const QString& AFileName, bool AAskAll)
{
    return OnSavePrompt ? OnSavePrompt(AFileName, AAskAll) : QMessageBox::Cancel;
}

QMessageBox::StandardButton TdlgHexEditor::ClosePage(int AIndex, bool AAskAll, bool ASaveAll)
{
    IHexEditorPage* page = FrameAt(AIndex);
    QMessageBox::StandardButton result = QMessageBox::Ok;
    if (page->SaveUnfinished()) {
        result = SettleUnfinishedSave(*page);
    } else if (page->Modifyed() && page->FileMode()) {
        if (ASaveAll) {
            page->Save(QString());
        } else {
            result = AskSave(page->FileName(), AAskAll);
            if (result == QMessageBox::Yes || result == QMessageBox::YesToAll)
                page->Save(QString());
        }
    }
    if (result != QMessageBox::Cancel) {
        page->Close();
        SetTabCaption(AIndex);
    }
    return result;
}

// A failed save left the file holding part of its new bytes: closing the page decides what becomes
// of them, never by default. Retry saves again; putting the old bytes back makes the file as it
// was and drops the edits; leaving the journal lets the next opening finish the save. When the
// retry or the put-back fails, the error is raised and the page stays open.
QMessageBox::StandardButton TdlgHexEditor::SettleUnfinishedSave(IHexEditorPage& APage)
{
    const TUnfinishedAnswer answer = OnUnfinishedSave
        ? OnUnfinishedSave(TSaveQuestions::UnfinishedQuestion(APage.FileName()))
        : TUnfinishedAnswer::uaCancel;
    switch (answer) {
    case TUnfinishedAnswer::uaRetry:
        APage.Save(QString());
        return QMessageBox::Yes;
    case TUnfinishedAnswer::uaPutBack:
        APage.PutBackOldBytes();
        return QMessageBox::No;
    case TUnfinishedAnswer::uaLeaveJournal:
        APage.LeaveJournal();
        return QMessageBox::No;
    default:
        return QMessageBox::Cancel;
    }
}

bool TdlgHexEditor::CloseFrom(int AFirst)
{
    int pending = 0;
    for (int i = AFirst; i < PageCount(); ++i)
        if (FrameAt(i)->Modifyed())
            ++pending;
    bool yesToAll = false;
    for (int i = PageCount() - 1; i >= AFirst; --i) {
        QMessageBox::StandardButton r = ClosePage(i, pending > 1, yesToAll);
        if (r == QMessageBox::Cancel)
            return false;
        if (r == QMessageBox::Yes || r == QMessageBox::No)
            --pending;
        else if (r == QMessageBox::YesToAll)
            yesToAll = true;
        if (PageCount() > 1)
            RemoveTab(i);
    }
    FPageControl->setCurrentIndex(std::max(AFirst - 1, 0));
    RefreshSelections();
    UpdateStatusBar();
    return true;
}

// Leaving asks about every modified page as Close All does. Cancel, or a save that fails, keeps
// the window open with whatever is still unsaved.
bool TdlgHexEditor::CloseForExit()
{
    bool closed = false;
    TQuillonApplication::Guard([&] { closed = CloseFrom(0); });
    return closed;
}

void TdlgHexEditor::closeEvent(QCloseEvent* AEvent)
{
    // Kept before the pages close: the active page's view setup is what the next run shows.
    if (FKeepSettings)
        SaveSettings();
    AEvent->setAccepted(CloseForExit());
}

// A session logout asks the same questions before the desktop goes away, and a Cancel stops the
// logout rather than losing the edits.
void TdlgHexEditor::CommitData(QSessionManager& AManager)
{
    bool modified = false;
    for (int i = 0; i < PageCount(); ++i)
        modified = modified || FrameAt(i)->Modifyed();
    if (!modified || !AManager.allowsInteraction())
        return;
    if (!CloseForExit())
        AManager.cancel();
    AManager.release();
}

// ---- file commands ---------------------------------------------------------------------------

std::unique_ptr<QFileDialog> TdlgHexEditor::CreateSaveDialog()
{
    // It starts beside the document with its name filled in.
    auto dialog = std::make_unique<QFileDialog>(this, QString(), QString(), FileDialogFilter());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Replacing is confirmed after the dialog, which can tell neither where a link leads nor
    // whether the file is write-protected.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    IHexEditorPage* page = ActiveFrame();
    if (page && page->Active()) {
        const QFileInfo file(page->FilePath());
        dialog->setDirectory(file.absolutePath());
        dialog->selectFile(file.fileName());
    }
    return dialog;
}

void TdlgHexEditor::acOpenExecute()
{
    if (OnOpenDialog)
        OpenDocuments(OnOpenDialog());
}

void TdlgHexEditor::acSaveExecute()
{
    // A file another program changed may end up saved under another name.
    struct TCaption {
        TdlgHexEditor* Window;
        ~TCaption() { Window->SetTabCaption(Window->ActiveIndex()); }
    } caption { this };
    ActiveFrame()->Save(QString());
}

void TdlgHexEditor::acSaveAsExecute()
{
    QString path = OnSaveDialog ? OnSaveDialog() : QString();
    if (path.isEmpty())
        return;
    CheckSaveAsTarget(path);
    if (!TSaveQuestions::ConfirmTarget(path, OnConfirmReplace))
        return;
    try {
        ActiveFrame()->Save(path);
    } catch (...) {
        // The copy may have been made before the edits failed to go out: the page then edits
        // the new file, and its tab must say so.
        SetTabCaption(ActiveIndex());
        throw;
    }
    SetTabCaption(ActiveIndex());
}

void TdlgHexEditor::CheckSaveAsTarget(const QString& APath) const
{
    // The file layer would only say "busy"; the user needs to know which tab holds the file.
    for (int i = 0; i < PageCount(); ++i)
        if (FrameAt(i)->HoldsFile(APath))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". It is open in the tab \"%2\"; close that "
                                               "tab first or choose another name.")
                                    .arg(APath, FrameAt(i)->FileName())
                                    .toStdString());
}

// Every modified page is tried, whatever happens to the others; the failures are told together.
void TdlgHexEditor::acSaveAllExecute()
{
    QStringList failures;
    for (int i = 0; i < PageCount(); ++i) {
        IHexEditorPage* page = FrameAt(i);
        if (!page->Active())
            continue;
        try {
            page->Save(QString());
        } catch (const EOperationCancelled&) {
        } catch (const std::exception& e) {
            failures << QStringLiteral("%1: %2").arg(page->FileName(), QString::fromUtf8(e.what()));
        }
    }
    RefreshTabCaptions();
    if (!failures.isEmpty())
        throw Exception(QStringLiteral("These files could not be saved:\n\n%1").arg(failures.join('\n')).toStdString());
}

// Coming back to the window is when changes other programs made while the user was away show.
void TdlgHexEditor::changeEvent(QEvent* AEvent)
{
    QMainWindow::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ActivationChange && isActiveWindow())
        for (int i = 0; i < PageCount(); ++i)
            FrameAt(i)->CheckFileOnDisk();
}

void TdlgHexEditor::acCloseExecute()
{
    int index = ActiveIndex();
    if (ClosePage(index, false, false) == QMessageBox::Cancel)
        return;
    if (PageCount() > 1)
        RemoveTab(index);
    RefreshSelections();
    UpdateStatusBar();
}

void TdlgHexEditor::acCloseAllExecute()
{
    CloseFrom(0);
}

void TdlgHexEditor::acCloseRightExecute()
{
    CloseFrom(ActiveIndex() + 1);
}

void TdlgHexEditor::acExitExecute()
{
    close();
}

// ---- file drop -------------------------------------------------------------------------------

void TdlgHexEditor::dragEnterEvent(QDragEnterEvent* AEvent)
{
    if (AEvent->mimeData()->hasUrls())
        AEvent->acceptProposedAction();
}

void TdlgHexEditor::dropEvent(QDropEvent* AEvent)
{
    // Every dropped file opens, in the order of the drop, each in its own tab; one that cannot
    // be opened is told about and the rest still open, as on the command line.
    const QList<QUrl> urls = AEvent->mimeData()->urls();
    AEvent->acceptProposedAction();
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            TQuillonApplication::Guard([&] { OpenDocument(url.toLocalFile()); });
}

// ---- status bar ------------------------------------------------------------------------------

void TdlgHexEditor::UpdateStatusBar()
{
    IHexEditorPage* page = ActiveFrame();
    if (!page)
        return;
    const TAddressView view = page->AddressView();
    FPanels[0]->SetText(!page->ReadOnly() ? QString()
            : page->BlockDevice()         ? DeviceReadOnlyCaption
                                          : QStringLiteral("ReadOnly"));
    FPanels[1]->SetText(QString::fromStdU16String(ByteViewModeNames[size_t(page->ByteViewMode())]));
    FPanels[2]->SetText(page->EncoderDisplayName());
    int64_t lo = std::min(page->SelStart(), page->SelEnd());
    int64_t hi = std::max(page->SelStart(), page->SelEnd());
    FPanels[3]->SetText(lo < 0
            ? QStringLiteral("Sel: none")
            : QStringLiteral("Sel: %1-%2 len: %3").arg(Number(lo, view), Number(hi, view)).arg(hi - lo + 1));
    TCaretPosData caret = page->CaretPosData();
    bool inData = caret.Column == TColumnType::ctOpcode || caret.Column == TColumnType::ctDescription;
    QString position;
    if (caret.Enabled && inData)
        position = QStringLiteral("Pos: %1").arg(Number(page->CaretPosToAddress(caret), view));
    else if (page->Active() && page->DocumentSize() == 0)
        position = QStringLiteral("0 bytes"); // an empty file has no caret to show
    FPanels[4]->SetText(position);
}

QString TdlgHexEditor::StatusPanelText(int AIndex) const
{
    return FPanels[AIndex]->Text();
}

int TdlgHexEditor::StatusPanelWidth(int AIndex) const
{
    return FPanels[AIndex]->width();
}

// ---- focus -----------------------------------------------------------------------------------

bool TdlgHexEditor::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Without a window manager nobody gives the main window the keyboard back when a modal
    // dialog goes, and F3 or Ctrl+F would do nothing until the user clicked into it.
    if (AEvent->type() == QEvent::Hide && AWatched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(AWatched);
        if (widget != this && widget->isWindow() && widget->isModal())
            QTimer::singleShot(0, this, [this] { RestoreFocus(); });
    }
    return QMainWindow::eventFilter(AWatched, AEvent);
}

void TdlgHexEditor::RestoreFocus()
{
    if (!isVisible() || QApplication::activeModalWidget())
        return;
    activateWindow();
    if (IHexEditorPage* page = ActiveFrame())
        page->FocusView();
}

// Compiled here rather than in the shared moc unit, so this file links on its own.
#include "moc_uMain.cpp"
