// TCommandLine: what quillon was started with — its options through QCommandLineParser and the
// files to open, kept as the bytes the shell passed — and what to print or open for it.
#pragma once

#include "app/TUiTranslation.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class TdlgHexEditor;

class TCommandLine
{
public:
    enum class TAction { Run, Help, Version, Error };

    // AArguments as main receives them, the program's own name first.
    explicit TCommandLine(const std::vector<std::string>& AArguments);
    TCommandLine(int argc, const char* const* argv);

    TAction Action() const { return FAction; }
    bool ReadOnly() const { return FReadOnly; }
    // The settings of earlier runs are to be forgotten before the window is made.
    bool ResetSettings() const { return FResetSettings; }
    // The language --lang asks for; empty to follow the user's locale.
    std::optional<TUiLanguage> Language() const { return FLanguage; }
    // The files in the order given, as the window names them (see uFileNameBytes.h).
    const QStringList& Files() const { return FFiles; }
    QString ErrorText() const { return FError; }

    static QString HelpText();
    static QString VersionText();

    // For Help, Version and Error: prints the text where it belongs (the usage after the error on
    // AErr) and returns the exit status; for Run prints nothing and returns -1.
    int Report(std::FILE* AOut, std::FILE* AErr) const;
    // Opens every file in its own page, in order, as ReadOnly asks. A file that cannot be opened
    // is reported in the error box and the rest still open.
    void OpenFiles(TdlgHexEditor& AWindow) const;

private:
    // Keeps the files in FFiles and returns the program's name with the options.
    QStringList TakeFiles(const std::vector<std::string>& AArguments);
    void Parse(const std::vector<std::string>& AArguments);

    TAction FAction = TAction::Run;
    bool FReadOnly = false;
    bool FResetSettings = false;
    std::optional<TUiLanguage> FLanguage;
    QStringList FFiles;
    QString FError;
};
