// The search commands on a real document page: marks and caret on the view, the end messages,
// unsaved edits, the Unicode input, the kept-match list, and the progress dialog of long scans.
#include "app/TPageSearch.h"
#include "app/uDataFrame.h"
#include "app/uFindData.h"
#include "app/uSelections.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"
#include "view/TKvHexView.h"

#include <QLineEdit>
#include <QProgressDialog>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using Bytes = std::vector<uint8_t>;
using Ranges = std::vector<std::pair<int64_t, int64_t>>;

// Runs the search commands on a real page, with the search dialog replaced by a queue of byte
// patterns. Results are read back as tagged marks on the view, the caret address and the collected
// messages.
class SearchPageTest : public ::testing::Test
{
protected:
    SearchPageTest()
    {
        Page.resize(900, 600);
        Page.show();
        Search().OnGetSearchBuff = [this](Bytes& ABuff) {
            ++DialogCalls;
            // An exhausted queue acts as a cancelled dialog, so a test cancels by queuing fewer
            // patterns than there are requests. DialogCalls has already been raised and counts
            // cancelled requests too.
            if (Answers.empty())
                return false;
            ABuff = Answers.front();
            Answers.erase(Answers.begin());
            return !ABuff.empty();
        };
        Search().OnMessage = [this](const QString& AText) { Messages << AText; };
    }

    void Open(const Bytes& AContent) { Page.OpenFile(QString::fromStdString(Dir.Write("doc.bin", AContent))); }
    TPageSearch& Search() { return Page.PageSearch(); }
    TKvHexView& View() { return *Page.HexView(); }
    int64_t CaretAddress() { return View().CaretPosToAddress(View().CaretPosData()); }
    // Returns the ranges with the given tag in the order the view holds them. Both ends are
    // included, so a two-byte match at 0 is { 0, 1 }.
    Ranges Marks(int32_t ATag)
    {
        Ranges out;
        for (int32_t i = 0; i < View().Selections().Count(); ++i) {
            TSelection s = View().Selections().GetItem(i);
            if (s.Tag == ATag)
                out.emplace_back(s.SelStart, s.SelEnd);
        }
        return out;
    }

    // Declared before the page, so the folder outlives the page that has a file in it open.
    ScratchDir Dir;
    TPageFrame Page;
    std::vector<Bytes> Answers;
    int DialogCalls = 0;
    QStringList Messages;
};

TEST_F(SearchPageTest, AbabFromTheStartReportsAllDataFoundWithTheSecondMatch)
{
    Open({ 'A', 'B', 'A', 'B' });
    Answers = { { 'A', 'B' } };
    // Find Next is not available until a search has succeeded, and stops being available once the
    // last match has been reported.
    EXPECT_FALSE(Page.SearchNextAvailable());
    QStringList statuses;
    Search().OnStatus = [&](const QString& AText) { statuses << AText; };

    Page.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Marks(SearchCurrentTag), (Ranges { { 0, 1 } }));
    EXPECT_EQ(CaretAddress(), 0);
    EXPECT_TRUE(Page.SearchNextAvailable());

    Page.Search(TSearchStyle::ssContinue);
    EXPECT_EQ(Marks(SearchCurrentTag), (Ranges { { 2, 3 } }));
    EXPECT_EQ(CaretAddress(), 2);
    // The message comes together with the last match, which is still marked, and not on a further
    // attempt that finds nothing.
    EXPECT_EQ(Messages, QStringList { "All data found" });
    EXPECT_FALSE(Page.SearchNextAvailable());

    // The next Find Next opens the dialog; cancelled, it leaves the last match shown.
    Page.Search(TSearchStyle::ssContinue);
    // The first search asked once and the second went on with the same pattern. The third asks
    // again because the round had ended, which makes two.
    EXPECT_EQ(DialogCalls, 2);
    EXPECT_EQ(CaretAddress(), 2);
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(SearchPageTest, FindAllAndRepeatedSelectAndFindNextKeepEachMatchOnce)
{
    Open({ 'A', 'B', 'A', 'B' });
    Answers = { { 'A', 'B' }, { 'A', 'B' }, { 'A', 'B' } };
    Page.FindAll();
    // Six repeats over two matches make the search come upon ranges that Find All has already
    // kept, and those must not be added twice.
    for (int i = 0; i < 6; ++i)
        Page.Search(TSearchStyle::ssSelAndContinue);
    EXPECT_EQ(Marks(SearchKeptTag), (Ranges { { 0, 1 }, { 2, 3 } }));
    QList<TSelectionRow> rows;
    Page.LoadSelection(rows);
    // A list row holds start and length, unlike the marks, which hold start and end: { 2, 2 } is
    // the range 2 to 3.
    EXPECT_EQ(rows, (QList<TSelectionRow> { { 0, 2 }, { 2, 2 } }));
}

TEST_F(SearchPageTest, FindNextAndPreviousStartAtTheCaret)
{
    Bytes content(0x400, '.');
    for (size_t at : { 0x10, 0x1A0, 0x300 })
        std::memcpy(content.data() + at, "hit", 3);
    Open(content);
    // The caret is placed between the second and third match, so the direction of each search
    // decides which one is found.
    View().FocusOnAddress(0x200, TCaretChangeMode::ccmSetNewSelection);
    Answers = { { 'h', 'i', 't' } };
    Page.Search(TSearchStyle::ssNew);
    EXPECT_EQ(CaretAddress(), 0x300);
    Page.Search(TSearchStyle::ssPrevious);
    EXPECT_EQ(CaretAddress(), 0x1A0);
    Page.Search(TSearchStyle::ssPrevious);
    EXPECT_EQ(CaretAddress(), 0x10);
    // Moving the caret by hand changes where Find Next starts: from 0x100 it finds 0x1A0, although
    // the last match was at 0x10.
    View().FocusOnAddress(0x100, TCaretChangeMode::ccmSetNewSelection);
    Page.Search(TSearchStyle::ssContinue);
    EXPECT_EQ(CaretAddress(), 0x1A0);
    EXPECT_EQ(Marks(SearchCurrentTag), (Ranges { { 0x1A0, 0x1A2 } }));
}

TEST_F(SearchPageTest, UnsavedEditIsFoundAndTheStoredByteItReplacedIsNot)
{
    Open(PatternBytes(100)); // 00 01 02 ... 63
    // Row 1, character 0 of the hex column is byte 16. The two typed digits together replace its
    // value 0x10.
    View().SetCaretPos(TColumnType::ctOpcode, 1, 0);
    View().EditChar(u'A');
    View().EditChar(u'B'); // byte 16: 10 -> AB, not saved
    ASSERT_TRUE(Page.Modifyed());

    // The first pattern spans the typed byte and its stored neighbours at 15 and 17, so it matches
    // only if edits and file data are read as one. The second is the value that was overwritten;
    // the content held it just once, so nothing is left to find.
    Answers = { { 0x0F, 0xAB, 0x11 }, { 0x10 } };
    // From the caret behind the typed byte, round the end: the match is the round's last.
    Page.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Marks(SearchCurrentTag), (Ranges { { 15, 17 } }));
    EXPECT_EQ(Messages, QStringList { "All data found" });
    Page.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Messages, (QStringList { "All data found", "No data available" }));
}

TEST_F(SearchPageTest, UnicodeInputSearchesTheLetterWithAZeroByte)
{
    // The first A is followed by x and the last by nothing, so 41 00 can match at 2 alone.
    Open({ 'A', 'x', 'A', 0x00, 'A' });
    Search().OnGetSearchBuff = [](Bytes& ABuff) {
        TdlgFindData dialog;
        dialog.edUnicode->setText("A");
        // Replaces the dialog's modal run with an immediate acceptance, so the text set above is
        // converted without waiting for a user.
        dialog.OnExecute = [] { return int(QDialog::Accepted); };
        return dialog.GetSearchBuff(ABuff);
    };
    Page.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Search().Engine().SearchBuff(), (Bytes { 0x41, 0x00 }));
    EXPECT_EQ(Marks(SearchCurrentTag), (Ranges { { 2, 3 } }));
}

TEST_F(SearchPageTest, SelectAndFindNextKeepsMatchesThatTheListShows)
{
    Bytes content(0x400, '.');
    for (size_t at : { 0x10, 0x1A0, 0x300 })
        std::memcpy(content.data() + at, "hit", 3);
    Open(content);
    Answers = { { 'h', 'i', 't' } };
    Page.Search(TSearchStyle::ssNew);
    // Each step turns the current match into a kept one and moves on. Two steps from 0x10 keep
    // 0x10 and 0x1A0 and make 0x300 the current match.
    Page.Search(TSearchStyle::ssSelAndContinue);
    Page.Search(TSearchStyle::ssSelAndContinue);
    EXPECT_EQ(Marks(SearchKeptTag), (Ranges { { 0x10, 0x12 }, { 0x1A0, 0x1A2 } }));
    EXPECT_EQ(Marks(SearchCurrentTag), (Ranges { { 0x300, 0x302 } }));
    for (int32_t i = 0; i < View().Selections().Count(); ++i) {
        TSelection s = View().Selections().GetItem(i);
        EXPECT_EQ(s.Color, GetSearchColor(s.Tag == SearchCurrentTag, false));
    }

    QList<TSelectionRow> rows;
    Page.LoadSelection(rows);
    // The current match at 0x300 is missing from the list, which shows kept matches with their
    // length of 3.
    EXPECT_EQ(rows, (QList<TSelectionRow> { { 0x10, 3 }, { 0x1A0, 3 } }));
}

TEST_F(SearchPageTest, FastScanShowsNoProgressDialog)
{
    Open(Bytes(size_t(3 * TDataSearch::ProgressStep), 0));
    // The clock stands still, so the scan appears to take no time, even though it covers three
    // progress steps.
    Search().OnClock = [] { return qint64(0); };
    Answers = { { 1 } };
    Page.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Messages, QStringList { "No data available" });
    EXPECT_EQ(Search().ProgressDialog(), nullptr);
}

TEST_F(SearchPageTest, LongScanShowsProgressAndCancelKeepsTheStateOfTheLastMatch)
{
    Bytes content(size_t(8 * TDataSearch::ProgressStep), 0);
    // One match near the start and one 10 bytes before the end leave almost the whole file to scan
    // between them.
    std::memcpy(content.data() + 4, "\x01\x02", 2);
    std::memcpy(content.data() + content.size() - 10, "\x01\x02", 2);
    Open(content);
    Answers = { { 1, 2 } };
    Page.Search(TSearchStyle::ssNew);
    ASSERT_EQ(Marks(SearchCurrentTag), (Ranges { { 4, 5 } }));

    // Each look at the clock is 200 ms later; once the dialog is up, the user presses Cancel.
    qint64 clock = 0;
    QString label;
    bool shown = false;
    // The clock is read during the scan, which gives the test a place to inspect the dialog and
    // press Cancel while the search is running.
    Search().OnClock = [&] {
        if (QProgressDialog* d = Search().ProgressDialog()) {
            shown = d->isVisible();
            label = d->labelText();
            d->cancel();
        }
        return clock += 200;
    };
    Page.Search(TSearchStyle::ssContinue);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(label.startsWith("Searching at 0000000000")) << label.toStdString();
    EXPECT_EQ(Search().ProgressDialog(), nullptr);
    EXPECT_TRUE(Messages.isEmpty());
    // The position stays just behind the last match, 4 + 2 = 6, so a cancelled scan can be
    // repeated without skipping anything.
    EXPECT_EQ(Search().Engine().SearchPos(), 6);
    EXPECT_EQ(Marks(SearchCurrentTag), (Ranges { { 4, 5 } }));
    EXPECT_EQ(CaretAddress(), 4);

    // Not cancelled this time: the scan goes on to the far match.
    Search().OnClock = [&] { return clock += 200; };
    Page.Search(TSearchStyle::ssContinue);
    int64_t far = int64_t(content.size()) - 10;
    EXPECT_EQ(Marks(SearchCurrentTag), (Ranges { { far, far + 1 } }));
    EXPECT_EQ(Search().ProgressDialog(), nullptr);
}

} // namespace
