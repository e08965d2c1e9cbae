// Jumps of the hex view: the shortcuts, the jump history and its replay, the extra mouse
// buttons and the owner's chance to take each step over.
#include "tests/view/HexViewInputFixture.h"

#include <vector>

namespace
{

using Pair = std::pair<int64_t, int64_t>;

// Checks jumping at three levels: the view's jump calls and keys, the bare jump stack, and the
// shortcut objects that match the keys. For the view, a handler records each reported step as an
// address and a state in Events, and can claim one chosen state through HandleState. Tests then
// compare the recorded sequence, the selection and the stack position. The order of calls matters,
// since history builds up within a test and an undo or redo acts on the position left by the steps
// before it.
struct JumpEvent {
    int64_t Addr;
    TJmpState State;
    friend bool operator==(const JumpEvent&, const JumpEvent&) = default;
};

// Lets a failed comparison of event lists print readable values; the state is shown as its number.
std::ostream& operator<<(std::ostream& AOut, const JumpEvent& AEvent)
{
    return AOut << "{" << AEvent.Addr << ", " << int(AEvent.State) << "}";
}

class THexViewJumpTest : public HexViewInputFixture
{
protected:
    void SetUp() override
    {
        // The base binds 160 bytes, which the second Bind replaces with 1000 rows. In a window 200
        // pixels high, a jump to address 8000 (row 500) therefore has to scroll.
        HexViewInputFixture::SetUp();
        Host.ResizeClient(640, 200);
        Bind(16 * 1000);
        // AHandled is written for the chosen state alone; for other states the value passed in by
        // the view stands.
        View.SetOnJmpTo([this](TObject*, int64_t AAddr, TJmpState AState, bool& AHandled) {
            Events.push_back({ AAddr, AState });
            if (AState == HandleState)
                AHandled = true;
        });
    }

    std::vector<JumpEvent> Events;
    // Stands for no step to claim, so the handler just records until a test picks a state.
    TJmpState HandleState = TJmpState(255);
};

TEST_F(THexViewJumpTest, EnterAsksTheOwnerToJumpToTheLowerSelectionAddress)
{
    // Nothing is selected yet, so this first query reports address -1.
    Key(VK_RETURN);
    View.SelectAddressRange(40, 20);
    Key(VK_RETURN);
    Key(VK_RETURN, ssCtrl); // not the shortcut
    EXPECT_EQ(Events, (std::vector<JumpEvent> { { -1, TJmpState::jsQueryJump }, { 20, TJmpState::jsQueryJump } }));
    EXPECT_EQ(Sel(), Pair(40, 20)) << "the query changes nothing by itself";
}

TEST_F(THexViewJumpTest, ASecondaryShortCutAlsoAsks)
{
    View.ShortCuts().JmpTo().SecondaryShortCuts().push_back(ShortCut('J', ssCtrl));
    View.SelectAddressRange(7, 9);
    Key('J', ssCtrl);
    Key(VK_RETURN);
    Key('J');
    EXPECT_EQ(Events, (std::vector<JumpEvent> { { 7, TJmpState::jsQueryJump }, { 7, TJmpState::jsQueryJump } }));
}

TEST_F(THexViewJumpTest, BackspaceOnAnEmptyHistoryOnlyReports)
{
    View.SelectAddressRange(5, 6);
    const TCaretPosData caret = View.CaretPosData();
    // With no item to undo, the step is still reported, with address 0, but no completion follows.
    Key(VK_BACK);
    EXPECT_EQ(Events, (std::vector<JumpEvent> { { 0, TJmpState::jsJmpUndo } }));
    EXPECT_EQ(Sel(), Pair(5, 6));
    EXPECT_EQ(View.CaretPosData(), caret);
    EXPECT_FALSE(View.JumpRedo());
}

TEST_F(THexViewJumpTest, AJumpIsRecordedAndReplayedBackAndForward)
{
    // The selection before the jump is what the last undo must bring back, including its end at
    // 35.
    View.SelectAddressRange(32, 35);
    ASSERT_TRUE(View.JumpToAddress(8000, 4));
    EXPECT_EQ(Sel(), Pair(8000, 8003));
    EXPECT_TRUE(View.IsRowVisible(500));
    ASSERT_TRUE(View.JumpToAddress(12000));
    EXPECT_EQ(Sel(), Pair(12000, 12003)) << "without a length the pointer-sized value is selected";
    EXPECT_EQ(View.JumpStack().UndoIndex(), 2);
    // Drops the reports of the two jumps, so that the list below starts with the first undo.
    Events.clear();

    EXPECT_TRUE(View.JumpUndo());
    EXPECT_EQ(Sel(), Pair(8000, 8003)) << "back where the second jump left";
    EXPECT_EQ(View.JumpStack().UndoIndex(), 1);
    EXPECT_TRUE(View.JumpStack().CanUndo());
    EXPECT_TRUE(View.JumpStack().CanRedo());
    Key(VK_BACK);
    EXPECT_EQ(Sel(), Pair(32, 35));
    EXPECT_TRUE(View.IsRowVisible(2));
    EXPECT_FALSE(View.JumpUndo());

    EXPECT_TRUE(View.JumpRedo());
    EXPECT_EQ(Sel(), Pair(8000, 8003));
    View.ExtraMouseButton(TExtraMouseButton::xbForward);
    EXPECT_EQ(Sel(), Pair(12000, 12003));
    EXPECT_FALSE(View.JumpStack().CanRedo());
    View.ExtraMouseButton(TExtraMouseButton::xbBack);
    EXPECT_EQ(Sel(), Pair(8000, 8003));

    // An undo reports the address it returns to and completes with -1, while a redo reports its
    // target both times. The fifth entry comes from the JumpUndo that returned false: the position
    // is already at the start, so the first item's origin 32 is reported again without a
    // completion.
    const std::vector<JumpEvent> expected { { 8000, TJmpState::jsJmpUndo }, { -1, TJmpState::jsJmpDone },
        { 32, TJmpState::jsJmpUndo }, { -1, TJmpState::jsJmpDone }, { 32, TJmpState::jsJmpUndo },
        { 8000, TJmpState::jsJmpRedo }, { 8000, TJmpState::jsJmpDone }, { 12000, TJmpState::jsJmpRedo },
        { 12000, TJmpState::jsJmpDone }, { 8000, TJmpState::jsJmpUndo }, { -1, TJmpState::jsJmpDone } };
    EXPECT_EQ(Events, expected);
}

TEST_F(THexViewJumpTest, ANewJumpDropsTheForwardHistory)
{
    View.JumpToAddress(100);
    View.JumpToAddress(200);
    // Returns to 100, which is why the next jump records 100 as its origin and replaces the item
    // for 200.
    View.JumpUndo();
    View.JumpToAddress(300);
    EXPECT_EQ(View.JumpStack().Count(), 2);
    EXPECT_FALSE(View.JumpStack().CanRedo());
    EXPECT_EQ(View.JumpStack().Item(1).JmpAddr, 300);
    EXPECT_EQ(View.JumpStack().Item(1).JmpFrom, 100);
}

TEST_F(THexViewJumpTest, JumpsOutsideTheDataAndToBookmarksAndClearing)
{
    // The data ends at address 15999, so 16000 is the first one refused. A refused jump must leave
    // no history item.
    EXPECT_FALSE(View.JumpToAddress(16 * 1000));
    EXPECT_FALSE(View.JumpToAddress(-5));
    EXPECT_EQ(View.JumpStack().Count(), 0);
    View.SetBookMark(3, 4096);
    EXPECT_TRUE(View.JumpToBookmark(3));
    EXPECT_EQ(View.SelStart(), 4096);
    View.JumpClear();
    EXPECT_FALSE(View.JumpStack().CanUndo());
}

TEST_F(THexViewJumpTest, AnOwnerThatHandlesAStepKeepsTheViewStill)
{
    View.JumpToAddress(8000);
    View.SelectAddressRange(8001, 8001);
    HandleState = TJmpState::jsJmpUndo;
    // A claimed step counts as done, so the call returns true although the selection stays at
    // 8001.
    EXPECT_TRUE(View.JumpUndo());
    EXPECT_EQ(Sel(), Pair(8001, 8001));
    HandleState = TJmpState::jsJmpPushToStack;
    EXPECT_TRUE(View.JumpToAddress(100));
    EXPECT_EQ(View.JumpStack().Count(), 1) << "a handled jump is the owner's, not recorded";
    EXPECT_EQ(Sel(), Pair(8001, 8001));
}

TEST_F(THexViewJumpTest, TheCompletionHandlerDecidesWhatRedoReturns)
{
    View.JumpToAddress(800);
    View.JumpUndo();
    // Replaces the recording handler of SetUp. The value left in AHandled at the completion step
    // becomes the result of JumpRedo, but by then the selection has already moved.
    View.SetOnJmpTo([](TObject*, int64_t, TJmpState AState, bool& AHandled) {
        if (AState == TJmpState::jsJmpDone)
            AHandled = false;
    });
    EXPECT_FALSE(View.JumpRedo());
    EXPECT_EQ(View.SelStart(), 800) << "the jump itself was made";
}

TEST(TJumpStackTest, UndoAndRedoStepAroundThePosition)
{
    TJumpStack stack;
    EXPECT_FALSE(stack.Undo());
    EXPECT_FALSE(stack.Redo());
    // An empty stack still hands out an item, with address 0.
    EXPECT_EQ(stack.Current().JmpAddr, 0);
    TJmpItem first;
    first.JmpAddr = 10;
    TJmpItem second;
    second.JmpAddr = 20;
    stack.Add(first);
    stack.Add(second);
    ASSERT_EQ(stack.UndoIndex(), 2);
    EXPECT_TRUE(stack.Undo());
    EXPECT_EQ(stack.UndoIndex(), 1);
    EXPECT_TRUE(stack.CanUndo());
    EXPECT_TRUE(stack.CanRedo());
    // Current is the item last stepped over, in either direction: undoing from position 2 to 1
    // gives the second item, and redoing it gives the same one. A refused step leaves it alone.
    EXPECT_EQ(stack.Current().JmpAddr, 20);
    EXPECT_TRUE(stack.Redo());
    EXPECT_EQ(stack.Current().JmpAddr, 20);
    EXPECT_EQ(stack.UndoIndex(), 2);
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_FALSE(stack.Redo());
    EXPECT_EQ(stack.Current().JmpAddr, 20);
}

TEST(TViewShortCutTest, MatchesMainAndSecondaryKeysWithTheirModifiers)
{
    TViewShortCuts shortCuts;
    EXPECT_TRUE(shortCuts.JmpTo().IsShortCut(VK_RETURN, 0));
    EXPECT_TRUE(shortCuts.JmpTo().IsShortCut(VK_RETURN, ssLeft)) << "mouse buttons are no modifiers";
    EXPECT_FALSE(shortCuts.JmpTo().IsShortCut(VK_RETURN, ssShift));
    EXPECT_TRUE(shortCuts.JmpBack().IsShortCut(VK_BACK, 0));
    EXPECT_FALSE(shortCuts.IsStored());
    // The key code 0x4A sits in the low byte and the three modifiers add 0x2000, 0x4000 and
    // 0x8000, 0xE04A in total.
    EXPECT_EQ(ShortCut('J', ssCtrl | ssShift | ssAlt), 0x204A + 0x4000 + 0x8000);
}

TEST(TViewShortCutTest, AssignCopiesKeysButNotTheDefault)
{
    TViewShortCut source(0x0D);
    source.SetShortCut(0x70);
    source.SecondaryShortCuts().push_back(0x71);
    TViewShortCut target(0x08);
    target.Assign(source);
    EXPECT_EQ(target.GetShortCut(), 0x70);
    EXPECT_EQ(target.SecondaryShortCuts(), TShortCutList { 0x71 });
    // The default belongs to the target. IsStored measures the key against it, so 0x70 against
    // 0x08 counts as changed.
    EXPECT_EQ(target.Default(), 0x08);
    EXPECT_TRUE(target.IsStored());

    // No key was set here, so the source's own default 0x0D is what gets copied as the key.
    TViewShortCut plain(0x0D);
    target.Assign(plain);
    EXPECT_TRUE(target.SecondaryShortCuts().empty()) << "a source without a list empties ours";
    EXPECT_EQ(target.GetShortCut(), 0x0D);
    EXPECT_TRUE(target.IsStored()) << "Enter differs from this shortcut's Backspace default";

    TViewShortCuts a;
    TViewShortCuts b;
    a.JmpTo().SetShortCut(0x72);
    b.Assign(a);
    EXPECT_EQ(b.JmpTo().GetShortCut(), 0x72);
    EXPECT_TRUE(b.IsStored());
}

} // namespace
