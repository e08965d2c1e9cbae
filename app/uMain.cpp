// The main window: tabs and their pages, the status bar, opening, dropping, saving and closing.
#include "app/uMain.h"

#include "app/TCommand.h"
#include "app/TQuillonApplication.h"
#include "app/TShortcutRouter.h"
#include "view/KvHexView.Actions.h"

#include <QAbstractEventDispatcher>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

const QString NoDataCaption = QStringLiteral("No Data");
constexpr int PanelWidths[5] = { 75, 175, 150, 300, 50 };
constexpr int ClientWidth = 959;
constexpr int ClientHeight = 617;

QString Hex(int64_t AValue)
{
    return QString::number(quint64(AValue), 16).toUpper();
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
    setWindowTitle(QStringLiteral("Quillon 1.0.0.1"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    OnOpenDialog = [this] {
        QFileDialog dialog(this, QString(), QString(), QStringLiteral("All files (*.*)"));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setOption(QFileDialog::ReadOnly, false);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };
    OnSaveDialog = [this] {
        // The save dialog asks nothing when the file exists: that file is replaced.
        return QFileDialog::getSaveFileName(
            this, QString(), QString(), QStringLiteral("All files (*.*)"), nullptr, QFileDialog::DontConfirmOverwrite);
    };
    OnSavePrompt
        = [this](const QString& AFileName, bool AAskAll) { return DefaultSavePrompt(this, AFileName, AAskAll); };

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
    FormCreate();
}

TdlgHexEditor::~TdlgHexEditor()
{
    // Pages close their files as their sheets go; nothing is saved (exit never prompts).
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
        FPanels[i] = new QLabel(bar);
        FPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The last panel runs on to the edge of the bar: 50 pixels hold "Pos: " and a few digits,
        // and the caret address of a file of many GiB would be cut off.
        if (i == 4) {
            FPanels[i]->setMinimumWidth(PanelWidths[i]);
            bar->addWidget(FPanels[i], 1);
        } else {
            FPanels[i]->setFixedWidth(PanelWidths[i]);
            bar->addWidget(FPanels[i]);
        }
    }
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
    page->SetFontHeight(page->ToDpi(-18));
    page->FitColumnsToBestSize();
    int index = FPageControl->addTab(sheet, NoDataCaption);
    FPageControl->setCurrentIndex(index);
    RefreshSelections();
    return page;
}

void TdlgHexEditor::SetTabCaption(int AIndex)
{
    IHexEditorPage* page = FrameAt(AIndex);
    FPageControl->setTabText(AIndex, page && page->Active() ? page->FileName() : NoDataCaption);
}

void TdlgHexEditor::RefreshTabCaptions()
{
    for (int i = 0; i < PageCount(); ++i)
        SetTabCaption(i);
}

void TdlgHexEditor::RemoveTab(int AIndex)
{
    QWidget* sheet = FPageControl->widget(AIndex);
    FPageControl->removeTab(AIndex);
    delete sheet;
}

void TdlgHexEditor::OpenDocument(const QString& APath)
{
    IHexEditorPage* page = ActiveFrame();
    bool added = false;
    if (page->Active()) {
        page = AddPage();
        added = true;
    }
    try {
        page->OpenFile(APath);
    } catch (...) {
        // A page made for this open goes again; a reused empty page simply stays empty.
        if (added)
            RemoveTab(ActiveIndex());
        SetTabCaption(ActiveIndex());
        throw;
    }
    SetTabCaption(ActiveIndex());
    page->FitColumnsToBestSize();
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
    if (page->Modifyed() && page->FileMode()) {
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

void TdlgHexEditor::CloseFrom(int AFirst)
{
    int pending = 0;
    for (int i = AFirst; i < PageCount(); ++i)
        if (FrameAt(i)->Modifyed())
            ++pending;
    bool yesToAll = false;
    for (int i = PageCount() - 1; i >= AFirst; --i) {
        QMessageBox::StandardButton r = ClosePage(i, pending > 1, yesToAll);
        if (r == QMessageBox::Cancel)
            return;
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
}

// ---- file commands ---------------------------------------------------------------------------

void TdlgHexEditor::acOpenExecute()
{
    if (OnOpenDialog)
        OpenDocuments(OnOpenDialog());
}

void TdlgHexEditor::acSaveExecute()
{
    ActiveFrame()->Save(QString());
}

void TdlgHexEditor::acSaveAsExecute()
{
    QString path = OnSaveDialog ? OnSaveDialog() : QString();
    if (path.isEmpty())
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

void TdlgHexEditor::acSaveAllExecute()
{
    for (int i = 0; i < PageCount(); ++i)
        if (FrameAt(i)->Active())
            FrameAt(i)->Save(QString());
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
    // Only the first dropped file is opened; the others are ignored.
    const QList<QUrl> urls = AEvent->mimeData()->urls();
    AEvent->acceptProposedAction();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    QString path = urls.first().toLocalFile();
    TQuillonApplication::Guard([&] { OpenDocument(path); });
}

// ---- status bar ------------------------------------------------------------------------------

void TdlgHexEditor::UpdateStatusBar()
{
    IHexEditorPage* page = ActiveFrame();
    if (!page)
        return;
    FPanels[0]->setText(page->ReadOnly() ? QStringLiteral("ReadOnly") : QString());
    FPanels[1]->setText(QString::fromStdU16String(ByteViewModeNames[size_t(page->ByteViewMode())]));
    FPanels[2]->setText(page->EncoderDisplayName());
    int64_t lo = std::min(page->SelStart(), page->SelEnd());
    int64_t hi = std::max(page->SelStart(), page->SelEnd());
    FPanels[3]->setText(lo < 0 ? QStringLiteral("Sel: none")
                               : QStringLiteral("Sel: %1-%2 len: %3").arg(Hex(lo), Hex(hi)).arg(hi - lo + 1));
    TCaretPosData caret = page->CaretPosData();
    bool inData = caret.Column == TColumnType::ctOpcode || caret.Column == TColumnType::ctDescription;
    FPanels[4]->setText(
        caret.Enabled && inData ? QStringLiteral("Pos: %1").arg(Hex(page->CaretPosToAddress(caret))) : QString());
}

QString TdlgHexEditor::StatusPanelText(int AIndex) const
{
    return FPanels[AIndex]->text();
}

int TdlgHexEditor::StatusPanelWidth(int AIndex) const
{
    return FPanels[AIndex]->width();
}

// Compiled here rather than in the shared moc unit, so this file links on its own.
#include "moc_uMain.cpp"
