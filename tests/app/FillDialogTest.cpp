// Fill…: the dialog's inputs (a byte, a hexadecimal pattern, text in the page's code page) and
// its refusals, the pattern it remembers, and the command over real pages: one undoable record,
// saved exactly, shown disabled and refused where the page records no edits.
#include "MainWindowFixture.h"
#include "app/TCommandLine.h"
#include "app/TFillDialog.h"
#include "app/TPageFrameAdapter.h"
#include "app/uDataFrame.h"
#include "view/TKvHexView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace
{

using TBytes = std::vector<uint8_t>;
using TKind = TdlgFill::TInputKind;

// A code page of one byte per character below 0x80, and nothing else.
std::vector<uint8_t> AsciiOnly(char16_t AChar)
{
    return AChar < 0x80 ? std::vector<uint8_t> { uint8_t(AChar) } : std::vector<uint8_t> {};
}

// Answers the dialog with AKind and AText; true when it closed accepted.
bool Answer(TdlgFill& ADialog, TKind AKind, const QString& AText)
{
    ADialog.cbKind->setCurrentIndex(int(AKind));
    ADialog.edValue->setText(AText);
    ADialog.TryAccept();
    return ADialog.result() == QDialog::Accepted;
}

} // namespace

TEST(FillDialogTest, InputsGiveTheirPatternOrSayWhyNot)
{
    struct Case {
        TKind Kind;
        const char* Text;
        TBytes Pattern; // empty: refused
        const char* ErrorStart;
    };
    const Case cases[] = {
        { TKind::ikByte, "65", { 65 }, "" },
        { TKind::ikByte, " 0x41 ", { 0x41 }, "" },
        { TKind::ikByte, "fFh", { 0xFF }, "" },
        { TKind::ikByte, "256", {}, "\"256\" is not a byte value" },
        { TKind::ikByte, "-1", {}, "\"-1\" is not a byte value" },
        { TKind::ikByte, "", {}, "\"\" is not a byte value" },
        { TKind::ikHex, "DE AD BE EF", { 0xDE, 0xAD, 0xBE, 0xEF }, "" },
        { TKind::ikHex, "deadbeef", { 0xDE, 0xAD, 0xBE, 0xEF }, "" },
        { TKind::ikHex, "41,42, 43", { 0x41, 0x42, 0x43 }, "" },
        { TKind::ikHex, "DE A", {}, "\"DE A\" is not a hexadecimal pattern" },
        { TKind::ikHex, "ZZ", {}, "\"ZZ\" is not a hexadecimal pattern" },
        { TKind::ikHex, "  ", {}, "Give the bytes to repeat" },
        { TKind::ikText, "Ab c", { 'A', 'b', ' ', 'c' }, "" },
        { TKind::ikText, "", {}, "Give the text to repeat" },
        { TKind::ikText, "a\u00e9", {}, "\"\u00e9\" cannot be written in the page's code page (ASCII)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Kind) << " " << c.Text);
        TdlgFill dialog(nullptr, 16, 32, AsciiOnly, QStringLiteral("ASCII"));
        const bool accepted = Answer(dialog, c.Kind, QString::fromUtf8(c.Text));
        EXPECT_EQ(accepted, !c.Pattern.empty());
        if (accepted)
            EXPECT_EQ(dialog.Pattern(), c.Pattern);
        const QString error = dialog.lblError->text();
        EXPECT_TRUE(accepted ? error.isEmpty() : error.startsWith(QString::fromUtf8(c.ErrorStart)))
            << error.toStdString();
    }
}

TEST(FillDialogTest, ShowsTheRangeRefusesOverlongPatternsAndRemembersTheLastOne)
{
    TdlgFill first(nullptr, 0x10, 32, AsciiOnly, QStringLiteral("ASCII"));
    EXPECT_EQ(first.lblRange->text(), QStringLiteral("00000010 – 0000002F"));
    EXPECT_EQ(first.lblLength->text(), QStringLiteral("32 bytes"));
    EXPECT_FALSE(Answer(first, TKind::ikText, QString(4097, QLatin1Char('x'))));
    EXPECT_EQ(
        first.lblError->text(), QStringLiteral("The pattern is 4,097 bytes long; a fill repeats at most 4096 bytes."));
    ASSERT_TRUE(Answer(first, TKind::ikHex, QStringLiteral("41 42 43")));

    TdlgFill next(nullptr, 0, 30LL << 30, AsciiOnly, QStringLiteral("ASCII"));
    EXPECT_EQ(next.lblLength->text(), QStringLiteral("30 GiB (32,212,254,720 bytes)"));
    EXPECT_EQ(next.cbKind->currentIndex(), int(TKind::ikHex));
    EXPECT_EQ(next.edValue->text(), QStringLiteral("41 42 43"));
    next.reject();
    TdlgFill third(nullptr, 0, 2, AsciiOnly, QStringLiteral("ASCII"));
    EXPECT_EQ(third.edValue->text(), QStringLiteral("41 42 43")) << "a cancelled dialog keeps the last pattern";
}

class FillCommandTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CreateWindow([] { return std::make_unique<TPageFrameAdapter>(); });
    }
    TPageFrame& Frame() const { return static_cast<TPageFrameAdapter*>(Window->ActiveFrame())->Frame(); }
    // Opens a 64-byte file, selects AFrom..ATo and answers the page's Fill dialog with the
    // inputs in turn, each tried with the Fill button.
    QString OpenAndSelect(int64_t AFrom, int64_t ATo)
    {
        const QString path = MakeFile(QStringLiteral("f.bin"), 64);
        Window->OpenDocument(path);
        Frame().HexView()->SelectAddressRange(AFrom, ATo);
        Frame().OnFillDialog = [this](TdlgFill& ADialog) {
            ++DialogCalls;
            for (const auto& [kind, text] : Inputs)
                if (Answer(ADialog, kind, text))
                    return true;
            Refusal = ADialog.lblError->text();
            return false;
        };
        return path;
    }

    std::vector<std::pair<TKind, QString>> Inputs;
    int DialogCalls = 0;
    QString Refusal;
};

// A pattern from a selection's first byte, mid-row, to a byte in the middle of the pattern:
// one record, undone and redone by the window's commands, and saved byte for byte.
TEST_F(FillCommandTest, FillsTheSelectionWithOneUndoableRecordThatSavesExactly)
{
    const QString path = OpenAndSelect(0x15, 0x2A);
    Inputs = { { TKind::ikHex, QStringLiteral("41 4") }, { TKind::ikHex, QStringLiteral("41 42 43") } };
    EXPECT_TRUE(Enabled("acFill"));
    ASSERT_TRUE(Run("acFill"));
    ASSERT_EQ(Frame().History().Count(), 1);
    EXPECT_EQ(Frame().History().Item(0).FillPattern, (TBytes { 0x41, 0x42, 0x43 }));
    QByteArray expected(64, '\x5A');
    for (int i = 0x15; i <= 0x2A; ++i)
        expected[i] = char("ABC"[(i - 0x15) % 3]);
    ASSERT_TRUE(Run("acUndo"));
    EXPECT_FALSE(Window->ActiveFrame()->Modifyed());
    ASSERT_TRUE(Run("acRedo"));
    ASSERT_TRUE(Run("acSave"));
    EXPECT_EQ(Contents(path), expected);
}

// Text goes in the page's code page; a refused input leaves the document as it was.
TEST_F(FillCommandTest, TextIsEncodedInThePagesCodePageAndARefusalFillsNothing)
{
    const QString path = OpenAndSelect(2, 9);
    ASSERT_TRUE(Run("acEncUtf8"));
    Inputs = { { TKind::ikText, QString::fromUtf8("\u00e9!") } };
    ASSERT_TRUE(Run("acFill"));
    Inputs = { { TKind::ikByte, QStringLiteral("300") } };
    Frame().HexView()->SelectAddressRange(20, 30);
    ASSERT_TRUE(Run("acFill"));
    EXPECT_TRUE(Refusal.startsWith(QStringLiteral("\"300\" is not a byte value"))) << Refusal.toStdString();
    ASSERT_TRUE(Run("acSave"));
    QByteArray expected(64, '\x5A');
    expected.replace(2, 8, QByteArrayLiteral("\xC3\xA9!\xC3\xA9!\xC3\xA9"));
    EXPECT_EQ(Contents(path), expected);
}

// Like Fill by Zeros: a one-byte selection, and a page opened with --read-only, show the command
// disabled; the read-only page refuses it with a note and never opens the dialog.
TEST_F(FillCommandTest, DisabledForOneByteAndRefusedOnAReadOnlyPage)
{
    OpenAndSelect(4, 4);
    EXPECT_FALSE(Enabled("acFill"));
    EXPECT_FALSE(Enabled("acFillZeros"));

    const QString chosen = MakeFile(QStringLiteral("chosen.bin"), 64);
    const std::vector<std::string> args = { "quillon", "--read-only", chosen.toStdString() };
    TCommandLine(args).OpenFiles(*Window);
    Frame().HexView()->SelectAddressRange(8, 15);
    EXPECT_FALSE(Enabled("acFill"));
    Frame().OnFillDialog = [this](TdlgFill&) {
        ++DialogCalls;
        return true;
    };
    Window->ActiveFrame()->ShowFillDialog();
    EXPECT_EQ(DialogCalls, 0);
    EXPECT_FALSE(Window->ActiveFrame()->Modifyed());
    EXPECT_TRUE(Window->statusBar()->currentMessage().startsWith(QStringLiteral("\"chosen.bin\" is read-only")))
        << Window->statusBar()->currentMessage().toStdString();
}
