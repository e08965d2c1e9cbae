// The program survives its errors: every command of the main window, run over real pages whose
// files and disks go wrong, ends in the error box at worst, and the window keeps working.
#include "app/TCommand.h"
#include "app/TPageFrameAdapter.h"
#include "app/TPageSearch.h"
#include "app/TQuillonApplication.h"
#include "app/TCodePageDialog.h"
#include "app/TFillDialog.h"
#include "app/TGotoDialog.h"
#include "app/uDataFrame.h"
#include "app/uReplaceData.h"
#include <QComboBox>
#include <QLineEdit>
#include "app/uMain.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"
#include "view/TKvHexView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A disk that refuses every write.
class TBrokenDiskStream : public TFileStream
{
public:
    using TFileStream::TFileStream;

protected:
    ssize_t SysPWrite(const void*, size_t, int64_t) override
    {
        errno = EIO;
        return -1;
    }
};

class ApplicationFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQuillonApplication::ErrorBoxHandler = [this](const QString& AMessage) { Errors << AMessage; };
        Window = std::make_unique<TdlgHexEditor>([] { return std::make_unique<TPageFrameAdapter>(); });
        Window->OnOpenDialog = [this] { return OpenAnswer; };
        Window->OnSaveDialog = [this] { return SaveAnswer; };
        Window->OnSavePrompt = [](const QString&, bool) { return QMessageBox::No; };
        Window->OnShowSelections = [] {};
        Window->OnGotoDialog = [](TdlgGoto& ADialog) {
            ADialog.edOffset->setText("0x10");
            ADialog.TryAccept();
            return ADialog.result() == QDialog::Accepted;
        };
        Window->OnRefreshSelections = [] {};
        Window->OnShortcutsDialog = [](TShortcutsDialog&) {};
        Window->OnCodePageDialog = [](TdlgCodePage& ADialog) {
            ADialog.edFilter->setText(QStringLiteral("437"));
            ADialog.TryAccept();
            return ADialog.result() == QDialog::Accepted;
        };
    }
    void TearDown() override
    {
        Window.reset();
        TQuillonApplication::ErrorBoxHandler = nullptr;
    }
    TPageFrame& FrameOf(int AIndex) { return static_cast<TPageFrameAdapter*>(Window->FrameAt(AIndex))->Frame(); }
    // Answers the search dialog with fixed bytes, its messages silently, and a paste's questions.
    void AnswerSearches(TPageFrame& AFrame)
    {
        AFrame.PageSearch().OnGetSearchBuff = [](std::vector<uint8_t>& ABuff) {
            ABuff = { 0x00, 0x01 };
            return true;
        };
        AFrame.PageSearch().OnMessage = [](const QString&) {};
        // A paste asks before it takes text as characters or fills a selection partly: yes.
        AFrame.OnAskPasteAsText = [](const QString&) { return true; };
        AFrame.OnAskPasteFit = [](const QString&) { return true; };
        AFrame.OnReplaceDialog = [](TdlgReplaceData& ADialog) {
            ADialog.cbFindKind->setCurrentIndex(int(TdlgReplaceData::TInputKind::ikHex));
            ADialog.cbReplaceKind->setCurrentIndex(int(TdlgReplaceData::TInputKind::ikHex));
            ADialog.edFind->setText("00 01");
            ADialog.edReplace->setText("02 03");
            ADialog.OnCommand(TdlgReplaceData::TCommand::rcReplace);
            ADialog.OnCommand(TdlgReplaceData::TCommand::rcReplaceAll);
        };
        AFrame.OnFillDialog = [](TdlgFill& ADialog) {
            ADialog.cbKind->setCurrentIndex(int(TdlgFill::TInputKind::ikHex));
            ADialog.edValue->setText("41 42 43");
            ADialog.TryAccept();
            return ADialog.result() == QDialog::Accepted;
        };
    }

    ScratchDir Dir;
    std::unique_ptr<TdlgHexEditor> Window;
    QStringList OpenAnswer;
    QString SaveAnswer;
    QStringList Errors;
};

// Two documents: one on a disk that refuses writes, with an edit, and one whose file was cut
// short under it. Then every command runs, with open and save dialogs that answer a folder,
// a FIFO, a missing file and a path in a missing folder. Whatever fails says so in the error
// box; nothing escapes, and afterwards a good file still opens, edits and saves.
TEST_F(ApplicationFaultTest, EveryCommandOverBrokenDocumentsEndsAtWorstInTheErrorBox)
{
    const std::string broken = Dir.Write("broken.bin", PatternBytes(512));
    const std::string cut = Dir.Write("cut.bin", PatternBytes(4096));
    const std::string fifo = Dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

    Window->OpenDocument(QString::fromStdString(broken));
    TPageFrame& first = FrameOf(0);
    first.Document().StreamFactory = [](const std::string& n, TFileOpenMode m, const TFileStream* own) {
        return std::make_unique<TBrokenDiskStream>(n, m, own);
    };
    first.Close();
    first.OpenFile(QString::fromStdString(broken));
    ASSERT_FALSE(first.ReadOnly());
    AnswerSearches(first);
    first.HexView()->SetSelStart(0);
    first.HexView()->SetSelEnd(15);
    first.FillZeros();
    Window->OpenDocument(QString::fromStdString(cut));
    ASSERT_EQ(Window->PageCount(), 2);
    AnswerSearches(FrameOf(1));
    ASSERT_EQ(truncate(cut.c_str(), 100), 0);

    OpenAnswer = { QString::fromStdString(Dir.Path()), QString::fromStdString(fifo),
        QString::fromStdString(Dir.File("missing.bin")) };
    SaveAnswer = QString::fromStdString(Dir.File("no-folder/copy.bin"));
    // Closing runs last, so that every other command meets both documents; Exit would end the
    // window the test still needs.
    const std::set<QString> closing { QStringLiteral("acClose"), QStringLiteral("acCloseAll"),
        QStringLiteral("acCloseRight"), QStringLiteral("acExit") };
    int run = 0;
    for (int page = 0; page < 2; ++page) {
        for (TCommand* cmd : Window->Commands()) {
            if (closing.count(cmd->objectName()))
                continue;
            Window->PageControl()->setCurrentIndex(page);
            cmd->Update();
            cmd->Execute();
            ++run;
        }
    }
    Window->Command(QStringLiteral("acCloseAll"))->Execute();
    // A page is reused for the next file: give it a sound disk again.
    for (int i = 0; i < Window->PageCount(); ++i)
        FrameOf(i).Document().StreamFactory = [](const std::string& n, TFileOpenMode m, const TFileStream* own) {
            return std::make_unique<TFileStream>(n, m, own);
        };
    EXPECT_GT(run, 40);
    for (const QString& e : Errors)
        EXPECT_FALSE(e.isEmpty());
    EXPECT_TRUE(Errors.join('\n').contains(QStringLiteral("Cannot open file")));

    // The window goes on: a good file opens into it, takes an edit and saves.
    const std::string good = Dir.Write("good.bin", PatternBytes(64));
    Window->OpenDocument(QString::fromStdString(good));
    TPageFrame& page = FrameOf(Window->ActiveIndex());
    ASSERT_TRUE(page.Active());
    page.HexView()->SetSelStart(0);
    page.HexView()->SetSelEnd(3);
    page.FillZeros();
    page.Save();
    std::vector<uint8_t> expected = PatternBytes(64);
    std::fill(expected.begin(), expected.begin() + 4, 0);
    EXPECT_EQ(ScratchDir::ReadAll(good), expected);
}

} // namespace

// What the standard library raises is said in words, never by its name; a cancelled operation
// shows no box at all.
TEST(ApplicationErrorWordsTest, LibraryErrorsAreSaidInWordsAndCancelIsSilent)
{
    QStringList errors;
    TQuillonApplication::ErrorBoxHandler = [&](const QString& AMessage) { errors << AMessage; };
    TQuillonApplication::Guard([] { throw std::bad_alloc(); });
    TQuillonApplication::Guard([] { std::string().reserve(std::string().max_size() + 1); });
    TQuillonApplication::Guard([] { throw std::out_of_range("vector::_M_range_check"); });
    TQuillonApplication::Guard([] { throw EOperationCancelled(); });
    TQuillonApplication::Guard([] { throw EWriteError("Stream write error"); });
    TQuillonApplication::ErrorBoxHandler = nullptr;
    ASSERT_EQ(errors.size(), 4);
    EXPECT_EQ(errors[0], QStringLiteral("Not enough memory for this operation. Nothing has been changed."));
    EXPECT_EQ(errors[1], errors[0]);
    EXPECT_EQ(
        errors[2], QStringLiteral("The operation failed because of an internal error. Nothing has been changed."));
    EXPECT_EQ(errors[3], QStringLiteral("Stream write error"));
}
