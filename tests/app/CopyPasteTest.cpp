// Copy and paste on a real document page through the real clipboard of the offscreen platform:
// every copy carries the bytes back, a paste reads text the way the caret's column shows bytes,
// and a selection bounds what a paste writes.
#include "app/TQtClipboard.h"
#include "app/uDataFrame.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"
#include "view/KvHexView.Actions.h"
#include "view/TKvHexView.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

namespace
{

using Bytes = std::vector<uint8_t>;

// 64 bytes that differ from their neighbours and cover 00 and FF, then 64 zeros to paste over.
Bytes Pattern()
{
    Bytes bytes(128, 0);
    for (size_t i = 0; i < 64; ++i)
        bytes[i] = uint8_t(i * 37 + 0xF1);
    return bytes;
}

class CopyPasteTest : public ::testing::Test
{
protected:
    CopyPasteTest()
    {
        Page.resize(900, 600);
        Page.show();
        Page.OnStatusMessage = [this](const QString& AText) { Statuses << AText; };
        Page.OnAskPasteAsText = [this](const QString& AMessage) { return Ask(AMessage); };
        Page.OnAskPasteFit = [this](const QString& AMessage) { return Ask(AMessage); };
        Page.OpenFile(QString::fromStdString(Dir.Write("doc.bin", Pattern())));
    }

    bool Ask(const QString& AMessage)
    {
        Questions << AMessage;
        return Answer;
    }
    Bytes Shown(int64_t AAddress, int32_t ACount) { return ReadBytesAt(*Page.Document().Buffer(), AAddress, ACount); }
    TKvHexView& View() { return *Page.HexView(); }
    // The byte at AAddress selected as a click leaves it, with the caret on its row in AColumn.
    void PlaceCaret(int64_t AAddress, TColumnType AColumn = TColumnType::ctOpcode)
    {
        View().SelectAddressRange(AAddress, AAddress);
        View().SetCaretPos(AColumn, View().AddressToSelectPoint(AAddress).RowIndex, 0);
    }
    static const QMimeData* Clipboard() { return QApplication::clipboard()->mimeData(); }
    static QMimeData* WithBytes(const Bytes& ABytes)
    {
        auto* data = new QMimeData;
        data->setData(
            OctetStreamMimeType, QByteArray(reinterpret_cast<const char*>(ABytes.data()), qsizetype(ABytes.size())));
        data->setText(QStringLiteral("ignored"));
        return data;
    }

    ScratchDir Dir;
    TPageFrame Page;
    QStringList Statuses, Questions;
    bool Answer = true;
};

TEST_F(CopyPasteTest, EveryCopyPastesBackItsBytesInEveryViewModeAndKeepsItsText)
{
    const TCopyStyle styles[] = { TCopyStyle::csAsText, TCopyStyle::csAddress, TCopyStyle::csBytes,
        TCopyStyle::csPascal, TCopyStyle::csCpp, TCopyStyle::csAsmOpcodes };
    for (int mode = 0; mode <= int(TByteViewMode::bvmText); ++mode)
        for (TCopyStyle style : styles) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", style " + std::to_string(int(style)));
            View().SetByteViewMode(TByteViewMode(mode));
            // Across a row boundary; the ends grow to whole values of the mode.
            View().SelectAddressRange(0x0D, 0x26);
            const int64_t lo = std::min(View().SelStart(), View().SelEnd());
            const int32_t len = int32_t(std::max(View().SelStart(), View().SelEnd()) - lo + 1);
            const Bytes copied = Shown(lo, len);
            std::u16string text;
            ASSERT_TRUE(SelectionCopyText(View(), style, text));

            Page.CopySelected(style, TQtClipboard::Instance());
            EXPECT_EQ(Clipboard()->text().toStdU16String(), text);
            // A click there selects the value that holds 0x48, which is where the paste goes.
            PlaceCaret(0x48);
            const int64_t at = std::min(View().SelStart(), View().SelEnd());
            EXPECT_EQ(Page.Paste(Clipboard()), len);
            EXPECT_EQ(Shown(at, len), copied);
            EXPECT_TRUE(Questions.isEmpty());
            Page.Undo();
        }
    EXPECT_EQ(Shown(0, 128), Pattern());
}

TEST_F(CopyPasteTest, TextIsReadTheWayTheCaretsColumnShowsBytesOrAsChosen)
{
    struct TCase {
        TColumnType Column;
        TPasteMode Mode;
        const char* Clipboard;
        bool Answer;
        Bytes Written;
        int Questions;
    };
    const TColumnType values = TColumnType::ctOpcode, chars = TColumnType::ctDescription;
    const TCase cases[] = {
        { values, TPasteMode::pmCaretColumn, "cafe", true, { 0xCA, 0xFE }, 0 },
        { chars, TPasteMode::pmCaretColumn, "cafe", true, { 'c', 'a', 'f', 'e' }, 0 },
        { values, TPasteMode::pmCaretColumn, "0xDE, 0xAD\n", true, { 0xDE, 0xAD }, 0 },
        // Not hex in the value column: refused, unless the user takes it as text.
        { values, TPasteMode::pmCaretColumn, "Hi!", true, { 'H', 'i', '!' }, 1 },
        { values, TPasteMode::pmCaretColumn, "Hi!", false, {}, 1 },
        { values, TPasteMode::pmCaretColumn, "ABC", false, {}, 1 },
        { values, TPasteMode::pmText, "DE", true, { 'D', 'E' }, 0 },
        { chars, TPasteMode::pmHex, "DE AD", true, { 0xDE, 0xAD }, 0 },
        { chars, TPasteMode::pmHex, "DEAD?", false, {}, 1 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Clipboard) + " mode " + std::to_string(int(c.Mode)));
        PlaceCaret(0x44, c.Column);
        Questions.clear();
        Answer = c.Answer;
        EXPECT_EQ(Page.PasteText(QString::fromLatin1(c.Clipboard), c.Mode), int64_t(c.Written.size()));
        EXPECT_EQ(Shown(0x44, int32_t(c.Written.size())), c.Written);
        EXPECT_EQ(Questions.size(), c.Questions);
        if (c.Questions > 0)
            EXPECT_TRUE(Questions[0].contains("as text")) << Questions[0].toStdString();
        if (!c.Written.empty())
            Page.Undo();
        EXPECT_EQ(Shown(0, 128), Pattern());
    }
}

// Characters are encoded with the page's code page, also in the value column of the Text mode,
// which shows characters too.
TEST_F(CopyPasteTest, CharactersAreEncodedWithThePagesCodePage)
{
    View().Encoder().SetEncodeType(TCharEncoderType::cetUnicode);
    PlaceCaret(0x40, TColumnType::ctDescription);
    EXPECT_EQ(Page.PasteText(QStringLiteral("Ab")), 4);
    EXPECT_EQ(Shown(0x40, 4), Bytes({ 'A', 0, 'b', 0 }));
    View().SetByteViewMode(TByteViewMode::bvmText);
    PlaceCaret(0x50, TColumnType::ctOpcode);
    EXPECT_EQ(Page.PasteText(QStringLiteral("cafe")), 8);
    EXPECT_EQ(Shown(0x50, 8), Bytes({ 'c', 0, 'a', 0, 'f', 0, 'e', 0 }));
    EXPECT_TRUE(Questions.isEmpty());
}

// A character beyond U+FFFF is one character of two UTF-16 units, encoded as a whole.
TEST_F(CopyPasteTest, CharactersBeyondTheBasicPlaneArePastedWhole)
{
    const QString text = QString::fromUtf8("a\xF0\x9F\x98\x80");
    View().Encoder().SetEncodeType(TCharEncoderType::cetUTF8);
    PlaceCaret(0x40, TColumnType::ctDescription);
    EXPECT_EQ(Page.PasteText(text), 5);
    EXPECT_EQ(Shown(0x40, 5), Bytes({ 'a', 0xF0, 0x9F, 0x98, 0x80 }));
    View().Encoder().SetEncodeType(TCharEncoderType::cetUnicode);
    PlaceCaret(0x50, TColumnType::ctDescription);
    EXPECT_EQ(Page.PasteText(text), 6);
    EXPECT_EQ(Shown(0x50, 6), Bytes({ 'a', 0, 0x3D, 0xD8, 0x00, 0xDE }));
}

// Bytes too many to hold in memory beside a copy's text wait in a scratch file for the paste.
TEST_F(CopyPasteTest, BytesKeptOutOfMemoryStillPasteBack)
{
    TQtClipboard::Instance().SetMemoryBytesLimit(8);
    View().SelectAddressRange(0x0D, 0x26);
    const Bytes copied = Shown(0x0D, 26);
    Page.CopySelected(TCopyStyle::csAsText, TQtClipboard::Instance());
    TQtClipboard::Instance().SetMemoryBytesLimit(16 << 20);
    PlaceCaret(0x48);
    EXPECT_EQ(Page.Paste(Clipboard()), 26);
    EXPECT_EQ(Shown(0x48, 26), copied);
    // Later copies publish their own bytes, not the file's.
    View().SelectAddressRange(0x00, 0x03);
    Page.CopySelected(TCopyStyle::csAsText, TQtClipboard::Instance());
    QByteArray bytes;
    ASSERT_TRUE(ClipboardBytes(Clipboard(), bytes));
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(Pattern().data()), 4));
}

TEST_F(CopyPasteTest, ASelectionBoundsThePasteAndADifferentSizeIsAskedFirst)
{
    struct TCase {
        int Count;
        bool Answer;
        int Written;
        int Questions;
    };
    const TCase cases[] = {
        { 5, true, 5, 0 }, // fits exactly: no question
        { 16, true, 5, 1 }, // too long: its first five
        { 16, false, 0, 1 },
        { 3, true, 3, 1 }, // too short: the rest of the selection stays
        { 3, false, 0, 1 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Count);
        Bytes clip(size_t(c.Count));
        for (size_t i = 0; i < clip.size(); ++i)
            clip[i] = uint8_t(0xA0 + i);
        QApplication::clipboard()->setMimeData(WithBytes(clip));
        View().SelectAddressRange(0x48, 0x4C);
        Questions.clear();
        Answer = c.Answer;
        EXPECT_EQ(Page.Paste(Clipboard()), c.Written);
        Bytes expected = Pattern();
        std::copy(clip.begin(), clip.begin() + c.Written, expected.begin() + 0x48);
        EXPECT_EQ(Shown(0, 128), expected);
        EXPECT_EQ(Questions.size(), c.Questions);
        if (c.Written > 0)
            Page.Undo();
    }
}

TEST_F(CopyPasteTest, WithoutASelectionAPasteStopsAtTheEndOfTheData)
{
    QApplication::clipboard()->setMimeData(WithBytes(Bytes(8, 0xEE)));
    PlaceCaret(0x7D);
    EXPECT_EQ(Page.Paste(Clipboard()), 3);
    EXPECT_EQ(Shown(0x7C, 4), Bytes({ 0, 0xEE, 0xEE, 0xEE }));
    ASSERT_EQ(Statuses.size(), 1);
    EXPECT_TRUE(Statuses[0].contains("5 of its bytes were left out")) << Statuses[0].toStdString();
    EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(CopyPasteTest, PasteAsTextOrHexIgnoresTheCopiedBytes)
{
    auto* data = WithBytes(Bytes(4, 0xEE));
    data->setText(QStringLiteral("4142"));
    QApplication::clipboard()->setMimeData(data);
    PlaceCaret(0x40);
    EXPECT_EQ(Page.Paste(Clipboard(), TPasteMode::pmHex), 2);
    EXPECT_EQ(Shown(0x40, 2), Bytes({ 0x41, 0x42 }));
    PlaceCaret(0x50);
    EXPECT_EQ(Page.Paste(Clipboard(), TPasteMode::pmText), 4);
    EXPECT_EQ(Shown(0x50, 4), Bytes({ '4', '1', '4', '2' }));
}

} // namespace
