// The command line: options told from files, Qt's option names and everything after -- as files,
// file names kept byte for byte on their way to the file layer, every file opened in order with a
// failing one reported, and the real program's help, version and usage errors with their statuses.
#include "MainWindowFixture.h"
#include "app/TCommandLine.h"
#include "app/TPageFrameAdapter.h"
#include "app/uFileNameBytes.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <fstream>
#include <unistd.h>

namespace
{

// One command line and what the parser must make of it. Args leaves out the program's name, which
// the test puts in front.
struct TParseCase {
    std::vector<std::string> Args;
    TCommandLine::TAction Action;
    QStringList Files;
    bool ReadOnly;
};

} // namespace

TEST(CommandLineTest, TellsOptionsFromFiles)
{
    using A = TCommandLine::TAction;
    // Files are collected whatever the action is, as "-x f" shows: an error that still lists f. An
    // unknown option outweighs --help. The first -- ends the options and is dropped; a second one
    // is a file like any other word, so "a -- --help -x --" gives the four files a, --help, -x and
    // --.
    const TParseCase cases[] = {
        { {}, A::Run, {}, false },
        { { "a.bin", "--read-only", "b.bin" }, A::Run, { "a.bin", "b.bin" }, true },
        // Qt's own option names are files, and so is every word after --.
        { { "-reverse", "-style", "fusion", "-style=x", "-platform" }, A::Run,
            { "-reverse", "-style", "fusion", "-style=x", "-platform" }, false },
        { { "a", "--", "--help", "-x", "--" }, A::Run, { "a", "--help", "-x", "--" }, false },
        { { "-" }, A::Run, { "-" }, false },
        { { "--help" }, A::Help, {}, false },
        { { "f", "-h" }, A::Help, { "f" }, false },
        { { "--version" }, A::Version, {}, false },
        { { "-v", "--read-only" }, A::Version, {}, true },
        { { "--bogus" }, A::Error, {}, false },
        { { "-x", "f" }, A::Error, { "f" }, false },
        { { "--read-only=yes" }, A::Error, {}, false },
        { { "--help", "--bogus" }, A::Error, {}, false },
    };
    for (const TParseCase& c : cases) {
        std::vector<std::string> args = { "quillon" };
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TCommandLine commandLine(args);
        const std::string where = ::testing::PrintToString(c.Args);
        EXPECT_EQ(commandLine.Action(), c.Action) << where;
        EXPECT_EQ(commandLine.Files(), c.Files) << where;
        EXPECT_EQ(commandLine.ReadOnly(), c.ReadOnly) << where;
        // Both sides are booleans: the error text must be filled exactly when the action is Error,
        // and empty for the three others.
        EXPECT_EQ(commandLine.ErrorText().isEmpty(), c.Action != A::Error) << where;
    }
}

TEST(CommandLineTest, ResetSettingsIsAnOptionBesideTheFiles)
{
    // The option stands between a file and another option, so the test also shows that its place
    // does not matter and that it takes no value from the next word.
    const std::vector<std::string> reset = { "quillon", "a.bin", "--reset-settings", "--read-only" };
    const TCommandLine withIt(reset);
    EXPECT_EQ(withIt.Action(), TCommandLine::TAction::Run);
    EXPECT_TRUE(withIt.ResetSettings());
    EXPECT_TRUE(withIt.ReadOnly());
    EXPECT_EQ(withIt.Files(), QStringList { "a.bin" });
    const std::vector<std::string> plain = { "quillon", "a.bin" };
    EXPECT_FALSE(TCommandLine(plain).ResetSettings());
    EXPECT_TRUE(TCommandLine::HelpText().contains(QStringLiteral("--reset-settings")));
}

TEST(CommandLineTest, FileNamesKeepEveryByte)
{
    // Utf8 marks the names that must read as ordinary text. For the others only the way there and
    // back is checked, since their QString form is an internal matter of the two functions.
    const struct {
        std::string Bytes;
        bool Utf8;
    } cases[] = {
        { "plain.bin", true }, { "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80.bin", true },
        { "caf\xe9.bin", false }, // Latin-1
        { "\xe2\x82", false }, // cut short
        { "\xc0\xaf", false }, // overlong '/'
        { "\xed\xa0\x80", false }, // an encoded surrogate
        { "\xf4\x90\x80\x80", false }, // past U+10FFFF
        { "\xff\xfe\x80x", false },
        { "\xf0\x9f\x98\x80\xe9", false }, // a valid four-byte character before an escaped byte
        { "\xf0\x90\x82\x80\xe9", false }, // U+10080, whose low surrogate is in the escapes' range
    };
    // The last case is the hard one. U+10080 is 0x80 past U+10000 and becomes the pair D800 DC80
    // in a QString. The way back must see the pair as one character before it takes a low
    // surrogate for an escaped byte, or the name comes out with other bytes.
    for (const auto& c : cases) {
        const QString name = FileNameFromBytes(c.Bytes);
        EXPECT_EQ(FileNameToBytes(name), c.Bytes) << c.Bytes;
        if (c.Utf8) {
            EXPECT_EQ(name, QString::fromUtf8(c.Bytes.data(), qsizetype(c.Bytes.size()))) << c.Bytes;
        }
    }
    // Names from anywhere else (the open dialog) go out as UTF-8; a stray surrogate as U+FFFD.
    EXPECT_EQ(FileNameToBytes(QStringLiteral("\u00e9")), "\xc3\xa9");
    EXPECT_EQ(FileNameToBytes(QString(QChar(0xD800))), "\xef\xbf\xbd");
}

// The tests here open real files: the window's pages come from TPageFrameAdapter instead of the
// FakePage that other tests use.
class CommandLineOpenTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CreateWindow([] { return std::make_unique<TPageFrameAdapter>(); });
    }

    std::string Write(const std::string& AName, size_t ASize)
    {
        // The path is joined as bytes, because a name such as the Latin-1 one below is not valid
        // UTF-8 and must reach the disk unconverted. The stream is a temporary and closes at the
        // end of its statement, so the file is complete when the path is returned.
        const std::string path = Dir.path().toStdString() + "/" + AName;
        std::ofstream(path, std::ios::binary) << std::string(ASize, 'q');
        return path;
    }

    TCommandLine Open(std::vector<std::string> AArgs)
    {
        // AArgs is a copy, so the program's name can be put in front without touching the caller's
        // list.
        AArgs.insert(AArgs.begin(), "quillon");
        TCommandLine commandLine(AArgs);
        EXPECT_EQ(commandLine.Action(), TCommandLine::TAction::Run);
        commandLine.OpenFiles(*Window);
        return commandLine;
    }
};

TEST_F(CommandLineOpenTest, OpensEveryFileInOrderAndReportsTheOneThatFails)
{
    // The escape ends at the dot, which is no hexadecimal digit; a letter from a to f there would
    // be read as part of the byte.
    const std::string latin1 = "caf\xe9.bin";
    Write("one.bin", 16);
    Write(latin1, 300);
    Write("-reverse", 8);
    Write("two.bin", 4);
    // Bare names, as typed in the folder that holds them.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    Open({ "one.bin", latin1, "-reverse", "missing.bin", "two.bin" });
    // The current folder belongs to the whole process, so it is put back before the checks, where
    // a failed ASSERT would leave the test early.
    QDir::setCurrent(before);
    EXPECT_EQ(TabCaptions(), (QStringList { "one.bin", FileNameFromBytes(latin1), "-reverse", "two.bin" }))
        << "a failed open must not stop the rest";
    // This must stop the test when it fails, because the next line reads the first error.
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("missing.bin"))) << Errors[0].toStdString();
    for (int i = 0; i < Window->PageCount(); ++i)
        EXPECT_FALSE(Window->FrameAt(i)->ReadOnly()) << i;
    // QTemporaryDir removes by QString names, which cannot spell this one.
    Window.reset();
    ::unlink((Dir.path().toStdString() + "/" + latin1).c_str());
}

TEST_F(CommandLineOpenTest, ReadOnlyOpensEveryPageReadOnly)
{
    // The elements of a braced list are evaluated from left to right, and all of them before the
    // call, so both files exist when Open starts.
    Open({ "--read-only", Write("a.bin", 16), Write("b.bin", 16) });
    ASSERT_EQ(Window->PageCount(), 2);
    EXPECT_TRUE(Window->FrameAt(0)->ReadOnly());
    EXPECT_TRUE(Window->FrameAt(1)->ReadOnly());
    EXPECT_EQ(Window->StatusPanelText(0), QStringLiteral("ReadOnly"));
}

namespace
{

struct TProgramRun {
    // Stays -1 for a program that crashed or did not end normally, which no expected status can be
    // mistaken for.
    int Status = -1;
    QString Out;
    QString Err;
};

// Runs a program of the build with no display at all: help, version and usage errors must not
// need one.
TProgramRun RunProgram(const QString& AProgram, const QStringList& AArgs)
{
    // The child gets a copy of this process's environment without the two display variables. The
    // platform is forced to xcb, which overrides an offscreen setting inherited from the test run:
    // a program that started its GUI here would fail instead of passing unnoticed.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.start(AProgram, AArgs);
    EXPECT_TRUE(process.waitForFinished(30000)) << AProgram.toStdString();
    TProgramRun run;
    // An exit code has a meaning only after a normal exit, so a crash is turned into -1.
    run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString ReadText(const QString& APath)
{
    QFile file(APath);
    // A file that cannot be opened is reported by its path here; the text is then empty, and the
    // caller's checks fail as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << APath.toStdString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(CommandLineProgramTest, HelpVersionAndUnknownOptions)
{
    const TProgramRun help = RunProgram(QStringLiteral(QUILLON_PATH), { QStringLiteral("--help") });
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Usage: quillon [options] [FILE...]\n"))) << help.Out.toStdString();
    EXPECT_TRUE(help.Out.contains(QStringLiteral("--read-only")));
    // Help that was asked for goes to the standard output alone. After a usage error the same text
    // is expected on the error output, which is why this run is kept for the comparison below.
    EXPECT_EQ(help.Err, QString());

    const TProgramRun version = RunProgram(QStringLiteral(QUILLON_PATH), { QStringLiteral("--version") });
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, QStringLiteral("Quillon 1.0.0.1\n"));

    for (const QString& wrong : { QStringLiteral("--bogus"), QStringLiteral("-x") }) {
        const TProgramRun run = RunProgram(QStringLiteral(QUILLON_PATH), { QStringLiteral("a.bin"), wrong });
        EXPECT_EQ(run.Status, 2) << wrong.toStdString();
        EXPECT_EQ(run.Out, QString()) << wrong.toStdString();
        // The message names the option without its dashes: "--bogus" has its last dash at 1,
        // leaving "bogus", and "-x" leaves "x". An option with a dash inside would be cut too far,
        // "--read-only" to "only", so this list must not hold one.
        EXPECT_TRUE(run.Err.startsWith(
            QStringLiteral("quillon: Unknown option '%1'.\n").arg(wrong.mid(wrong.lastIndexOf('-') + 1))))
            << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(help.Out)) << "the usage follows the error";
    }
}

// The manual pages list every option the programs' --help lists.
TEST(CommandLineProgramTest, ManualPagesNameEveryOptionOfTheHelp)
{
    const struct {
        const char* Program;
        const char* Manual;
    } pages[] = {
        { QUILLON_PATH, QUILLON_SOURCE_DIR "/data/quillon.1.in" },
        { QUILLON_DUMP_PATH, QUILLON_SOURCE_DIR "/data/quillon-dump.1.in" },
    };
    // The lookbehind refuses a dash that follows a letter, a digit, an underscore or another dash.
    // So "--read-only" is found once and whole, without a second match at "-only", and a
    // hyphenated word in the descriptions is not taken for an option.
    const QRegularExpression option(QStringLiteral(R"((?<![\w-])--?[a-z][a-z-]*)"));
    for (const auto& page : pages) {
        const TProgramRun help = RunProgram(QString::fromUtf8(page.Program), { QStringLiteral("--help") });
        ASSERT_EQ(help.Status, 0) << page.Program;
        QString manual = ReadText(QString::fromUtf8(page.Manual));
        // Manual sources write a dash as \-, so \-\-read\-only has to become --read-only before it
        // can be compared with the help.
        manual.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        for (auto it = option.globalMatch(help.Out); it.hasNext();) {
            const QString name = it.next().captured();
            EXPECT_TRUE(manual.contains(name)) << page.Manual << " does not name " << name.toStdString();
        }
    }
}
