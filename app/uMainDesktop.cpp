// The keys desktop users reach for beside the command table's own: Ctrl+W and Ctrl+F4 close the
// page, Ctrl+Q quits, Ctrl+= / Ctrl+- / Ctrl+0 zoom, F10 opens the menu bar, every menu entry
// has a mnemonic, and Help lists every shortcut from the table itself.
#include "app/uMain.h"

#include "app/TCommand.h"
#include "app/TMenuMnemonics.h"
#include "app/TUiTranslation.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace
{

QKeySequence Keys(QKeyCombination ACombination)
{
    return QKeySequence(ACombination);
}

// The property that files a key bound outside the command table under a category, as commands are.
const char* const ShortcutCategory = "Category";

QString KeysText(const QList<QKeySequence>& AKeys)
{
    QStringList keys;
    for (const QKeySequence& key : AKeys)
        keys << key.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral(", "));
}

} // namespace

void TdlgHexEditor::CreateDesktopCommands()
{
    const auto Ctrl = Qt::ControlModifier;
    // Added beside the table's keys, never instead of them.
    Command(QStringLiteral("acClose"))->setShortcuts({ Keys(Ctrl | Qt::Key_W), Keys(Ctrl | Qt::Key_F4) });
    Command(QStringLiteral("acExit"))->setShortcuts({ Keys(Qt::AltModifier | Qt::Key_F4), Keys(Ctrl | Qt::Key_Q) });

    const QString view = QStringLiteral("View");
    // Ctrl++ is Ctrl+Shift+= on most layouts; both are bound so either way of typing it zooms.
    AddCommand(QStringLiteral("acZoomIn"), view, QStringLiteral("Zoom In"), 1,
        { Keys(Ctrl | Qt::Key_Equal), Keys(Ctrl | Qt::Key_Plus) });
    AddCommand(QStringLiteral("acZoomOut"), view, QStringLiteral("Zoom Out"), -1, { Keys(Ctrl | Qt::Key_Minus) });
    AddCommand(QStringLiteral("acZoomReset"), view, QStringLiteral("Reset Zoom"), 0, { Keys(Ctrl | Qt::Key_0) });
    for (const char* name : { "acZoomIn", "acZoomOut", "acZoomReset" }) {
        TCommand* zoom = Command(name);
        zoom->OnExecute = [this](TCommand* C) {
            IHexEditorPage* page = ActiveFrame();
            if (C->Tag() != 0) {
                page->ChangeFontSize(C->Tag());
                return;
            }
            page->SetFontHeight(page->ToDpi(DefaultFontHeight));
            page->FitColumnsToBestSize();
        };
        zoom->OnUpdate = [this](TCommand* C) { C->setEnabled(PageActive()); };
    }

    TCommand* shortcuts = AddCommand(
        QStringLiteral("acKeyboardShortcuts"), QStringLiteral("Help"), QStringLiteral("Keyboard Shortcuts"), 0);
    shortcuts->OnExecute = [this](TCommand*) { acKeyboardShortcutsExecute(); };

    // F10 opens the first menu, as on other Linux desktops; Alt+letter opens the menu of that letter.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName(QStringLiteral("MenuBarKey"));
    // Named and filed like a command, so the shortcuts window lists it from the key itself.
    menuKey->setWhatsThis(tr("打开菜单栏"));
    menuKey->setProperty(ShortcutCategory, view);
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (!menuBar()->actions().isEmpty())
            menuBar()->setActiveAction(menuBar()->actions().first());
    });
}

QString TdlgHexEditor::EnglishName(QAction* AEntry) const
{
    const QString caption = MenuMnemonics::Plain(AEntry->text().section(QLatin1Char('\t'), 0, 0));
    const QString english = TUiTranslation::English("TdlgHexEditor", caption);
    if (!english.isEmpty())
        return english;
    // Captions made with a number ("书签 3") have no entry of their own in the translation.
    if (TCommand* command = Command(AEntry->data().toString()))
        return command->text();
    return AEntry->toolTip();
}

void TdlgHexEditor::AssignMenuMnemonics()
{
    const auto name = [this](QAction* AEntry) { return EnglishName(AEntry); };
    MenuMnemonics::Assign(menuBar(), name);
    MenuMnemonics::Assign(FPopupMenu, name);
    MenuMnemonics::Assign(FTabPopupMenu, name);
}

QList<TShortcutRow> TdlgHexEditor::ShortcutRows() const
{
    // A command reads as its menu entry does where it has one; an entry of a submenu is led by
    // the submenu's title, so "设置书签 > 书签 1" and "转到书签 > 书签 1" stay apart.
    std::map<QString, QString> entryCaptions;
    for (const QWidget* root : { static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(FPopupMenu) })
        for (const QAction* entry : root->findChildren<QAction*>()) {
            const QString name = entry->data().toString();
            if (name.isEmpty() || entryCaptions.count(name))
                continue;
            QString caption = MenuMnemonics::Plain(entry->text().section(QLatin1Char('\t'), 0, 0));
            const auto* menu = qobject_cast<const QMenu*>(entry->parent());
            if (menu && qobject_cast<const QMenu*>(menu->parent()))
                caption = MenuMnemonics::Plain(menu->title()) + QStringLiteral(" > ") + caption;
            entryCaptions[name] = caption;
        }
    QList<TShortcutRow> rows;
    for (const TCommand* command : FCommandList) {
        if (command->shortcuts().isEmpty())
            continue;
        const auto entry = entryCaptions.find(command->objectName());
        const QString caption = entry != entryCaptions.end() ? entry->second : command->text();
        rows.append({ caption, KeysText(command->shortcuts()), command->Category() });
    }
    // Keys the window binds itself, outside the table (F10), are read from their shortcuts too.
    for (const QShortcut* key : findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        if (!key->whatsThis().isEmpty() && !key->keys().isEmpty())
            rows.append({ key->whatsThis(), KeysText(key->keys()), key->property(ShortcutCategory).toString() });
    return rows;
}

void TdlgHexEditor::acKeyboardShortcutsExecute()
{
    TShortcutsDialog dialog(this, ShortcutRows());
    if (OnShortcutsDialog)
        OnShortcutsDialog(dialog);
    else
        dialog.exec();
}
