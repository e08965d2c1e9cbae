// The main window's command table: names, categories, captions, tags and shortcuts, and the
// execute and update rules that act on the active page and its view.
#include "app/uMain.h"

#include "app/TCommand.h"
#include "view/KvHexView.Actions.h"
#include "view/TCharEncoder.h"

#include <QApplication>

namespace
{

// A key with modifiers and a bare key such as Qt::Key_F3 both convert to the parameter, so the
// command table can write every shortcut the same way.
QKeySequence Keys(QKeyCombination ACombination)
{
    return QKeySequence(ACombination);
}

// Short names for the table below. Or-ing one or more of them with a Qt::Key gives the
// QKeyCombination that Keys() takes.
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Alt = Qt::AltModifier;

// The name is the key of a copy command in both FCommands and FCopyActions, so one row ties the
// menu command to the action that does the copying.
struct TCopyCommand {
    const char* Name;
    TCopyStyle Style;
};

const TCopyCommand CopyCommands[] = {
    { "acCopyBytes", TCopyStyle::csBytes },
    { "acCopyText", TCopyStyle::csAsText },
    { "acCopyAddr", TCopyStyle::csAddress },
    { "acCopyPas", TCopyStyle::csPascal },
    { "acCopyCpp", TCopyStyle::csCpp },
    { "acCopyAsm", TCopyStyle::csAsmOpcodes },
};

// A desktop shortcut value (key code with modifier bits) as a Qt key sequence.
QKeySequence ToKeySequence(TShortCut AShortCut)
{
    // No shortcut at all: the empty sequence clears the command's key when it is set.
    if (AShortCut == 0)
        return {};
    // The low byte is the key and the modifier bits lie above it, hence the 0xFF mask at the end.
    // Ctrl with 0x43 becomes Ctrl+C, because 0x43 is also Qt::Key_C.
    Qt::KeyboardModifiers mods;
    if (AShortCut & scCtrl)
        mods |= Qt::ControlModifier;
    if (AShortCut & scShift)
        mods |= Qt::ShiftModifier;
    if (AShortCut & scAlt)
        mods |= Qt::AltModifier;
    // Letters and digits have the same codes in both worlds.
    return QKeySequence(QKeyCombination(mods, Qt::Key(AShortCut & 0xFF)));
}

// Row order matters: CreateCommands gives row i the tag i + 1, and BindCommandRules casts that tag
// to TCharEncoderType, so acEncAnsi carries 1 and acEncUtf8 carries 6. The ANSI caption here is
// only a starting text, replaced once the rules are bound.
const char* const EncodingCommands[6][2] = {
    { "acEncAnsi", "ANSI - Cyrillic (1251)" },
    { "acEncAscii", "US-ASCII (20127)" },
    { "acEncUnicode", "Unicode (1200)" },
    { "acEncUnicodeBE", "Unicode - Big-Endian (1201)" },
    { "acEncUtf7", "UTF-7 (65000)" },
    { "acEncUtf8", "UTF-8 (65001)" },
};

// The row index is the command's tag and is cast straight to TByteViewMode, so acBvmHex8 is 0 and
// acBvmText is 15. A row moved or inserted here without the same change in the enum selects the
// wrong mode.
const char* const ByteViewModeCommands[16][2] = {
    { "acBvmHex8", "Hex Byte (8-bit)" },
    { "acBvmHex16", "Hex Short (16-bit)" },
    { "acBvmHex32", "Hex Long (32-bit)" },
    { "acBvmHex64", "Hex Long Long (64-bit)" },
    { "acBvmInt8", "Signed Byte (8-bit)" },
    { "acBvmInt16", "Signed Short (16-bit)" },
    { "acBvmInt32", "Signed Long (32-bit)" },
    { "acBvmInt64", "Signed Long Long (64-bit)" },
    { "acBvmUInt8", "Unsigned Byte (8-bit)" },
    { "acBvmUInt16", "Unsigned Short (16-bit)" },
    { "acBvmUInt32", "Unsigned Long (32-bit)" },
    { "acBvmUInt64", "Unsigned Long Long (64-bit)" },
    { "acBvmFloat32", "Float (32-bit)" },
    { "acBvmFloat64", "Double (64-bit)" },
    { "acBvmFloat80", "Extended (80-bit)" },
    { "acBvmText", "Text" },
};

// The row index, 0 to 3, is the tag that is cast to TAddressMode, so the rows must keep the order
// of that enum.
const char* const AddressWidthCommands[4][2] = {
    { "acViewMode8", "Byte (0-FF)" },
    { "acViewMode16", "Word (0-FFFF)" },
    { "acViewMode32", "DWord (0-FFFFFFFF)" },
    { "acViewMode64", "QWord (0-FFFFFFFFFFFFFFFF)" },
};

// A view that was never given an encoding shows the system's ANSI code page, as the ANSI
// command does; the user sees that command checked rather than none.
int EffectiveEncodingTag(TCharEncoderType AType)
{
    // Only the check mark is decided here; the page keeps its cetDefault type until a command sets
    // another.
    return AType == TCharEncoderType::cetDefault ? int(TCharEncoderType::cetAnsi) : int(AType);
}

const QString SetBaseOffsetCaption = QStringLiteral("Set Base Offset from Current Row");
const QString RemoveBaseOffsetCaption = QStringLiteral("Remove Base Offset from Current Row");

// The address of the first byte of the caret's row.
int64_t CaretRowAddress(const IHexEditorPage& APage)
{
    // Works on a copy, so the caret itself stays where it is. With the caret on character 5 of a
    // row that starts at 0x20, the index drops to 0 and the result is 0x20.
    TCaretPosData caret = APage.CaretPosData();
    if (caret.CharIndex > 0)
        caret.CharIndex = 0;
    return APage.CaretPosToAddress(caret);
}

} // namespace

// A code page without a description falls back to the plain word: 1252 would then read "ANSI
// (1252)".
QString AnsiCommandCaption(int ACodePage)
{
    const QString description = QString::fromStdU16String(CodePageDescription(ACodePage));
    return QStringLiteral("%1 (%2)").arg(description.isEmpty() ? QStringLiteral("ANSI") : description).arg(ACodePage);
}

TCommand* TdlgHexEditor::AddCommand(
    const QString& AName, const QString& ACategory, const QString& ACaption, int ATag, const QList<QKeySequence>& AKeys)
{
    // The list and the map below keep plain pointers to the command and never delete it.
    auto* command = new TCommand(this, AName, ACategory, ACaption, ATag);
    command->setShortcuts(AKeys);
    // Shortcuts only work for actions that belong to a widget of the window.
    addAction(command);
    // The list keeps the order of creation, in which UpdateCommands runs the rules; the map serves
    // lookup by name. Names must be unique: a second command of the same name would take over the
    // map entry while both stayed in the list.
    FCommandList.append(command);
    FCommands[AName] = command;
    return command;
}

TCommand* TdlgHexEditor::Command(const QString& AName) const
{
    // An unknown name gives null. Callers such as bind use the result unchecked, so a command has
    // to be added before anything looks it up.
    auto it = FCommands.find(AName);
    return it == FCommands.end() ? nullptr : it->second;
}

bool TdlgHexEditor::PageActive() const
{
    // False without any tab as well as for a page that is not active. Update rules test this first
    // and rely on && to stop before they touch a page pointer that may be null.
    IHexEditorPage* page = ActiveFrame();
    return page && page->Active();
}

void TdlgHexEditor::UpdateCommands()
{
    // Updating may touch widgets that post events; never re-enter from a nested idle signal.
    if (FUpdatingCommands || !FPageControl || PageCount() == 0)
        return;
    // Stays set through the caption refresh too, so a nested call from there also returns at once.
    FUpdatingCommands = true;
    for (TCommand* command : FCommandList)
        command->Update();
    // Edits change no command of their own; the unsaved marks of tabs and title follow here.
    RefreshTabCaptions();
    FUpdatingCommands = false;
}

// Fills the command table in a fixed order: commands are added first, then BindCommandRules
// attaches handlers by name. The Create calls after it bring their own handlers, as
// CreateCodePageCommands does; those do not pass through bind, so they must test Busy() themselves
// where it matters.
void TdlgHexEditor::CreateCommands()
{
    const QString edit = QStringLiteral("Edit"), file = QStringLiteral("File");
    // The number after the caption is the tag, the argument of a handler that several commands
    // share. It is 0 where the handler does not read it.
    AddCommand(QStringLiteral("acUndo"), edit, QStringLiteral("Undo"), 0, { Keys(Ctrl | Qt::Key_Z) });
    AddCommand(QStringLiteral("acRedo"), edit, QStringLiteral("Redo"), 0, { Keys(Ctrl | Shift | Qt::Key_Z) });
    AddCommand(QStringLiteral("acOpen"), file, QStringLiteral("Open..."), 0, { Keys(Ctrl | Qt::Key_O) });
    AddCommand(QStringLiteral("acSave"), file, QStringLiteral("Save"), 0, { Keys(Ctrl | Qt::Key_S) });
    AddCommand(QStringLiteral("acSaveAs"), file, QStringLiteral("Save As..."), 0, { Keys(Ctrl | Alt | Qt::Key_S) });
    AddCommand(QStringLiteral("acSaveAll"), file, QStringLiteral("Save All"), 0, { Keys(Ctrl | Shift | Qt::Key_S) });
    AddCommand(QStringLiteral("acClose"), file, QStringLiteral("Close"), 0);
    AddCommand(QStringLiteral("acCloseAll"), file, QStringLiteral("Close All"), 0);
    AddCommand(QStringLiteral("acCloseRight"), file, QStringLiteral("Close All to the Right"), 0);
    AddCommand(QStringLiteral("acExit"), file, QStringLiteral("Exit"), 0, { Keys(Alt | Qt::Key_F4) });
    // Tags start at 1 here, unlike the tables below, because they are TCharEncoderType values.
    for (int i = 0; i < 6; ++i)
        AddCommand(EncodingCommands[i][0], QStringLiteral("Encoding"), EncodingCommands[i][1], i + 1)
            ->setCheckable(true);
    for (int i = 0; i < 16; ++i)
        AddCommand(ByteViewModeCommands[i][0], QStringLiteral("ByteViewMode"), ByteViewModeCommands[i][1], i)
            ->setCheckable(true);
    const QString search = QStringLiteral("Search");
    // The three tags 0, 1 and 2 are passed to the page's Search(), which is how one handler serves
    // all three commands.
    AddCommand(QStringLiteral("acFind"), search, QStringLiteral("Find..."), 0, { Keys(Ctrl | Qt::Key_F) });
    AddCommand(QStringLiteral("acFindNext"), search, QStringLiteral("Find Next"), 1, { Keys(Qt::Key_F3) });
    AddCommand(QStringLiteral("acFindNextSelect"), search, QStringLiteral("Select and Find Next"), 2,
        { Keys(Ctrl | Qt::Key_F3) });
    AddCommand(QStringLiteral("acFillZeros"), edit, QStringLiteral("Fill by Zeros"), 0);
    AddCommand(QStringLiteral("acFill"), edit, QStringLiteral("Fill..."), 0);
    const QString bookmarks = QStringLiteral("Bookmarks");
    for (int n = 1; n <= 9; ++n) {
        // Qt's digit keys have consecutive codes, so n = 3 gives Key_3: Ctrl+Shift+3 toggles
        // bookmark 3 and Ctrl+3 goes to it.
        const auto digit = Qt::Key(Qt::Key_0 + n);
        AddCommand(QStringLiteral("acToggleBookmark%1").arg(n), bookmarks, QStringLiteral("Bookmark %1").arg(n), n,
            { Keys(Ctrl | Shift | digit) });
        AddCommand(QStringLiteral("acGotoBookmark%1").arg(n), bookmarks, QStringLiteral("Bookmark %1").arg(n), n,
            { Keys(Ctrl | digit) });
    }
    const QString view = QStringLiteral("View");
    // Tags 0 and 1 are cast to TAddressView by the shared handler.
    AddCommand(QStringLiteral("acViewDisplayHex"), view, QStringLiteral("Hexadecimal"), 0)->setCheckable(true);
    AddCommand(QStringLiteral("acViewDisplayInt"), view, QStringLiteral("Numerical"), 1)->setCheckable(true);
    AddCommand(QStringLiteral("acViewDisplayOffset"), view, QStringLiteral("Offset from Cursor Pos"), 0);
    for (int i = 0; i < 4; ++i)
        AddCommand(AddressWidthCommands[i][0], view, AddressWidthCommands[i][1], i)->setCheckable(true);
    for (const TCopyCommand& c : CopyCommands) {
        // The copy action class gives each command its caption, hint and shortcut from its style.
        auto action = std::make_unique<THexViewCopyAction>();
        action->SetCopyStyle(c.Style);
        TCommand* command
            = AddCommand(c.Name, QStringLiteral("HexView Actions"), QString::fromStdU16String(action->Caption()), 0);
        // Copies the action's state to the command. The raw pointer stays good after the action
        // moves into FCopyActions, since moving a unique_ptr does not move the object it owns.
        auto mirror = [command, a = action.get()] {
            command->setText(QString::fromStdU16String(a->Caption()));
            command->setToolTip(QString::fromStdU16String(a->Hint()));
            command->setShortcut(ToKeySequence(a->ShortCut()));
            command->setEnabled(a->Enabled());
        };
        // The first call takes over what the action already holds from SetCopyStyle; later changes
        // arrive through OnChange.
        mirror();
        action->OnChange = [mirror](TObject*) { mirror(); };
        FCopyActions[c.Name] = std::move(action);
    }
    // These two add their commands before the rules are bound; the three calls after
    // BindCommandRules come once every name it looks up exists.
    CreateToolCommands();
    CreateDocumentCommands();
    BindCommandRules();
    CreateNavigationCommands();
    CreateDesktopCommands();
    CreateCodePageCommands();
}

void TdlgHexEditor::BindCommandRules()
{
    // Looks up the active page at each call, not once at binding, so the same handlers follow the
    // user from tab to tab.
    auto page = [this] { return ActiveFrame(); };
    auto enableWhenActive = [this](TCommand* C) { C->setEnabled(PageActive()); };
    // Attaches both handlers to a command that must already exist. The update rule is wrapped so
    // that the busy check comes last and can overrule it.
    auto bind = [this](const QString& AName, TCommand::THandler AExecute, TCommand::THandler AUpdate) {
        TCommand* c = Command(AName);
        c->OnExecute = std::move(AExecute);
        // While a long operation runs on the page, nothing may start beside it.
        c->OnUpdate = [this, update = std::move(AUpdate)](TCommand* C) {
            // Each rule has to set the enabled state on every run: a command switched off while
            // the page was busy comes back only because the next update enables it again. Without
            // a rule, as for Open and Exit, it is simply enabled.
            if (update)
                update(C);
            else
                C->setEnabled(true);
            // Applies to every command bound here, Open and Exit included.
            if (PageActive() && ActiveFrame()->Busy())
                C->setEnabled(false);
        };
    };

    bind(
        QStringLiteral("acUndo"),
        [=, this](TCommand*) {
            page()->Undo();
            UpdateStatusBar();
        },
        [=, this](TCommand* C) { C->setEnabled(PageActive() && page()->RecordsEdits() && page()->UndoPresent()); });
    bind(
        QStringLiteral("acRedo"),
        [=, this](TCommand*) {
            page()->Redo();
            UpdateStatusBar();
        },
        [=, this](TCommand* C) { C->setEnabled(PageActive() && page()->RecordsEdits() && page()->RedoPresent()); });

    bind(
        QStringLiteral("acOpen"), [this](TCommand*) { acOpenExecute(); }, nullptr);
    bind(
        QStringLiteral("acSave"), [this](TCommand*) { acSaveExecute(); },
        [=, this](TCommand* C) { C->setEnabled(PageActive() && page()->Modifyed()); });
    bind(
        QStringLiteral("acSaveAs"), [this](TCommand*) { acSaveAsExecute(); }, enableWhenActive);
    bind(
        QStringLiteral("acSaveAll"), [this](TCommand*) { acSaveAllExecute(); },
        [this](TCommand* C) {
            // Looks through all tabs, not just the active one, and stops at the first page with
            // changes.
            bool any = false;
            for (int i = 0; i < PageCount() && !any; ++i)
                any = FrameAt(i)->Modifyed();
            C->setEnabled(any);
        });
    bind(
        QStringLiteral("acClose"), [this](TCommand*) { acCloseExecute(); }, enableWhenActive);
    bind(
        QStringLiteral("acCloseAll"), [this](TCommand*) { acCloseAllExecute(); },
        [this](TCommand* C) { C->setEnabled(PageCount() > 1); });
    // Enabled only with a tab to the right: of four tabs, index 2 passes (2 < 3) and index 3 does
    // not.
    bind(
        QStringLiteral("acCloseRight"), [this](TCommand*) { acCloseRightExecute(); },
        [this](TCommand* C) { C->setEnabled(ActiveIndex() < PageCount() - 1); });
    bind(
        QStringLiteral("acExit"), [this](TCommand*) { acExitExecute(); }, nullptr);

    // The handler only changes the page; the check mark comes from the update rule. A checkable
    // action toggles itself when triggered, so choosing the checked entry again would leave it
    // unchecked until that rule next runs.
    for (const auto& enc : EncodingCommands)
        bind(
            enc[0],
            [=, this](TCommand* C) {
                page()->SetEncodeType(TCharEncoderType(C->Tag()));
                UpdateStatusBar();
            },
            [=, this](TCommand* C) {
                C->setEnabled(PageActive());
                C->setChecked(PageActive() && EffectiveEncodingTag(page()->EncodeType()) == C->Tag());
            });
    // The ANSI entry names the code page the locale put in effect.
    Command(QStringLiteral("acEncAnsi"))->setText(AnsiCommandCaption(SystemAnsiCodePage()));
    for (const auto& bvm : ByteViewModeCommands)
        bind(
            bvm[0],
            [=, this](TCommand* C) {
                // The mode must be set first, because UpdateRowLayout reads it back from the page
                // to choose row length and columns.
                page()->SetByteViewMode(TByteViewMode(C->Tag()));
                UpdateRowLayout();
                UpdateStatusBar();
            },
            [=, this](TCommand* C) {
                C->setEnabled(PageActive());
                C->setChecked(PageActive() && int(page()->ByteViewMode()) == C->Tag());
            });

    for (const char* name : { "acFind", "acFindNext", "acFindNextSelect" })
        bind(
            name,
            [=, this](TCommand* C) {
                page()->Search(C->Tag());
                RefreshSelections();
            },
            enableWhenActive);

    // Equal selection ends mean there is nothing to fill. Both fill commands share this rule, each
    // holding its own copy.
    const auto fillable = [=, this](TCommand* C) {
        C->setEnabled(PageActive() && page()->RecordsEdits() && page()->SelStart() != page()->SelEnd());
    };
    bind(
        QStringLiteral("acFillZeros"), [=, this](TCommand*) { page()->FillZeros(); }, fillable);
    bind(
        QStringLiteral("acFill"), [=, this](TCommand*) { page()->ShowFillDialog(); }, fillable);

    // The number travels in the tag, so the handlers need not capture n. Going to a bookmark also
    // requires that this very number is set on the page.
    for (int n = 1; n <= 9; ++n) {
        bind(
            QStringLiteral("acToggleBookmark%1").arg(n), [=, this](TCommand* C) { page()->ToggleBookmark(C->Tag()); },
            [=, this](TCommand* C) { C->setEnabled(PageActive() && page()->CanToggleBookmark()); });
        bind(
            QStringLiteral("acGotoBookmark%1").arg(n), [=, this](TCommand* C) { page()->GotoBookmark(C->Tag()); },
            [=, this](TCommand* C) { C->setEnabled(PageActive() && page()->BookmarkPresent(C->Tag())); });
    }

    for (const char* name : { "acViewDisplayHex", "acViewDisplayInt" })
        bind(
            name,
            [=, this](TCommand* C) {
                page()->SetAddressView(TAddressView(C->Tag()));
                UpdateStatusBar();
            },
            [=, this](TCommand* C) {
                C->setEnabled(PageActive());
                C->setChecked(PageActive() && int(page()->AddressView()) == C->Tag());
            });
    for (const auto& width : AddressWidthCommands)
        bind(
            width[0], [=, this](TCommand* C) { page()->SetAddressMode(TAddressMode(C->Tag())); },
            [=, this](TCommand* C) {
                C->setEnabled(PageActive());
                C->setChecked(PageActive() && int(page()->AddressMode()) == C->Tag());
            });

    bind(
        QStringLiteral("acViewDisplayOffset"),
        [=, this](TCommand*) {
            IHexEditorPage* p = page();
            int64_t rowAddress = CaretRowAddress(*p);
            // Works as a switch, with -1 for no base. On the row at 0x40 the first run sets the
            // base to 0x40 and the second removes it; run on the row at 0x80 instead, it moves the
            // base there.
            p->SetAddressViewOffsetBase(p->AddressViewOffsetBase() == rowAddress ? -1 : rowAddress);
        },
        [=, this](TCommand* C) {
            C->setEnabled(PageActive());
            // Without an active page there may be no page at all, so the lines below must not run;
            // the caption stays as it was.
            if (!PageActive())
                return;
            int64_t base = page()->AddressViewOffsetBase();
            // The test for base >= 0 keeps the "no base" value -1 from ever counting as a match.
            bool onRow = base >= 0 && base == CaretRowAddress(*page());
            C->setText(onRow ? RemoveBaseOffsetCaption : SetBaseOffsetCaption);
        });

    for (const TCopyCommand& c : CopyCommands) {
        // FCopyActions owns the action and must already be filled by CreateCommands: operator[] on
        // a missing name would insert an empty entry and yield null.
        THexViewCopyAction* action = FCopyActions[c.Name].get();
        bind(
            c.Name,
            [this, action](TCommand*) {
                // The target is found anew on execution, since the focus may have moved after the
                // last update.
                TObject* target = CopyTarget();
                if (target && action->HandlesTarget(target))
                    action->ExecuteTarget(target);
            },
            [this, action](TCommand* C) {
                // UpdateTarget sets the state on the action, not on the command, so the result is
                // carried over at the end. The busy check in bind runs after that and can still
                // switch the command off.
                TObject* target = CopyTarget();
                if (target && action->HandlesTarget(target))
                    action->UpdateTarget(target);
                else
                    action->SetEnabled(false); // no view to copy from
                C->setEnabled(action->Enabled());
            });
    }
}

TObject* TdlgHexEditor::CopyTarget() const
{
    // The focused view first; failing that, the view of the active tab, which is the one showing.
    QWidget* focus = QApplication::focusWidget();
    // Matches the page's widget itself or anything inside it. With no focus, or focus outside the
    // pages, the loop finds nothing and the active tab decides; without tabs the result is null.
    for (int i = 0; focus && i < PageCount(); ++i) {
        QWidget* widget = FrameAt(i)->Widget();
        if (widget == focus || widget->isAncestorOf(focus))
            return FrameAt(i)->CommandTarget();
    }
    IHexEditorPage* page = ActiveFrame();
    return page ? page->CommandTarget() : nullptr;
}

// Rebuilds the row layout for the page's current byte view mode, so call it after the mode has
// changed. Any row length and header columns set before are replaced.
void TdlgHexEditor::UpdateRowLayout()
{
    IHexEditorPage* page = ActiveFrame();
    if (!page)
        return;
    using enum TByteViewMode;
    using enum TColumnType;
    page->SetBytesInRow(DefaultBytesInRow(page->ByteViewMode()));
    if (page->ByteViewMode() == bvmText) {
        page->SetHeaderColumns({ ctWorkSpace, ctAddress, ctOpcode });
        page->SetSeparateGroupByColor(false);
    } else {
        page->SetSeparateGroupByColor(true);
        page->SetHeaderColumns({ ctWorkSpace, ctAddress, ctOpcode, ctDescription });
    }
    // Comes last because the best widths depend on the row length and the columns chosen above.
    page->FitColumnsToBestSize();
}
