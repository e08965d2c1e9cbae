// The window's first frame: work put off until after it runs once, after the frame, and after the
// launch benchmark's finish line, which leaves after the first full paint of a file's rows — not
// after the empty page's paint, not twice — and the real program does leave by itself.
#include "app/TFirstFrame.h"
#include "app/TPageFrameAdapter.h"
#include "app/TQuillonApplication.h"
#include "app/uMain.h"
#include "tests/support/ScratchDir.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace
{

class FirstPaintExitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQuillonApplication::ErrorBoxHandler = [](const QString&) {};
        Window = std::make_unique<TdlgHexEditor>([] { return std::make_unique<TPageFrameAdapter>(); });
        Window->OnRefreshSelections = [] {};
        Exit = std::make_unique<TFirstPaintExit>(*Window, [this] {
            ++Exits;
            Order << QStringLiteral("exit");
        });
    }
    void TearDown() override
    {
        Exit.reset();
        Window.reset();
        TQuillonApplication::ErrorBoxHandler = nullptr;
    }
    // Lets the window paint what is pending and the queued exit run.
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QTest::qWait(20);
    }

    ScratchDir Dir;
    std::unique_ptr<TdlgHexEditor> Window;
    std::unique_ptr<TFirstPaintExit> Exit;
    int Exits = 0;
    QStringList Order;
};

TEST_F(FirstPaintExitTest, LeavesOnceAfterTheFirstPaintOfAFilesRowsNotOfTheEmptyPage)
{
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Settle();
    EXPECT_EQ(Exits, 0) << "the empty page has no rows of a file";

    Window->OpenDocument(QString::fromStdString(Dir.Write("a.bin", std::vector<uint8_t>(4096, 0x5A))));
    Window->ActiveFrame()->Widget()->repaint();
    Settle();
    EXPECT_EQ(Exits, 1);

    Window->ActiveFrame()->Widget()->repaint();
    Settle();
    EXPECT_EQ(Exits, 1) << "later frames change nothing";
}

TEST_F(FirstPaintExitTest, WorkPutOffRunsOnceAfterTheFirstFrameAndAfterTheBenchmarksExit)
{
    int runs = 0;
    RunAfterFirstPaint(*Window, [&] {
        ++runs;
        Order << QStringLiteral("put off");
    });
    Settle();
    EXPECT_EQ(runs, 0) << "nothing before the window shows";

    Window->OpenDocument(QString::fromStdString(Dir.Write("a.bin", std::vector<uint8_t>(4096, 0x5A))));
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Settle();
    Window->repaint();
    Settle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Order, QStringList({ QStringLiteral("exit"), QStringLiteral("put off") }))
        << "the launch benchmark stops its clock before the work put off";
}

TEST(RunAfterFirstPaintTest, AWindowThatNeverPaintsStillGetsTheWorkDoneAfterTheFallbackTime)
{
    QWidget hidden;
    int runs = 0;
    RunAfterFirstPaint(
        hidden, [&] { ++runs; }, 10);
    for (int i = 0; i < 10 && runs == 0; ++i)
        QTest::qWait(20);
    EXPECT_EQ(runs, 1);
    QTest::qWait(30);
    EXPECT_EQ(runs, 1);
}

// The program started as the benchmark starts it, on a small file, with no settings of the
// account running the test: it shows the file and exits with status 0 on its own.
TEST(FirstPaintExitProgramTest, TheProgramLeavesByItselfAfterShowingTheFile)
{
    ScratchDir dir;
    const std::string file = dir.Write("shown.bin", std::vector<uint8_t>(65536, 0x11));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(TFirstPaintExit::EnvironmentVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        env.insert(QString::fromLatin1(name), QString::fromStdString(dir.Path()));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUILLON_PATH), { QString::fromStdString(file) });
    ASSERT_TRUE(process.waitForFinished(60000)) << "quillon did not leave after its first frame";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

} // namespace
