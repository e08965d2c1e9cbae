// The main menu, the context menu of every page's view and the context menu of the tab strip.
// A menu entry may carry a caption of its own; it mirrors its command's enabled and checked state.
#include "app/uMain.h"

#include "app/TCommand.h"
#include "app/TMenuMnemonics.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>

namespace
{

// Keeps a menu entry in step with its command; the entry's own caption, when it has one, stays.
void SyncEntry(QAction* AEntry, TCommand* ACommand, bool AOwnCaption)
{
    // The text is built anew each time, so the mnemonic is read from the entry before setText
    // replaces it. Otherwise a letter given out by AssignMenuMnemonics would vanish at the
    // command's next change.
    QString caption = MenuMnemonics::WithMnemonic(
        AOwnCaption ? AEntry->property("OwnCaption").toString() : ACommand->text(), MenuMnemonics::Of(AEntry));
    // A command with several keys shows the first: acRedo holds Ctrl+Shift+Z and Ctrl+Y, and its
    // entry shows Ctrl+Shift+Z. The key is only text behind a tab, which Qt menus draw as the
    // shortcut column; set as the entry's own shortcut too, it would be ambiguous to Qt.
    // EnglishName and ShortcutRows cut the caption at that tab.
    QKeySequence key = ACommand->shortcut();
    if (!key.isEmpty())
        caption += QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
    AEntry->setText(caption);
    AEntry->setEnabled(ACommand->isEnabled());
    AEntry->setCheckable(ACommand->isCheckable());
    // setChecked does not emit triggered, so mirroring the mark never runs the command.
    AEntry->setChecked(ACommand->isChecked());
    AEntry->setVisible(ACommand->isVisible());
}

// Entries of one setting: the menu draws radio marks, and clicking the checked entry leaves it
// checked instead of clearing the mark while the setting stays as it is.
QActionGroup* RadioGroup(QMenu* AMenu, const QString& AName)
{
    auto* group = new QActionGroup(AMenu);
    group->setObjectName(AName);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    return group;
}

} // namespace

// Changes flow from the command to the entry, clicks from the entry to the command. The command
// must already be registered, since it is used here without a null check. With an empty ACaption
// the entry shows the command's text and follows it when it changes. The entry is returned so
// callers can put it in a radio group or move it.
QAction* TdlgHexEditor::AddEntry(QMenu* AMenu, const QString& ACommand, const QString& ACaption, const QString& AHint)
{
    TCommand* command = Command(ACommand);
    auto* entry = new QAction(AMenu);
    // A command shown in two menus gives two entries of the same object name, such as acFillEntry,
    // so a search by name has to start from the right menu.
    entry->setObjectName(ACommand + QStringLiteral("Entry"));
    // EnglishName and ShortcutRows find the command of an entry through this name.
    entry->setData(ACommand);
    bool own = !ACaption.isEmpty();
    // The bare caption is kept apart because the visible text also carries the mnemonic and the
    // key.
    entry->setProperty("OwnCaption", ACaption);
    // Hints show as tool tips: a status tip would hide the five status panels while it shows.
    if (!AHint.isEmpty())
        entry->setToolTip(AHint);
    SyncEntry(entry, command, own);
    // The entry is the context object, so the connection ends with it. FillRecentMenu clears and
    // rebuilds its entries, and a later change of acClearRecent must not reach a deleted one.
    connect(command, &QAction::changed, entry, [entry, command, own] { SyncEntry(entry, command, own); });
    connect(entry, &QAction::triggered, command, [command] { command->Execute(); });
    AMenu->addAction(entry);
    return entry;
}

void TdlgHexEditor::AddCopyArrayEntries(QMenu* AMenu)
{
    AddEntry(AMenu, QStringLiteral("acCopyPas"), tr("复制为Pascal数组"), tr("将所选数据复制为Pascal数组"));
    AddEntry(AMenu, QStringLiteral("acCopyCpp"), tr("复制为C++数组"), tr("将所选数据复制为C数组"));
    AddEntry(AMenu, QStringLiteral("acCopyAsm"), tr("复制为汇编操作码"), tr("将所选数据复制为汇编操作码 (DB 0x...)"));
}

// The order matters: commands exist before their entries, and the menus before
// CreateNavigationMenus, which looks them up by caption and counts positions in them.
void TdlgHexEditor::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu* file = bar->addMenu(tr("文件"));
    AddEntry(file, QStringLiteral("acOpen"), tr("打开..."));
    AddEntry(file, QStringLiteral("acSave"), tr("保存"));
    AddEntry(file, QStringLiteral("acSaveAs"), tr("另存为..."));
    AddEntry(file, QStringLiteral("acSaveAll"), tr("保存所有"));
    file->addSeparator();
    AddEntry(file, QStringLiteral("acReadOnly"), tr("只读"), QStringLiteral("Read only"));
    AddEntry(file, QStringLiteral("acAllowWriting"), tr("允许写入"), QStringLiteral("Allow writing"));
    file->addSeparator();
    AddEntry(file, QStringLiteral("acClose"), tr("关闭"));
    AddEntry(file, QStringLiteral("acCloseAll"), tr("关闭所有"));
    file->addSeparator();
    CreateRecentMenu(file);
    file->addSeparator();
    AddEntry(file, QStringLiteral("acExit"), tr("退出"));

    QMenu* edit = bar->addMenu(tr("编辑"));
    AddEntry(edit, QStringLiteral("acUndo"), tr("撤销"));
    AddEntry(edit, QStringLiteral("acRedo"), tr("重做"));
    edit->addSeparator();
    AddEntry(edit, QStringLiteral("acCopyBytes"), tr("字节复制"));
    AddEntry(edit, QStringLiteral("acCopyText"), tr("文本复制"));
    AddEntry(edit, QStringLiteral("acCopyAddr"), tr("地址复制"));
    AddCopyArrayEntries(edit->addMenu(tr("数组复制")));
    edit->addSeparator();
    AddEntry(edit, QStringLiteral("acFillZeros"), tr("用0填充"));
    AddEntry(edit, QStringLiteral("acFill"), tr("填充…"), QStringLiteral("Fill…"));
    edit->addSeparator();
    AddEntry(edit, QStringLiteral("acChecksums"), tr("校验和..."), QStringLiteral("Checksums"));

    QMenu* search = bar->addMenu(tr("搜索"));
    AddEntry(search, QStringLiteral("acFind"), tr("查找..."));
    AddEntry(search, QStringLiteral("acFindNext"), tr("查找下一个"));
    AddEntry(search, QStringLiteral("acFindNextSelect"), tr("选择并查找下一个"));
    search->addSeparator();
    // A plain action without a command: it carries no command name, so ShortcutRows passes over
    // it, and a click does nothing while OnShowSelections is unset.
    QAction* showSelected = search->addAction(tr("显示选择的..."));
    showSelected->setObjectName(QStringLiteral("ShowSelected1"));
    connect(showSelected, &QAction::triggered, this, [this] {
        if (OnShowSelections)
            OnShowSelections();
    });

    QMenu* view = bar->addMenu(tr("查看"));
    QMenu* display = view->addMenu(tr("地址显示模式"));
    QActionGroup* displayGroup = RadioGroup(display, QStringLiteral("AddressViewGroup"));
    displayGroup->addAction(AddEntry(display, QStringLiteral("acViewDisplayHex"), tr("16进制")));
    displayGroup->addAction(AddEntry(display, QStringLiteral("acViewDisplayInt"), tr("数值")));
    display->addSeparator();
    // Left out of the group, so it takes no part in the radio choice between the two entries
    // above.
    AddEntry(display, QStringLiteral("acViewDisplayOffset"), tr("从光标处偏移"));
    QMenu* widths = view->addMenu(tr("地址查看模式"));
    QActionGroup* widthGroup = RadioGroup(widths, QStringLiteral("AddressModeGroup"));
    for (const char* name : { "acViewMode8", "acViewMode16", "acViewMode32", "acViewMode64" })
        widthGroup->addAction(AddEntry(widths, name));
    view->addSeparator();
    QMenu* encodings = view->addMenu(tr("代码页设置"));
    QActionGroup* encodingGroup = RadioGroup(encodings, QStringLiteral("EncodingGroup"));
    for (const char* name : { "acEncAnsi", "acEncAscii", "acEncUnicode", "acEncUnicodeBE", "acEncUtf7", "acEncUtf8" })
        encodingGroup->addAction(AddEntry(encodings, name));
    encodings->addSeparator();
    // One entry per slot is made up front, named from acEncRecent1. They have no captions, so text
    // and visibility come from the commands and the menu need not be rebuilt when the list
    // changes. Sharing the group with the fixed encodings keeps a single mark across both.
    for (size_t i = 1; i <= TRecentCodePages::MaxCount; ++i)
        encodingGroup->addAction(AddEntry(encodings, QStringLiteral("acEncRecent%1").arg(i)));
    encodings->addSeparator();
    AddEntry(encodings, QStringLiteral("acEncOtherCodePage"), tr("其他代码页…"), QStringLiteral("Other code page…"));
    QMenu* modes = view->addMenu(tr("显示模式"));
    QActionGroup* modeGroup = RadioGroup(modes, QStringLiteral("ByteViewModeGroup"));
    // One row per block of the menu; nullptr pads the rows with fewer than four names and is
    // skipped below.
    const char* const modeGroups[5][4] = {
        { "acBvmHex8", "acBvmHex16", "acBvmHex32", "acBvmHex64" },
        { "acBvmInt8", "acBvmInt16", "acBvmInt32", "acBvmInt64" },
        { "acBvmUInt8", "acBvmUInt16", "acBvmUInt32", "acBvmUInt64" },
        { "acBvmFloat32", "acBvmFloat64", "acBvmFloat80", nullptr },
        { "acBvmText", nullptr, nullptr, nullptr },
    };
    for (const auto& group : modeGroups) {
        // The first row is told by its address, which works because the loop takes rows by
        // reference. Five rows thus get four separators, none at the top.
        if (&group != &modeGroups[0])
            modes->addSeparator();
        for (const char* name : group)
            if (name)
                modeGroup->addAction(AddEntry(modes, name));
    }
    view->addSeparator();
    QAction* fit = view->addAction(tr("自动调整列"));
    fit->setObjectName(QStringLiteral("FitColumnstoBestSize1"));
    // No command greys this entry out, so the page is checked when it is clicked.
    connect(fit, &QAction::triggered, this, [this] {
        if (IHexEditorPage* page = ActiveFrame())
            page->FitColumnsToBestSize();
    });
    view->addSeparator();
    AddEntry(view, QStringLiteral("acDataInspector"), tr("数据检查器"), QStringLiteral("Data inspector"));
    view->addSeparator();
    AddEntry(view, QStringLiteral("acZoomIn"), tr("放大"), QStringLiteral("Zoom In"));
    AddEntry(view, QStringLiteral("acZoomOut"), tr("缩小"), QStringLiteral("Zoom Out"));
    AddEntry(view, QStringLiteral("acZoomReset"), tr("重置缩放"), QStringLiteral("Reset Zoom"));

    QMenu* help = bar->addMenu(tr("帮助"));
    AddEntry(help, QStringLiteral("acKeyboardShortcuts"), tr("键盘快捷键"), QStringLiteral("Keyboard Shortcuts"));

    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    AddEntry(FPopupMenu, QStringLiteral("acCopyBytes"), tr("复制字节"), tr("将所选数据复制为字节"));
    AddEntry(FPopupMenu, QStringLiteral("acCopyText"), tr("复制文本"), tr("将所选数据复制为文本"));
    AddEntry(FPopupMenu, QStringLiteral("acCopyAddr"), tr("复制地址"), tr("复制地址"));
    AddCopyArrayEntries(FPopupMenu->addMenu(tr("复制数组")));
    FPopupMenu->addSeparator();
    AddEntry(FPopupMenu, QStringLiteral("acViewDisplayOffset"), tr("从光标处偏移"));
    FPopupMenu->addSeparator();
    AddEntry(FPopupMenu, QStringLiteral("acFillZeros"), tr("用0填充"));
    AddEntry(FPopupMenu, QStringLiteral("acFill"), tr("填充…"), QStringLiteral("Fill…"));
    FPopupMenu->addSeparator();
    QMenu* setBookmark = FPopupMenu->addMenu(tr("设置书签"));
    QMenu* gotoBookmark = FPopupMenu->addMenu(tr("转到书签"));
    for (int n = 1; n <= 9; ++n) {
        AddEntry(setBookmark, QStringLiteral("acToggleBookmark%1").arg(n), tr("书签 %1").arg(n));
        AddEntry(gotoBookmark, QStringLiteral("acGotoBookmark%1").arg(n), tr("书签 %1").arg(n));
    }

    FTabPopupMenu = new QMenu(this);
    FTabPopupMenu->setObjectName(QStringLiteral("TabPopupMenu"));
    AddEntry(FTabPopupMenu, QStringLiteral("acClose"), tr("关闭"));
    AddEntry(FTabPopupMenu, QStringLiteral("acCloseAll"), tr("关闭所有"));
    AddEntry(FTabPopupMenu, QStringLiteral("acCloseRight"), tr("向右关闭所有"));

    // This must come before the mnemonics: TopMenu compares whole captions, and a title that
    // already holds a mnemonic would no longer match. Assigning last also lets the letters cover
    // the entries inserted here.
    CreateNavigationMenus();
    AssignMenuMnemonics();

    // A menu about to open shows the states of this moment, not those of the last idle time.
    for (QMenu* menu : findChildren<QMenu*>()) {
        // Qt menus hide tool tips by default, so without this the hints given to AddEntry would
        // not show.
        menu->setToolTipsVisible(true);
        // For the recent files submenu this slot runs after FillRecentMenu, which was connected
        // earlier, so the newly made entry for clearing the list is brought up to date as well.
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
    }
}

void TdlgHexEditor::ShowTabPopupMenu(const QPoint& APos)
{
    // The menu's commands act on the active tab, so the tab right-clicked becomes the active one
    // first: closing must never hit a tab other than the one the menu was opened on.
    QTabBar* bar = FPageControl->tabBar();
    // APos is in the tab bar's coordinates. tabAt gives -1 beside the tabs, and then no menu
    // opens.
    const int index = bar->tabAt(APos);
    if (index < 0)
        return;
    FPageControl->setCurrentIndex(index);
    // popup returns at once and the chosen command runs later, on whichever tab is current by
    // then.
    FTabPopupMenu->popup(bar->mapToGlobal(APos));
}
