// The main window fixture: seams answered from fields of the test.
#include "MainWindowFixture.h"

#include "app/TQuillonApplication.h"

#include <QFile>

void MainWindowFixture::SetUp()
{
    ASSERT_TRUE(Dir.isValid());
    FakePage::SaveLog().clear();
    FakePage::LockedFiles().clear();
    TQuillonApplication::ErrorBoxHandler = [this](const QString& AMessage) { Errors << AMessage; };
    Window = std::make_unique<TdlgHexEditor>([] { return std::make_unique<FakePage>(); });
    Window->OnOpenDialog = [this] { return DialogFiles; };
    Window->OnSaveDialog = [this] {
        ++SaveDialogCalls;
        return SaveDialogPath;
    };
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

QStringList MainWindowFixture::TabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < Window->PageCount(); ++i)
        captions << Window->TabCaption(i);
    return captions;
}
