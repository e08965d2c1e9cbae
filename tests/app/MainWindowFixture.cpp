// The main window fixture: seams answered from fields of the test.
#include "MainWindowFixture.h"

#include "app/TQuillonApplication.h"
#include "view/TCharEncoder.h"

#include <QFile>
#include <QSettings>

void MainWindowFixture::SetUp()
{
    ASSERT_TRUE(Dir.isValid());
    FakePage::SaveLog().clear();
    FakePage::LockedFiles().clear();
    // The ANSI command names the code page in effect; a Latin one, whatever the test machine's locale.
    SetSystemAnsiCodePage(1252);
    TQuillonApplication::ErrorBoxHandler = [this](const QString& AMessage) { Errors << AMessage; };
    // Every window starts from no settings: no recent files or panels left by an earlier test.
    QSettings().clear();
    CreateWindow([] { return std::make_unique<FakePage>(); });
}

void MainWindowFixture::CreateWindow(TdlgHexEditor::TPageFactory AFactory)
{
    Window.reset();
    Window = std::make_unique<TdlgHexEditor>(std::move(AFactory));
    Window->OnOpenDialog = [this] { return DialogFiles; };
    Window->OnSaveDialog = [this] {
        ++SaveDialogCalls;
        return SaveDialogPath;
    };
    // No box may wait for a click: replacing is allowed, an unfinished save keeps its page.
    Window->OnConfirmReplace = [](const QString&) { return true; };
    Window->OnUnfinishedSave = [](const QString&) { return TUnfinishedAnswer::uaCancel; };
    Window->OnSavePrompt = [this](const QString& AFileName, bool AAskAll) {
        Prompts.push_back({ AFileName, AAskAll });
        if (Answers.empty())
            return QMessageBox::Cancel;
        QMessageBox::StandardButton answer = Answers.front();
        Answers.pop_front();
        return answer;
    };
}

void MainWindowFixture::TearDown()
{
    Window.reset();
    SetSystemAnsiCodePage(0);
    TQuillonApplication::ErrorBoxHandler = nullptr;
}

QString MainWindowFixture::MakeFile(const QString& AName, int ASize)
{
    QString path = Dir.filePath(AName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(ASize, '\x5A'));
    return path;
}

QString MainWindowFixture::MissingFile() const
{
    return Dir.filePath(QStringLiteral("no-such-file.bin"));
}

FakePage* MainWindowFixture::Page(int AIndex) const
{
    return static_cast<FakePage*>(Window->FrameAt(AIndex));
}

FakePage* MainWindowFixture::ActivePage() const
{
    return static_cast<FakePage*>(Window->ActiveFrame());
}

TCommand* MainWindowFixture::Cmd(const char* AName) const
{
    TCommand* command = Window->Command(QString::fromLatin1(AName));
    EXPECT_NE(command, nullptr) << AName;
    return command;
}

bool MainWindowFixture::Run(const char* AName)
{
    return Cmd(AName)->Execute();
}

bool MainWindowFixture::Enabled(const char* AName)
{
    Window->UpdateCommands();
    return Cmd(AName)->isEnabled();
}

QByteArray MainWindowFixture::Contents(const QString& APath)
{
    QFile file(APath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << APath.toStdString();
    return file.readAll();
}

QStringList MainWindowFixture::TabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < Window->PageCount(); ++i)
        captions << Window->TabCaption(i);
    return captions;
}
