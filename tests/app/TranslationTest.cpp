// The window's language: Chinese as written for Chinese and C locales, the English translation
// for any other; every Chinese text of the window, its menus and dialogs has a finished translation.
#include "MainWindowFixture.h"
#include "app/TCommandLine.h"
#include "app/TMenuMnemonics.h"
#include "app/TUiTranslation.h"
#include "app/uDataFrame.h"
#include "app/uFindData.h"
#include "app/TPageFrameAdapter.h"
#include "app/uSelections.h"
#include "view/TKvHexView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

// Checks how the language is chosen, what an installed translation does to the windows, and that
// the translation file is complete. Locale lists and the command line are tested as plain tables.
// The window tests create a TUiTranslation first and the widgets afterwards, then gather the texts
// of those widgets and look for Chinese characters. The last test reads the translation source
// file itself, so it also covers entries that no tested window shows.
TEST(UiLanguageTest, ChineseForChineseAndCLocalesEnglishForTheRest)
{
    const struct {
        QStringList UiLanguages;
        TUiLanguage Expected;
    } cases[] = {
        { { "en-US", "en-Latn-US", "en" }, TUiLanguage::English },
        { { "de-DE", "de" }, TUiLanguage::English },
        { { "zh-CN", "zh-Hans-CN", "zh" }, TUiLanguage::Chinese },
        { { "zh-TW" }, TUiLanguage::Chinese },
        { { "C" }, TUiLanguage::Chinese },
        { {}, TUiLanguage::Chinese },
        // Only the first choice counts.
        { { "de", "zh-CN" }, TUiLanguage::English },
        { { "zh-CN", "en-US" }, TUiLanguage::Chinese },
    };
    // An empty list counts as Chinese, just like "C". The list { "de", "zh-CN" } gives English
    // because its first entry alone decides.
    for (const auto& c : cases)
        EXPECT_EQ(TUiTranslation::ForUiLanguages(c.UiLanguages), c.Expected) << c.UiLanguages.join(',').toStdString();
}

TEST(UiLanguageTest, LangOptionOverridesTheLocale)
{
    // An absent option leaves the language empty, which differs from naming either one. The word
    // after --lang is taken as its value, so "en" does not end up among the files; an unknown or
    // missing value is an error and sets no language.
    const struct {
        std::vector<std::string> Args;
        TCommandLine::TAction Action;
        std::optional<TUiLanguage> Language;
        QStringList Files;
    } cases[] = {
        { { "quillon", "a" }, TCommandLine::TAction::Run, std::nullopt, { "a" } },
        { { "quillon", "--lang", "en", "a" }, TCommandLine::TAction::Run, TUiLanguage::English, { "a" } },
        { { "quillon", "--lang=zh" }, TCommandLine::TAction::Run, TUiLanguage::Chinese, {} },
        { { "quillon", "--lang", "fr" }, TCommandLine::TAction::Error, std::nullopt, {} },
        { { "quillon", "--lang" }, TCommandLine::TAction::Error, std::nullopt, {} },
    };
    for (const auto& c : cases) {
        const TCommandLine commandLine(c.Args);
        const std::string where = ::testing::PrintToString(c.Args);
        EXPECT_EQ(commandLine.Action(), c.Action) << where;
        EXPECT_EQ(commandLine.Language(), c.Language) << where;
        EXPECT_EQ(commandLine.Files(), c.Files) << where;
    }
}

class TranslationTest : public MainWindowFixture
{
protected:
    // The texts a user reads on W and its children: titles, captions, tool tips.
    static QStringList VisibleTexts(QWidget* AWidget)
    {
        QStringList texts = { AWidget->windowTitle() };
        for (QMenu* menu : AWidget->findChildren<QMenu*>())
            texts << menu->title();
        // findChildren searches all levels, so entries of nested menus are included.
        for (QAction* action : AWidget->findChildren<QAction*>())
            texts << action->text() << action->toolTip();
        for (QAbstractButton* button : AWidget->findChildren<QAbstractButton*>())
            texts << button->text();
        for (QLabel* label : AWidget->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    static QStringList Chinese(const QStringList& ATexts)
    {
        // One Han character anywhere in a text is enough for a match, so partly translated texts
        // are kept too. Comparing the result with an empty list makes a failure print the
        // offending texts.
        static const QRegularExpression han(QStringLiteral("\\p{Han}"));
        return ATexts.filter(han);
    }
};

TEST_F(TranslationTest, EnglishLoadsForEnUsOnly)
{
    const struct {
        const char* Locale;
        bool Loaded;
        QString FileMenu;
    } cases[] = {
        { "en_US", true, "File" },
        { "zh_CN", false, "文件" },
        { "C", false, "文件" },
    };
    for (const auto& c : cases) {
        // Lives for one pass only, so the English of the first case is gone before the Chinese
        // cases create their windows.
        const TUiTranslation translation(TUiTranslation::ForUiLanguages(QLocale(c.Locale).uiLanguages()));
        EXPECT_EQ(translation.Installed(), c.Loaded) << c.Locale;
        CreateWindow([] { return std::make_unique<FakePage>(); });
        ASSERT_FALSE(Window->menuBar()->actions().isEmpty());
        // The expected texts carry no mnemonic marks, so the menu's title is compared in its plain
        // form.
        EXPECT_EQ(MenuMnemonics::Plain(Window->menuBar()->actions().first()->text()), c.FileMenu) << c.Locale;
    }
}

TEST_F(TranslationTest, NoChineseTextIsLeftInEnglish)
{
    // Declared before all the windows below, so that each of them is built with English in place.
    const TUiTranslation translation(TUiLanguage::English);
    ASSERT_TRUE(translation.Installed());
    CreateWindow([] { return std::make_unique<TPageFrameAdapter>(); });
    EXPECT_EQ(Chinese(VisibleTexts(Window.get())), QStringList());
    TdlgFindData find;
    EXPECT_EQ(Chinese(VisibleTexts(&find)), QStringList());
    TdlgSelections selections(nullptr);
    EXPECT_EQ(Chinese(VisibleTexts(&selections)), QStringList());
    // The hint for an empty view is a property of the hex view and not a label, so VisibleTexts
    // does not gather it and it is compared on its own.
    TPageFrame page(nullptr);
    EXPECT_EQ(QString::fromStdU16String(page.HexView()->NoDataText()),
        QStringLiteral("Open a file from the menu or drop one here from the file manager"));
}

// The English lookup copy belongs to the application, one for its whole life, so it never
// outlives it among the program's statics.
TEST(UiTranslationTest, EnglishLookupIsKeptByTheApplication)
{
    // Counts only the translators that are direct children of the application object, the place
    // where the lookup copy is kept.
    const auto kept
        = [] { return QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly).size(); };
    EXPECT_EQ(TUiTranslation::English("TdlgHexEditor", QStringLiteral("文件")), QStringLiteral("File"));
    EXPECT_EQ(kept(), 1);
    // A text without a translation comes back empty, not as the Chinese original, so a caller can
    // tell that it is missing.
    EXPECT_EQ(TUiTranslation::English("TdlgHexEditor", QStringLiteral("不在翻译中")), QString());
    EXPECT_EQ(kept(), 1) << "loaded once";
}

// lupdate leaves a new text "unfinished"; the build would ship it untranslated.
TEST(TranslationFileTest, EveryEntryIsTranslated)
{
    QFile file(QStringLiteral(QUILLON_SOURCE_DIR "/translations/quillon_en.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString source;
    int messages = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source")) {
            // Remembered until the translation element that follows it, so that a failure can name
            // the text it concerns.
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            // The attributes have to be read before readElementText, which moves the reader on to
            // the closing tag.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText();
            // A finished entry has no type attribute at all, so any value fails, not just
            // "unfinished".
            EXPECT_TRUE(type.isEmpty()) << source.toStdString() << " is " << type.toStdString();
            EXPECT_FALSE(text.trimmed().isEmpty()) << source.toStdString() << " has no translation";
        }
    }
    // The loop also ends when the XML is malformed, so without this check a broken file could pass
    // on the entries before the break.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(messages, 0) << "no message read: the file's layout is not what this test expects";
}
