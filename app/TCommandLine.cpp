// The command line: files and options told apart here, the options themselves parsed and described
// by QCommandLineParser. Qt gets none of the user's arguments, so its own option names are files.
#include "app/TCommandLine.h"

#include "app/TQuillonApplication.h"
#include "app/uFileNameBytes.h"
#include "app/uMain.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>
#include <array>
#include <string_view>

namespace
{

// Every option Qt applications take for themselves. Here such a word is a file name: a user who
// types it means the file, and Qt never sees it (the application is made with the program name only).
constexpr std::array<std::string_view, 37> QtOptionNames = { "-background", "-bg", "-btn", "-button", "-cmap",
    "-display", "-dograb", "-fg", "-fn", "-font", "-foreground", "-geometry", "-icon", "-im", "-inputstyle", "-name",
    "-ncols", "-nograb", "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qmljsdebugger",
    "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-reverse", "-session", "-style", "-stylesheet", "-sync",
    "-testability", "-title", "-visual", "-widgetcount", "-nocrashhandler", "-dialogs" };

bool IsQtOptionName(std::string_view AArgument)
{
    // Qt also takes "-style=fusion" and the like.
    const std::string_view name = AArgument.substr(0, AArgument.find('='));
    return std::find(QtOptionNames.begin(), QtOptionNames.end(), name) != QtOptionNames.end();
}

bool IsOption(std::string_view AArgument)
{
    return AArgument.size() > 1 && AArgument[0] == '-' && !IsQtOptionName(AArgument);
}

const QCommandLineOption& HelpOption()
{
    static const QCommandLineOption option(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Print this text and exit."));
    return option;
}

const QCommandLineOption& VersionOption()
{
    static const QCommandLineOption option(
        { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Print the version and exit."));
    return option;
}

const QCommandLineOption& ReadOnlyOption()
{
    static const QCommandLineOption option(
        QStringLiteral("read-only"), QStringLiteral("Open the files read-only: every edit is refused."));
    return option;
}

const QCommandLineOption& ResetSettingsOption()
{
    static const QCommandLineOption option(QStringLiteral("reset-settings"),
        QStringLiteral("Start from the default settings: forget the window's size and place, the view's "
                       "setup and the recent files."));
    return option;
}

const QCommandLineOption& LanguageOption()
{
    static const QCommandLineOption option(QStringLiteral("lang"),
        QStringLiteral("The language of the window: zh (Chinese) or en (English). By default "
                       "Chinese for Chinese and C locales, English for any other."),
        QStringLiteral("LANG"));
    return option;
}

// An option written without "=" whose value is then the next argument, whatever it looks like.
bool TakesNextArgument(std::string_view AArgument)
{
    for (const QCommandLineOption* option : { &LanguageOption() }) {
        for (const QString& name : option->names()) {
            const QString dashed = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
            if (AArgument == dashed.toStdString())
                return true;
        }
    }
    return false;
}

void DescribeTo(QCommandLineParser& AParser)
{
    AParser.setApplicationDescription(
        QStringLiteral("Quillon, a hex editor: shows files of any size as rows of bytes and edits them in place."));
    AParser.addOption(HelpOption());
    AParser.addOption(VersionOption());
    AParser.addOption(ReadOnlyOption());
    AParser.addOption(ResetSettingsOption());
    AParser.addOption(LanguageOption());
    AParser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("Files to open, one tab each, in order. Every argument after --, and every "
                       "name Qt programs take as their own option (-reverse, -style, ...), is a file."),
        QStringLiteral("[FILE...]"));
}

} // namespace

TCommandLine::TCommandLine(const std::vector<std::string>& AArguments)
{
    Parse(AArguments);
}

TCommandLine::TCommandLine(int argc, const char* const* argv)
    : TCommandLine(std::vector<std::string>(argv, argv + argc))
{
}

QStringList TCommandLine::TakeFiles(const std::vector<std::string>& AArguments)
{
    // Files are picked out here, before any conversion to text that could change their bytes;
    // the rest, the options with their values, goes to the parser.
    QStringList options = { QStringLiteral("quillon") };
    const auto text = [](const std::string& AArgument) {
        return QString::fromLocal8Bit(AArgument.data(), qsizetype(AArgument.size()));
    };
    bool filesOnly = false;
    for (size_t i = 1; i < AArguments.size(); ++i) {
        const std::string& argument = AArguments[i];
        if (!filesOnly && argument == "--") {
            filesOnly = true;
        } else if (!filesOnly && IsOption(argument)) {
            options << text(argument);
            if (TakesNextArgument(argument) && i + 1 < AArguments.size())
                options << text(AArguments[++i]);
        } else {
            FFiles << FileNameFromBytes(argument);
        }
    }
    return options;
}

void TCommandLine::Parse(const std::vector<std::string>& AArguments)
{
    const QStringList options = TakeFiles(AArguments);
    QCommandLineParser parser;
    DescribeTo(parser);
    if (!parser.parse(options)) {
        FAction = TAction::Error;
        FError = parser.errorText();
        return;
    }
    if (parser.isSet(HelpOption()))
        FAction = TAction::Help;
    else if (parser.isSet(VersionOption()))
        FAction = TAction::Version;
    FReadOnly = parser.isSet(ReadOnlyOption());
    FResetSettings = parser.isSet(ResetSettingsOption());
    if (parser.isSet(LanguageOption())) {
        const QString code = parser.value(LanguageOption());
        TUiLanguage language;
        if (!TUiTranslation::FromCode(code, language)) {
            FAction = TAction::Error;
            FError = QStringLiteral("Unknown language '%1' for --lang: use zh or en.").arg(code);
            return;
        }
        FLanguage = language;
    }
}

QString TCommandLine::HelpText()
{
    QCommandLineParser parser;
    DescribeTo(parser);
    // Without an application object the parser cannot know the program's name; the usage line
    // names the installed command, as the manual page does.
    const QString text = parser.helpText();
    return QStringLiteral("Usage: quillon [options] [FILE...]\n") + text.section(QLatin1Char('\n'), 1);
}

QString TCommandLine::VersionText()
{
    return QStringLiteral("Quillon " QUILLON_VERSION "\n");
}

int TCommandLine::Report(std::FILE* AOut, std::FILE* AErr) const
{
    const auto print = [](std::FILE* AFile, const QString& AText) {
        std::fputs(AText.toLocal8Bit().constData(), AFile);
        std::fflush(AFile);
    };
    switch (FAction) {
    case TAction::Help:
        print(AOut, HelpText());
        return 0;
    case TAction::Version:
        print(AOut, VersionText());
        return 0;
    case TAction::Error:
        print(AErr, QStringLiteral("quillon: %1\n\n").arg(FError) + HelpText());
        return 2;
    case TAction::Run:
        break;
    }
    return -1;
}

void TCommandLine::OpenFiles(TdlgHexEditor& AWindow) const
{
    for (const QString& file : FFiles)
        TQuillonApplication::Guard([&] { AWindow.OpenDocument(file, FReadOnly); });
}
