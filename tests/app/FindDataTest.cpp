// The search dialog: its layout, the three alternative inputs and their bytes, the key filter
// and paste check of the hexadecimal input, Enter from any input, and what GetSearchBuff returns.
#include "app/uFindData.h"
#include "view/TCharEncoder.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using Bytes = std::vector<uint8_t>;

// Each test gets its own dialog, with the ANSI code page fixed at 1252 so that the bytes of edAnsi
// do not depend on the machine. Beeps are counted, which lets a test tell a refused paste from a
// silently dropped key.
class FindDataTest : public ::testing::Test
{
protected:
    FindDataTest()
    {
        SetSystemAnsiCodePage(1252);
        Dialog.OnBeep = [this] { ++Beeps; };
    }
    // The code page is set through a free function and outlives the dialog, so the fixture sets it
    // to 0 again instead of leaving 1252 to later tests.
    ~FindDataTest() override { SetSystemAnsiCodePage(0); }

    // sendEvent delivers straight to the widget and returns after it was handled, so the effect
    // can be checked on the next line, without a shown window or real keyboard focus.
    static void Press(QWidget* ATarget, int AKey, const QString& AText = {}, Qt::KeyboardModifiers AMods = {})
    {
        QKeyEvent press(QEvent::KeyPress, AKey, AMods, AText);
        QApplication::sendEvent(ATarget, &press);
    }
    void Type(const QString& AChars)
    {
        // Qt's key codes for letters are those of the capitals, while the text keeps the case as
        // typed: 'a' is sent as key 0x41 with the text "a", which leaves the change to upper case
        // to the dialog.
        for (QChar c : AChars)
            Press(Dialog.edHex, c.toUpper().unicode(), QString(c));
    }

    TdlgFindData Dialog;
    int Beeps = 0;
};

TEST_F(FindDataTest, LayoutCaptionsAndFocusOrder)
{
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Quillon - 数据搜索"));
    EXPECT_EQ(Dialog.size(), QSize(489, 218));
    EXPECT_EQ(Dialog.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(Dialog.font().pixelSize(), 11);
    struct Place {
        QWidget* Widget;
        QRect Rect;
        // Compared for labels and push buttons only; the other widgets leave it empty.
        QString Text;
    };
    for (const Place& p : {
             Place { Dialog.Label1, { 16, 11, 28, 13 }, "ASCII" },
             Place { Dialog.edAnsi, { 80, 8, 300, 21 }, {} },
             Place { Dialog.chkIgnoreCase, { 388, 8, 95, 21 }, {} },
             Place { Dialog.Label2, { 16, 38, 46, 13 }, "UNICODE" },
             Place { Dialog.edUnicode, { 80, 35, 401, 21 }, {} },
             Place { Dialog.LabelUtf8, { 16, 65, 30, 13 }, "UTF-8" },
             Place { Dialog.edUtf8, { 80, 62, 401, 21 }, {} },
             Place { Dialog.Label3, { 16, 94, 19, 13 }, "HEX" },
             Place { Dialog.edHex, { 80, 91, 401, 89 }, {} },
             Place { Dialog.btnSearch, { 325, 186, 75, 25 }, QStringLiteral("搜索") },
             Place { Dialog.btnCancel, { 406, 186, 75, 25 }, QStringLiteral("取消") },
         }) {
        SCOPED_TRACE(p.Widget->metaObject()->className());
        if (auto* l = qobject_cast<QLabel*>(p.Widget)) {
            EXPECT_EQ(l->text(), p.Text);
            // A label grows to show all of its text, and stays left of the inputs.
            EXPECT_EQ(l->geometry().topLeft(), p.Rect.topLeft());
            EXPECT_GE(l->width(), std::max(p.Rect.width(), l->fontMetrics().horizontalAdvance(p.Text)));
            EXPECT_GE(l->height(), p.Rect.height());
            EXPECT_LT(l->geometry().right(), Dialog.edAnsi->x());
        } else {
            EXPECT_EQ(p.Widget->geometry(), p.Rect);
        }
        if (auto* b = qobject_cast<QPushButton*>(p.Widget)) {
            EXPECT_EQ(b->text(), p.Text);
        }
    }
    EXPECT_TRUE(Dialog.btnSearch->isDefault());
    EXPECT_EQ(Dialog.focusWidget(), Dialog.edAnsi);
    // The focus chain also holds the inner parts of the inputs; the controls come in this order.
    const std::vector<QWidget*> order { Dialog.edAnsi, Dialog.chkIgnoreCase, Dialog.edUnicode, Dialog.edUtf8,
        Dialog.edHex, Dialog.btnCancel, Dialog.btnSearch };
    std::vector<QWidget*> chain;
    QWidget* w = Dialog.edAnsi;
    // The focus chain is a ring. The walk ends when all seven controls were met or when it is back
    // at edAnsi, so a control missing from the chain gives a failed comparison and not an endless
    // loop.
    do {
        if (std::find(order.begin(), order.end(), w) != order.end())
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != Dialog.edAnsi && chain.size() < order.size());
    EXPECT_EQ(chain, order);
}

TEST_F(FindDataTest, Utf8InputGivesUtf8BytesAndOnlyTheAsciiInputIgnoresCase)
{
    Dialog.chkIgnoreCase->setChecked(true);
    Dialog.edUtf8->setText(QStringLiteral("é€"));
    // Two bytes for é (C3 A9) and three for € (E2 82 AC). The box is still checked below, yet
    // IgnoreCase() is false because the bytes come from edUtf8; it turns true once edAnsi is the
    // input that counts.
    EXPECT_EQ(Dialog.SearchBuff(), Bytes({ 0xC3, 0xA9, 0xE2, 0x82, 0xAC }));
    EXPECT_FALSE(Dialog.IgnoreCase());
    Dialog.edAnsi->setText("Ab");
    EXPECT_TRUE(Dialog.edUtf8->text().isEmpty());
    EXPECT_TRUE(Dialog.IgnoreCase());
    Dialog.chkIgnoreCase->setChecked(false);
    EXPECT_FALSE(Dialog.IgnoreCase());
}

TEST_F(FindDataTest, EditingOneInputEmptiesTheOthersAndItsBytesCount)
{
    Dialog.edUnicode->setText("A");
    // Emptying edUnicode is itself a text change. It must not in turn empty edAnsi or replace its
    // bytes, which the next three checks would show.
    Dialog.edAnsi->setText("B");
    EXPECT_EQ(Dialog.edAnsi->text(), "B");
    EXPECT_TRUE(Dialog.edUnicode->text().isEmpty());
    EXPECT_EQ(Dialog.SearchBuff(), Bytes({ 0x42 }));

    Dialog.edHex->setPlainText("41 00");
    EXPECT_TRUE(Dialog.edAnsi->text().isEmpty());
    EXPECT_EQ(Dialog.SearchBuff(), Bytes({ 0x41, 0x00 }));

    // "A" in UTF-16 gives the same 41 00 as the hexadecimal input before it, so the bytes alone
    // could not show which input counts; the texts of both are checked as well.
    Dialog.edUnicode->setText("A");
    EXPECT_TRUE(Dialog.edHex->toPlainText().isEmpty());
    EXPECT_EQ(Dialog.edUnicode->text(), "A");
    EXPECT_EQ(Dialog.SearchBuff(), Bytes({ 0x41, 0x00 }));
}

TEST_F(FindDataTest, ClearingTheInputByHandLeavesNoBytesAndNoSearch)
{
    Dialog.edAnsi->setText("AB");
    Dialog.edAnsi->clear();
    EXPECT_TRUE(Dialog.SearchBuff().empty());
    // OnExecute answers in place of the modal run, and its return value is taken as the dialog's
    // result. Even a confirmed dialog returns false when there are no bytes, and the caller's
    // buffer keeps its 1, 2.
    Dialog.OnExecute = [] { return int(QDialog::Accepted); };
    Bytes buff { 1, 2 };
    EXPECT_FALSE(Dialog.GetSearchBuff(buff));
    EXPECT_EQ(buff, Bytes({ 1, 2 }));
}

TEST_F(FindDataTest, GetSearchBuffCopiesTheBytesOnlyWhenConfirmed)
{
    Dialog.edHex->setPlainText("DE AD");
    Bytes buff { 9 };
    Dialog.OnExecute = [] { return int(QDialog::Rejected); };
    EXPECT_FALSE(Dialog.GetSearchBuff(buff));
    EXPECT_EQ(buff, Bytes({ 9 }));
    // The input is unchanged since the rejected run, so only the dialog's result decides whether
    // the buffer is replaced.
    Dialog.OnExecute = [] { return int(QDialog::Accepted); };
    EXPECT_TRUE(Dialog.GetSearchBuff(buff));
    EXPECT_EQ(buff, Bytes({ 0xDE, 0xAD }));
}

TEST(FindDataBytesTest, AnsiTextInACodePage)
{
    struct Case {
        int32_t CodePage;
        QString Text;
        Bytes Expected;
    };
    // Each case names its own code page, so no fixture is needed. The length depends on the page:
    // € is the single byte 80 in 1252, while 中 takes the two bytes D6 D0 in 936.
    for (const Case& c : {
             Case { 1252, "AB", { 0x41, 0x42 } },
             Case { 1252, QString::fromUtf8("€é"), { 0x80, 0xE9 } },
             Case { 1252, QString::fromUtf8("a日b"), { 'a', '?', 'b' } }, // no mapping: '?'
             Case { 1252, QString::fromUtf8("x😀y"), { 'x', '?', 'y' } }, // one '?' for a surrogate pair
             Case { 1251, QString::fromUtf8("Жж"), { 0xC6, 0xE6 } },
             Case { 936, QString::fromUtf8("中"), { 0xD6, 0xD0 } },
             Case { 1252, "", {} },
         }) {
        SCOPED_TRACE(c.Text.toStdString());
        EXPECT_EQ(AnsiBytes(c.Text, c.CodePage), c.Expected) << c.CodePage;
    }
}

TEST(FindDataBytesTest, UnicodeTextLowByteFirst)
{
    // Each UTF-16 unit gives two bytes and no terminator follows: Ж is U+0416 and becomes 16 04, €
    // is U+20AC and becomes AC 20.
    EXPECT_EQ(UnicodeBytes("A"), Bytes({ 0x41, 0x00 }));
    EXPECT_EQ(UnicodeBytes(QString::fromUtf8("Ж€")), Bytes({ 0x16, 0x04, 0xAC, 0x20 }));
}

TEST(FindDataBytesTest, HexDigits)
{
    struct Case {
        QString Text;
        bool Ok;
        Bytes Expected;
    };
    // Digits pair up from the left, so "414" gives 41 and then 04. Line breaks are accepted at the
    // end of the text but refused between digits, and one bad character refuses the whole text.
    for (const Case& c : {
             Case { "41", true, { 0x41 } },
             Case { "4 1", true, { 0x41 } }, // a space does not break a pair
             Case { "  41 42\r\n", true, { 0x41, 0x42 } },
             Case { "\t0aFf", true, { 0x0A, 0xFF } },
             Case { "414", true, { 0x41, 0x04 } }, // a lone last digit is a byte of its own
             Case { "F", true, { 0x0F } },
             Case { "", true, {} },
             Case { "41 4Z", false, {} },
             Case { "0x41", false, {} },
             Case { "41\n42", false, {} }, // line breaks inside are not blanks
             Case { "41,42", false, {} },
         }) {
        SCOPED_TRACE(c.Text.toStdString());
        // The filler byte shows that a success replaces the old contents instead of appending to
        // them, even for the empty text. After a refusal the contents are not checked.
        Bytes out { 0x99 };
        EXPECT_EQ(HexBytes(c.Text, out), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(out, c.Expected);
        }
    }
}

TEST_F(FindDataTest, PastedBadHexEmptiesTheInputWithABeepAndSearchesNothing)
{
    Dialog.edHex->setPlainText("41");
    // With everything selected, the insertion replaces "41" as a paste over it would. The whole
    // input is then emptied, not just the bad part.
    Dialog.edHex->selectAll();
    Dialog.edHex->insertPlainText("41 4Z"); // what a paste does
    EXPECT_TRUE(Dialog.edHex->toPlainText().isEmpty());
    // Exactly one: emptying the input changes its text again, and that second change must not
    // beep.
    EXPECT_EQ(Beeps, 1);
    EXPECT_TRUE(Dialog.SearchBuff().empty());
    Dialog.OnExecute = [] { return int(QDialog::Accepted); };
    Bytes buff;
    EXPECT_FALSE(Dialog.GetSearchBuff(buff));
}

TEST(FindDataKeyTest, HexKeyFilter)
{
    struct Case {
        char16_t Key;
        char16_t Expected; // 0: dropped
    };
    // The filter rewrites the key in place, and 0 drops it. Digits pass, a to f become capitals,
    // and of the control characters tried here only 8 and 22 pass. A typed space is dropped,
    // although HexBytes accepts spaces in text that arrives whole.
    for (const Case& c : { Case { u'a', u'A' }, Case { u'f', u'F' }, Case { u'F', u'F' }, Case { u'0', u'0' },
             Case { u'9', u'9' }, Case { u'g', 0 }, Case { u'G', 0 }, Case { u'Z', 0 }, Case { u' ', 0 },
             Case { u'-', 0 }, Case { 8, 8 }, Case { 22, 22 }, Case { 3, 0 }, Case { 13, 0 } }) {
        QChar k(c.Key);
        TdlgFindData::edHexKeyPress(k);
        EXPECT_EQ(k.unicode(), c.Expected) << int(c.Key);
    }
}

TEST_F(FindDataTest, TypedKeysReachTheHexInputFiltered)
{
    // g, the space and Z are dropped and the rest is capitalised, leaving A1BF, which reads as the
    // bytes A1 and BF.
    Type("a1g bZf");
    EXPECT_EQ(Dialog.edHex->toPlainText(), "A1BF");
    EXPECT_EQ(Dialog.SearchBuff(), Bytes({ 0xA1, 0xBF }));
    Press(Dialog.edHex, Qt::Key_Backspace, "\b");
    EXPECT_EQ(Dialog.edHex->toPlainText(), "A1B");
    // A control character other than Ctrl+V types nothing.
    Press(Dialog.edHex, Qt::Key_T, QString(QChar(20)), Qt::ControlModifier);
    EXPECT_EQ(Dialog.edHex->toPlainText(), "A1B");
    // Keys dropped by the filter are silent, unlike a refused paste.
    EXPECT_EQ(Beeps, 0);
}

TEST_F(FindDataTest, EnterConfirmsFromEveryInput)
{
    for (QWidget* input : { static_cast<QWidget*>(Dialog.edAnsi), static_cast<QWidget*>(Dialog.edUnicode),
             static_cast<QWidget*>(Dialog.edHex) }) {
        SCOPED_TRACE(input->metaObject()->className());
        // Reset on each round, or the acceptance from the previous input would make this one pass.
        Dialog.setResult(QDialog::Rejected);
        Press(input, Qt::Key_Return, "\r");
        EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(Dialog.edHex->toPlainText().isEmpty()); // no line break typed
}

TEST_F(FindDataTest, ModalRunConfirmedWithTheSearchButtonOrCancelledWithEscape)
{
    // OnExecute is not set here, so GetSearchBuff really runs the dialog and blocks. The zero
    // timer has to be started first; it fires once the dialog's event loop runs, and the click
    // then ends that loop.
    QTimer::singleShot(0, &Dialog, [this] {
        Dialog.edUnicode->setText("A");
        Dialog.btnSearch->click();
    });
    Bytes buff;
    EXPECT_TRUE(Dialog.GetSearchBuff(buff));
    EXPECT_EQ(buff, Bytes({ 0x41, 0x00 }));

    // A second dialog begins without the "A" entered above. Its "x" would give the byte 78, so a
    // buffer still holding 41 00 shows that Escape discarded the input.
    TdlgFindData fresh;
    QTimer::singleShot(0, &fresh, [&fresh] {
        fresh.edAnsi->setText("x");
        Press(fresh.edAnsi, Qt::Key_Escape);
    });
    EXPECT_FALSE(fresh.GetSearchBuff(buff));
    EXPECT_EQ(buff, Bytes({ 0x41, 0x00 }));
}

} // namespace
