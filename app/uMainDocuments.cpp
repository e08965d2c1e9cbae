// The main window's commands about how documents are held and what the window remembers: read
// only on purpose, writing to a block device, the recent files submenu, and the settings kept
// between runs.
#include "app/uMain.h"

#include "app/TCommand.h"
#include "app/TMenuMnemonics.h"
#include "app/TQuillonApplication.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QGuiApplication>

#include <utility>

namespace
{

const QString GeometryKey = QStringLiteral("Window/Geometry");
const QString StateKey = QStringLiteral("Window/State");

// "1.0 GiB, 1073741824 bytes": the rounded size for the eye and the exact one to check against.
QString SizeText(int64_t ABytes)
{
    return QStringLiteral("%1, %2 bytes")
        .arg(QLocale::c().formattedDataSize(ABytes, 1, QLocale::DataSizeIecFormat))
        .arg(ABytes);
}

} // namespace

void TdlgHexEditor::CreateDocumentCommands()
{
    const QString file = QStringLiteral("File");
    auto idle = [this] { return PageActive() && !ActiveFrame()->Busy(); };
    TCommand* readOnly = AddCommand(QStringLiteral("acReadOnly"), file, QStringLiteral("Read Only"), 0);
    readOnly->setCheckable(true);
    readOnly->OnExecute = [this](TCommand*) { acReadOnlyExecute(); };
    readOnly->OnUpdate = [this, idle](TCommand* C) {
        C->setEnabled(idle());
        C->setChecked(PageActive() && ActiveFrame()->ReadOnly());
    };
    TCommand* allow = AddCommand(QStringLiteral("acAllowWriting"), file, QStringLiteral("Allow Writing"), 0);
    allow->OnExecute = [this](TCommand*) { acAllowWritingExecute(); };
    allow->OnUpdate = [this, idle](TCommand* C) {
        C->setEnabled(idle() && ActiveFrame()->BlockDevice() && ActiveFrame()->ReadOnly());
    };
    TCommand* clear = AddCommand(QStringLiteral("acClearRecent"), file, QStringLiteral("Clear List"), 0);
    clear->OnExecute = [this](TCommand*) {
        FRecentFiles.Clear();
        QSettings settings;
        FRecentFiles.Save(settings);
    };
    clear->OnUpdate = [this](TCommand* C) { C->setEnabled(!FRecentFiles.Files().isEmpty()); };

    OnConfirmDeviceWriting = [this](const QString& AMessage) {
        QMessageBox box(
            QMessageBox::Warning, QStringLiteral("Confirm"), AMessage, QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    FRecentFiles.Load(QSettings());
}

// A device goes writable only through the confirmation; a file simply takes its lock again.
void TdlgHexEditor::acReadOnlyExecute()
{
    IHexEditorPage* page = ActiveFrame();
    if (page->ReadOnly() && page->BlockDevice()) {
        acAllowWritingExecute();
        return;
    }
    const bool readOnly = !page->ReadOnly();
    page->SetReadOnly(readOnly);
    ShowStatusMessage(readOnly ? QStringLiteral("\"%1\" is read-only now: every edit is refused.").arg(page->FileName())
                               : QStringLiteral("\"%1\" can be edited again.").arg(page->FileName()));
    UpdateStatusBar();
}

void TdlgHexEditor::acAllowWritingExecute()
{
    IHexEditorPage* page = ActiveFrame();
    if (!page->BlockDevice() || !page->ReadOnly())
        return;
    const QString message = QStringLiteral("Allow writing to the device \"%1\" (%2)?\n\nEvery save then writes "
                                           "straight to the device; a wrong byte can make its data unreadable.")
                                .arg(page->FilePath(), SizeText(page->DocumentSize()));
    if (!OnConfirmDeviceWriting || !OnConfirmDeviceWriting(message))
        return;
    page->SetReadOnly(false);
    ShowStatusMessage(QStringLiteral("\"%1\" can be written now.").arg(page->FilePath()));
    UpdateStatusBar();
}

// ---- recent files --------------------------------------------------------------------------

void TdlgHexEditor::CreateRecentMenu(QMenu* AFile)
{
    FRecentMenu = AFile->addMenu(tr("最近的文件"));
    FRecentMenu->setObjectName(QStringLiteral("RecentFilesMenu"));
    FRecentMenu->menuAction()->setToolTip(QStringLiteral("Recent files"));
    // Files come and go while the menu is closed: whether each exists is looked at as it opens.
    connect(FRecentMenu, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    FillRecentMenu();
}

void TdlgHexEditor::FillRecentMenu()
{
    FRecentMenu->clear();
    const QStringList files = FRecentFiles.Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        QString caption = path;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = FRecentMenu->addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(caption));
        entry->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        const bool exists = QFileInfo::exists(path);
        entry->setEnabled(exists);
        entry->setToolTip(exists ? path : QStringLiteral("%1 no longer exists").arg(path));
        connect(entry, &QAction::triggered, this,
            [this, path] { TQuillonApplication::Guard([&] { OpenDocument(path); }); });
    }
    if (!files.isEmpty())
        FRecentMenu->addSeparator();
    AddEntry(FRecentMenu, QStringLiteral("acClearRecent"), tr("清除列表"), QStringLiteral("Clear list"));
    MenuMnemonics::Assign(FRecentMenu, [this](QAction* AEntry) { return EnglishName(AEntry); });
}

void TdlgHexEditor::RememberOpened(IHexEditorPage& APage, const QString& APath)
{
    FRecentFiles.Add(APath);
    FRecentFilesNoted = true;
    if (!FRecentFilesHeld)
        KeepRecentFiles();
    if (FViewSettings)
        FViewSettings->ApplyToDocument(APage);
}

void TdlgHexEditor::KeepRecentFiles()
{
    FRecentFilesHeld = false;
    if (!std::exchange(FRecentFilesNoted, false))
        return;
    QSettings settings;
    FRecentFiles.Save(settings);
}

// ---- settings kept between runs ----------------------------------------------------------------

void TdlgHexEditor::RestoreSettings()
{
    FKeepSettings = true;
    const QSettings settings;
    // A damaged value is no geometry or state at all: Qt refuses it and the defaults stay.
    bool restored = false;
    if (settings.status() != QSettings::FormatError) {
        restored = restoreGeometry(settings.value(GeometryKey).toByteArray());
        restoreState(settings.value(StateKey).toByteArray());
    }
    if (!restored)
        PlaceFirstWindow();
    LoadRecentCodePages(settings);
    FViewSettings = TViewSettings::Read(settings);
    if (!FViewSettings)
        return;
    for (int i = 0; i < PageCount(); ++i)
        FViewSettings->ApplyTo(*FrameAt(i));
    UpdateStatusBar();
}

void TdlgHexEditor::PlaceFirstWindow()
{
    // The first start, with nothing remembered: four fifths of the screen, centred, so the rows
    // have room for the inspector beside them; from then on the window is where the user left it.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    resize(area.width() * 4 / 5, area.height() * 4 / 5);
    move(area.center() - rect().center());
}

void TdlgHexEditor::SaveSettings()
{
    QSettings settings;
    settings.setValue(GeometryKey, saveGeometry());
    settings.setValue(StateKey, saveState());
    if (IHexEditorPage* page = ActiveFrame()) {
        FViewSettings = TViewSettings::Of(*page);
        FViewSettings->Write(settings);
    }
    FRecentFiles.Save(settings);
    SaveRecentCodePages(settings);
}
