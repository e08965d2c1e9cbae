// The main window's navigation and overwrite commands, kept apart from the others: Go To,
// Select All, Paste, Redo on Ctrl+Y, Find Previous, Find All and Replace, with their menu entries.
#include "app/uMain.h"

#include "app/TCommand.h"
#include "app/TGotoDialog.h"
#include "document/TDataSearch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace
{

// Each call makes one sequence, so two in a list are alternatives. A single QKeySequence given two
// combinations would mean keys pressed one after the other.
QKeySequence Keys(QKeyCombination ACombination)
{
    return QKeySequence(ACombination);
}

// The main menu's top-level menu captioned ACaption.
QMenu* TopMenu(QMenuBar* ABar, const QString& ACaption)
{
    // The match is exact, so ACaption must come from the same tr text as the title, and the title
    // must not have a mnemonic yet.
    for (QAction* a : ABar->actions())
        if (a->menu() && a->text() == ACaption)
            return a->menu();
    // Callers leave out their whole group of entries when the menu is not found.
    return nullptr;
}

} // namespace

// Commands are registered first and given their behaviour below by name. acRedo must already
// exist, as it only gets its keys here.
void TdlgHexEditor::CreateNavigationCommands()
{
    const QString edit = QStringLiteral("Edit"), search = QStringLiteral("Search");
    // Ctrl+Y beside Ctrl+Shift+Z: both are what users of desktop editors reach for.
    Command(QStringLiteral("acRedo"))
        ->setShortcuts(
            { Keys(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z), Keys(Qt::ControlModifier | Qt::Key_Y) });
    AddCommand(QStringLiteral("acSelectAll"), edit, QStringLiteral("Select All"), 0,
        { Keys(Qt::ControlModifier | Qt::Key_A) });
    // The tag is the paste mode: by the caret's column, as text, as hexadecimal digits.
    AddCommand(QStringLiteral("acPaste"), edit, QStringLiteral("Paste"), int(TPasteMode::pmCaretColumn),
        { Keys(Qt::ControlModifier | Qt::Key_V) });
    AddCommand(QStringLiteral("acPasteText"), edit, QStringLiteral("Paste as Text"), int(TPasteMode::pmText),
        { Keys(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_V) });
    AddCommand(QStringLiteral("acPasteHex"), edit, QStringLiteral("Paste as Hex"), int(TPasteMode::pmHex));
    AddCommand(
        QStringLiteral("acGoTo"), search, QStringLiteral("Go To..."), 0, { Keys(Qt::ControlModifier | Qt::Key_G) });
    // The tag is the search style, as for the other find commands.
    AddCommand(QStringLiteral("acFindPrev"), search, QStringLiteral("Find Previous"), int(TSearchStyle::ssPrevious),
        { Keys(Qt::ShiftModifier | Qt::Key_F3) });
    AddCommand(QStringLiteral("acFindAll"), search, QStringLiteral("Find All"), 0);
    AddCommand(QStringLiteral("acReplace"), search, QStringLiteral("Replace..."), 0,
        { Keys(Qt::ControlModifier | Qt::Key_H) });

    // The page is looked up on each call, because the active tab changes between binding and
    // running. The handlers copy these small lambdas, since they outlive this function and a
    // reference to a local would dangle.
    auto page = [this] { return ActiveFrame(); };
    // The checks in OnUpdate run left to right: PageActive comes first, so Busy and the command's
    // own condition, which use the page without a null check, are reached only when there is one.
    auto bind = [this](const QString& AName, TCommand::THandler AExecute, std::function<bool()> AEnabled) {
        TCommand* c = Command(AName);
        c->OnExecute = std::move(AExecute);
        // While a long operation runs on the page, nothing may start beside it.
        c->OnUpdate = [this, enabled = std::move(AEnabled)](
                          TCommand* C) { C->setEnabled(PageActive() && !ActiveFrame()->Busy() && enabled()); };
    };
    auto always = [] { return true; };
    auto writable = [=] { return !page()->ReadOnly(); };
    // An empty document has nothing to select, go to or overwrite.
    auto hasData = [=] { return page()->DocumentSize() > 0; };

    bind(
        QStringLiteral("acSelectAll"), [=](TCommand*) { page()->SelectAll(); }, hasData);
    // One handler serves all three, turning the tag back into the paste mode. The clipboard is
    // read only on execution, so the enabled state does not depend on what it holds.
    for (const char* name : { "acPaste", "acPasteText", "acPasteHex" })
        bind(
            QString::fromLatin1(name),
            [=](TCommand* C) { page()->Paste(QGuiApplication::clipboard()->mimeData(), TPasteMode(C->Tag())); },
            [=] { return writable() && hasData(); });
    bind(
        QStringLiteral("acGoTo"), [this](TCommand*) { acGoToExecute(); }, hasData);
    bind(
        QStringLiteral("acFindPrev"),
        [=, this](TCommand* C) {
            page()->Search(C->Tag());
            RefreshSelections();
        },
        always);
    bind(
        QStringLiteral("acFindAll"),
        [=, this](TCommand*) {
            page()->FindAll();
            RefreshSelections();
        },
        always);
    // Replacing needs a writable page, while the find commands above also work on a read-only one.
    bind(
        QStringLiteral("acReplace"),
        [=, this](TCommand*) {
            page()->ShowReplaceDialog();
            RefreshSelections();
        },
        writable);
}

void TdlgHexEditor::acGoToExecute()
{
    IHexEditorPage* page = ActiveFrame();
    if (!page || !page->Active())
        return;
    // A negative address for the caret becomes 0, so the dialog starts from a valid offset.
    const int64_t caret = std::max<int64_t>(page->CaretPosToAddress(page->CaretPosData()), 0);
    TdlgGoto dialog(this, caret, page->DocumentSize());
    // A hook, when set, takes the place of the modal dialog and answers whether it was accepted.
    const bool accepted = OnGotoDialog ? OnGotoDialog(dialog) : dialog.exec() == QDialog::Accepted;
    // An accepted dialog can still hold a negative address; the caret then stays where it is.
    if (accepted && dialog.Address() >= 0) {
        page->GoToAddress(dialog.Address());
        UpdateStatusBar();
    }
}

void TdlgHexEditor::CreateNavigationMenus()
{
    const QString pasteHint = QStringLiteral("Paste, overwriting the bytes from the selection start");
    // Entries go in among the existing ones: each is added, then moved before ABefore.
    auto insert = [this](QMenu* AMenu, QAction* ABefore, const QString& ACommand, const QString& ACaption,
                      const QString& AHint) {
        // AddEntry appends at the end. removeAction does not delete the entry, so it can be put
        // back in place; a null ABefore makes insertAction append.
        QAction* entry = AddEntry(AMenu, ACommand, ACaption, AHint);
        AMenu->removeAction(entry);
        AMenu->insertAction(ABefore, entry);
    };
    if (QMenu* edit = TopMenu(menuBar(), tr("编辑"))) {
        // Behind Undo and Redo, a group of its own.
        QAction* before = edit->actions().value(2);
        // Index 2 is the separator behind Undo and Redo. Each insertion lands directly before it,
        // so the calls read in menu order: Undo, Redo, new separator, Select All, the three
        // pastes, old separator.
        edit->insertSeparator(before);
        insert(edit, before, QStringLiteral("acSelectAll"), tr("全选"), QStringLiteral("Select All"));
        insert(edit, before, QStringLiteral("acPaste"), tr("粘贴 (覆盖)"), pasteHint);
        insert(edit, before, QStringLiteral("acPasteText"), tr("粘贴为文本"), QStringLiteral("Paste as Text"));
        insert(edit, before, QStringLiteral("acPasteHex"), tr("粘贴为十六进制"), QStringLiteral("Paste as Hex"));
    }
    if (QMenu* search = TopMenu(menuBar(), tr("搜索"))) {
        // Behind the three find commands.
        QAction* before = search->actions().value(3);
        insert(search, before, QStringLiteral("acFindPrev"), tr("查找上一个"), QStringLiteral("Find Previous"));
        insert(search, before, QStringLiteral("acFindAll"), tr("查找全部"), QStringLiteral("Find All"));
        insert(search, before, QStringLiteral("acReplace"), tr("替换..."), QStringLiteral("Replace"));
        // This separator sets Go To apart: Find Previous, Find All and Replace come before it,
        // then Go To, then the separator that was at index 3.
        search->insertSeparator(before);
        insert(search, before, QStringLiteral("acGoTo"), tr("转到..."), QStringLiteral("Go To"));
    }
    // The context menu is simply extended at its end, behind the bookmark submenus, so CreateMenus
    // must have built it already.
    FPopupMenu->addSeparator();
    AddEntry(FPopupMenu, QStringLiteral("acPaste"), tr("粘贴 (覆盖)"), pasteHint);
    AddEntry(FPopupMenu, QStringLiteral("acPasteText"), tr("粘贴为文本"), QStringLiteral("Paste as Text"));
    AddEntry(FPopupMenu, QStringLiteral("acPasteHex"), tr("粘贴为十六进制"), QStringLiteral("Paste as Hex"));
    AddEntry(FPopupMenu, QStringLiteral("acSelectAll"), tr("全选"), QStringLiteral("Select All"));
}
