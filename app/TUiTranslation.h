// TUiTranslation: the language of the window. The program's texts are written in Chinese (menus)
// and English (messages); for any other language than Chinese the English translation is installed.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QTranslator;

enum class TUiLanguage { Chinese, English };

class TUiTranslation
{
public:
    // Installs the translation ALanguage needs in the running application (none for Chinese);
    // removes it again when destroyed.
    explicit TUiTranslation(TUiLanguage ALanguage);
    ~TUiTranslation();
    TUiTranslation(const TUiTranslation&) = delete;
    TUiTranslation& operator=(const TUiTranslation&) = delete;

    bool Installed() const { return FTranslator != nullptr; }

    // The language for the user's languages in order of preference, as QLocale::uiLanguages
    // gives them: Chinese for Chinese and for the plain C/POSIX locale, English for the rest.
    static TUiLanguage ForUiLanguages(const QStringList& AUiLanguages);
    // The English translation of ASource (a text of AContext as written), whichever language the
    // window shows; empty when the translation has none or no application runs. Loads the
    // translation once per application, which owns it.
    static QString English(const char* AContext, const QString& ASource);
    // "zh" or "en", as --lang takes them; false for anything else.
    static bool FromCode(const QString& ACode, TUiLanguage& ALanguage);

private:
    std::unique_ptr<QTranslator> FTranslator;
};
