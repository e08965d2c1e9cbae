// Going to an offset, Select All, overwriting paste, Find All and replacing on a real document
// page, and the shortcuts of their commands in the main window.
#include "app/TGotoDialog.h"
#include "app/TPageFrameAdapter.h"
#include "app/TPageSearch.h"
#include "app/uDataFrame.h"
#include "app/uMain.h"
#include "app/uReplaceData.h"
#include "app/uSelections.h"
#include "app/TCommand.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"
#include "view/TKvHexView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{

using Bytes = std::vector<uint8_t>;
// 64 GiB is 0x1000000000 bytes, so the last valid address is 0xFFFFFFFFF, well beyond 32 bits. The
// cast comes before the shift because 64 << 30 does not fit in an int.
constexpr int64_t Size64GiB = int64_t(64) << 30;

Bytes ToBytes(const std::string& AText)
{
    return Bytes(AText.begin(), AText.end());
}

// Runs a real TPageFrame on real files in a scratch folder, with its status texts and search
// messages collected in lists. Tests open content, call a page command, then compare the shown
// bytes, the caret or the selection.
class PageEditCommandsTest : public ::testing::Test
{
protected:
    PageEditCommandsTest()
    {
        // The page is given a size and shown because the tests on visible rows need a view that
        // has been laid out.
        Page.resize(900, 600);
        Page.show();
        Page.OnStatusMessage = [this](const QString& AText) { Statuses << AText; };
        Page.PageSearch().OnMessage = [this](const QString& AText) { Messages << AText; };
    }

    // Writes the content to a file first, so that the page reads and saves through the file
    // system. A second call with the same name writes to the same path.
    void Open(const Bytes& AContent, const std::string& AName = "doc.bin")
    {
        Page.OpenFile(QString::fromStdString(Dir.Write(AName, AContent)));
    }
    void OpenSparse(int64_t ASize)
    {
        const std::string path = Dir.File("sparse.bin");
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Extending with ftruncate writes no data, so the huge file takes next to no disk space
        // where sparse files are supported. A failed assertion leaves this helper before the page
        // opens anything.
        ASSERT_EQ(ftruncate(fd, ASize), 0);
        ::close(fd);
        Page.OpenFile(QString::fromStdString(path));
    }
    // The shown bytes, edits included.
    Bytes Shown(int64_t AAddress, int32_t ACount) { return ReadBytesAt(*Page.Document().Buffer(), AAddress, ACount); }
    TKvHexView& View() { return *Page.HexView(); }
    int64_t CaretAddress() { return View().CaretPosToAddress(View().CaretPosData()); }

    // Declared before the page, so it is destroyed after it, and the page is gone before its files
    // are.
    ScratchDir Dir;
    TPageFrame Page;
    QStringList Statuses, Messages;
};

TEST_F(PageEditCommandsTest, SelectAllOnA64GiBSparseFileSelectsEveryByte)
{
    OpenSparse(Size64GiB);
    // Starts from a caret in the middle of the data, so SelectAll has to replace an existing
    // selection.
    View().FocusOnAddress(0x1234, TCaretChangeMode::ccmSetNewSelection);
    Page.SelectAll();
    // The selection may run in either direction, so the ends are sorted before comparing. The end
    // address is included, hence size - 1.
    EXPECT_EQ(std::min(View().SelStart(), View().SelEnd()), 0);
    EXPECT_EQ(std::max(View().SelStart(), View().SelEnd()), Size64GiB - 1);
}

TEST_F(PageEditCommandsTest, GoToMovesCaretAndSelectionThereAndBackspaceComesBack)
{
    OpenSparse(Size64GiB);
    View().FocusOnAddress(0x40, TCaretChangeMode::ccmSetNewSelection);
    // The start of the last 16-byte row: 0x1000000000 - 0x10.
    Page.GoToAddress(0xFFFFFFFF0);
    EXPECT_EQ(CaretAddress(), 0xFFFFFFFF0);
    EXPECT_EQ(View().SelStart(), 0xFFFFFFFF0);
    EXPECT_EQ(View().SelEnd(), 0xFFFFFFFF0);
    ASSERT_TRUE(View().JumpUndo());
    EXPECT_EQ(CaretAddress(), 0x40);
    // A row away from the ends goes to the middle of the view, not to its edge.
    Page.GoToAddress(0x800000000);
    // Compared by row index, with more than two rows left on both sides, so the check does not
    // depend on the exact number of rows that fit.
    const int64_t row = View().AddressToSelectPoint(0x800000000).RowIndex;
    const TVisibleRowDiapason rows = View().VisibleRowDiapason();
    EXPECT_GT(row, rows.StartRow + 2);
    EXPECT_LT(row, rows.EndRow - 2);
}

TEST_F(PageEditCommandsTest, GotoDialogStaysOpenWithTheReasonForABadOffset)
{
    // The second argument is the address that relative input counts from, the third the size of
    // the data.
    TdlgGoto dialog(nullptr, 0x100, Size64GiB);
    dialog.show();
    // Equal to the size and so one past the last byte: the smallest offset that has to be refused.
    dialog.edOffset->setText("0x1000000000");
    dialog.TryAccept();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.lblError->text().startsWith("The offset lies outside the data"))
        << dialog.lblError->text().toStdString();
    // The message wraps onto a second line; the dialog grows so that none of it is cut.
    QApplication::processEvents();
    EXPECT_GE(dialog.lblError->height(), dialog.lblError->heightForWidth(dialog.lblError->width()));
    // A leading minus sign makes the offset relative: 0x100 - 0x40 = 0xC0. The same dialog accepts
    // it after the earlier refusal.
    dialog.edOffset->setText("-0x40");
    dialog.TryAccept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.Address(), 0xC0);
}

TEST_F(PageEditCommandsTest, PasteOverwritesFromTheSelectionStartAsOneUndoStep)
{
    struct Case {
        QString Clipboard;
        int64_t At;
        Bytes Expected; // the 8 bytes at 8 afterwards
        int64_t Written;
        bool Cut;
        TPasteMode Mode;
    };
    // The file holds the values 0 to 15, so untouched bytes show their own address. In the last
    // row five bytes are pasted at 13, where three fit before the end at 16; the other two are
    // dropped and reported. The third row forces text, so its characters are written as they are.
    const Case cases[] = {
        { "DE AD BE EF", 10, { 8, 9, 0xDE, 0xAD, 0xBE, 0xEF, 14, 15 }, 4, false, TPasteMode::pmCaretColumn },
        { "0xDE,0xAD\n", 8, { 0xDE, 0xAD, 10, 11, 12, 13, 14, 15 }, 2, false, TPasteMode::pmCaretColumn },
        { "Hi!", 9, { 8, 'H', 'i', '!', 12, 13, 14, 15 }, 3, false, TPasteMode::pmText },
        { "0102030405", 13, { 8, 9, 10, 11, 12, 1, 2, 3 }, 3, true, TPasteMode::pmHex }, // cut at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Clipboard.toStdString());
        // The paste addresses differ from row to row, so each row gets a file of its own and does
        // not overwrite the one still open in the page.
        Open(PatternBytes(16), "paste" + std::to_string(c.At) + ".bin");
        Statuses.clear();
        // One value selected, as a click leaves it: a place to paste at, not a range to fill.
        View().SelectAddressRange(c.At, c.At);
        // The result counts the bytes written, not those on the clipboard: 3 and not 5 in the cut
        // case.
        EXPECT_EQ(Page.PasteText(c.Clipboard, c.Mode), c.Written);
        EXPECT_EQ(Shown(8, 8), c.Expected);
        EXPECT_EQ(Page.Document().Buffer()->Size(), 16);
        EXPECT_EQ(Statuses.size(), c.Cut ? 1 : 0);
        if (c.Cut) {
            EXPECT_TRUE(Statuses[0].contains("2 of its bytes were left out")) << Statuses[0].toStdString();
        }
        Page.Undo();
        EXPECT_EQ(Shown(0, 16), PatternBytes(16));
        // With nothing left to undo after a single Undo, the whole paste was one step.
        EXPECT_FALSE(Page.UndoPresent());
    }
}

TEST_F(PageEditCommandsTest, ReplaceAllIsOneEditThatOneUndoTakesBack)
{
    const Bytes original = ToBytes("..cat..cat.....cat..");
    Open(original);
    // The pattern goes straight into the search engine, so no dialog is involved. It occurs at 2,
    // 7 and 15.
    Page.PageSearch().Engine().SetSearchBuff(ToBytes("cat"), false);
    EXPECT_EQ(Page.PageSearch().ReplaceAll(ToBytes("dog")), 3);
    EXPECT_EQ(Shown(0, 20), ToBytes("..dog..dog.....dog.."));
    EXPECT_EQ(Statuses, QStringList { "3 matches replaced." });
    Page.Undo();
    EXPECT_EQ(Shown(0, 20), original);
    EXPECT_FALSE(Page.UndoPresent());
    Page.Redo();
    // Saving after the redo and reading the file back shows that the replaced bytes reach the
    // disk, not just the view.
    Page.Save();
    EXPECT_EQ(ScratchDir::ReadAll(Dir.File("doc.bin")), ToBytes("..dog..dog.....dog.."));
}

TEST_F(PageEditCommandsTest, ReplaceDialogRefusesADifferentLengthAndReplacesTheSame)
{
    Open(ToBytes("..cat..cat.....cat.."));
    // The callback takes the user's place: it fills in the fields and triggers the commands on the
    // dialog it is handed.
    Page.OnReplaceDialog = [](TdlgReplaceData& ADialog) {
        ADialog.edFind->setText("cat");
        ADialog.edReplace->setText("mouse");
        ADialog.OnCommand(TdlgReplaceData::TCommand::rcReplaceAll);
        EXPECT_TRUE(ADialog.lblStatus->text().startsWith("The replacement is 5 bytes long"));
        // The input kind matters for the length: read as hex, 41 42 43 is three bytes, ABC, as
        // long as cat. Read as text it would be eight characters and be refused.
        ADialog.cbReplaceKind->setCurrentIndex(int(TdlgReplaceData::TInputKind::ikHex));
        ADialog.edReplace->setText("41 42 43");
        ADialog.OnCommand(TdlgReplaceData::TCommand::rcReplaceAll);
        EXPECT_EQ(ADialog.lblStatus->text(), "3 replaced.");
    };
    Page.ShowReplaceDialog();
    EXPECT_EQ(Shown(0, 20), ToBytes("..ABC..ABC.....ABC.."));
}

TEST_F(PageEditCommandsTest, FindAllKeepsEveryMatchForTheList)
{
    Open(ToBytes("..cat..CAT.....cat.."));
    Page.PageSearch().OnGetSearchBuff = [](Bytes& ABuff) {
        ABuff = ToBytes("cat");
        return true;
    };
    Page.FindAll();
    QList<TSelectionRow> rows;
    Page.LoadSelection(rows);
    // The upper-case CAT at 7 is not a match, which leaves 2 and 15, listed as 16-digit hex
    // addresses.
    EXPECT_EQ(SelectionLines(rows), QStringList({ "0000000000000002", "000000000000000F" }));
    EXPECT_EQ(Statuses, QStringList { "2 matches found." });
}

TEST_F(PageEditCommandsTest, NewShortcutsCollideWithNoOtherCommand)
{
    TdlgHexEditor window([] { return std::make_unique<TPageFrameAdapter>(); });
    const QList<QKeySequence> redo = window.Command("acRedo")->shortcuts();
    EXPECT_TRUE(redo.contains(QKeySequence("Ctrl+Y")));
    EXPECT_TRUE(redo.contains(QKeySequence("Ctrl+Shift+Z")));
    const std::pair<const char*, const char*> expected[] = { { "acSelectAll", "Ctrl+A" }, { "acPaste", "Ctrl+V" },
        { "acGoTo", "Ctrl+G" }, { "acFindPrev", "Shift+F3" }, { "acReplace", "Ctrl+H" } };
    for (const auto& [name, keys] : expected)
        EXPECT_EQ(window.Command(name)->shortcut(), QKeySequence(keys)) << name;
    // Maps a key combination to the first command that has it. When emplace finds the key taken,
    // it keeps the old entry, so the failure text can name both commands.
    std::map<QString, QString> owner;
    for (TCommand* c : window.Commands())
        for (const QKeySequence& k : c->shortcuts()) {
            const auto [it, fresh] = owner.emplace(k.toString(), c->objectName());
            EXPECT_TRUE(fresh) << k.toString().toStdString() << " is on " << it->second.toStdString() << " and "
                               << c->objectName().toStdString();
        }
}

} // namespace
