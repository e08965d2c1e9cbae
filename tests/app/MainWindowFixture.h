// A main window over test pages, with its open / save dialogs, save prompt and error box answered
// by the test, and a folder of small files to open.
#pragma once

#include "FakePage.h"
#include "app/TCommand.h"
#include "app/uMain.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

// Readable failures for Qt strings.
inline void PrintTo(const QString& AValue, std::ostream* AOut)
{
    *AOut << '"' << AValue.toStdString() << '"';
}

class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the window by one over the pages AFactory makes, its dialogs answered as above.
    void CreateWindow(TdlgHexEditor::TPageFactory AFactory);
    // Creates a file of ASize bytes in the temporary folder and returns its path.
    QString MakeFile(const QString& AName, int ASize = 32);
    QString MissingFile() const;
    FakePage* Page(int AIndex) const;
    FakePage* ActivePage() const;
    // Runs a command the way its menu entry does.
    bool Run(const char* AName);
    TCommand* Cmd(const char* AName) const;
    // Whether the command is enabled once the window has updated its commands.
    bool Enabled(const char* AName);
    // The bytes of the file at APath.
    static QByteArray Contents(const QString& APath);
    QStringList TabCaptions() const;

    std::unique_ptr<TdlgHexEditor> Window;
    QTemporaryDir Dir;
    QStringList DialogFiles;
    QString SaveDialogPath;
    int SaveDialogCalls = 0;
    std::deque<QMessageBox::StandardButton> Answers;
    struct TPrompt {
        QString FileName;
        bool AskAll;
    };
    std::vector<TPrompt> Prompts;
    QStringList Errors;
};
