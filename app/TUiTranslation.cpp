// Choosing the window's language and loading its compiled translation: from the installed data
// folder when one is there, so a newer translation can be dropped in, else from the program itself.
#include "app/TUiTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace
{

const QString TranslationFile = QStringLiteral("quillon_en");
// The name of the English translation the application keeps for English(); it is not installed.
const QString EnglishLookup = QStringLiteral("EnglishLookup");

// <prefix>/bin/quillon finds <prefix>/share/quillon/translations.
QString InstalledFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/quillon/translations"));
}

// The English translation, or null when neither the installed one nor the built-in one loads.
std::unique_ptr<QTranslator> LoadEnglish()
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(TranslationFile, InstalledFolder())
        && !translator->load(TranslationFile, QStringLiteral(":/i18n")))
        return nullptr;
    return translator;
}

} // namespace

TUiTranslation::TUiTranslation(TUiLanguage ALanguage)
{
    if (ALanguage == TUiLanguage::Chinese)
        return;
    FTranslator = LoadEnglish();
    if (FTranslator)
        QCoreApplication::installTranslator(FTranslator.get());
}

QString TUiTranslation::English(const char* AContext, const QString& ASource)
{
    // The application object owns the lookup copy, so it goes with the application rather than
    // among the program's statics after it; an empty one stands for a translation that did not load.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return {};
    auto* english = app->findChild<QTranslator*>(EnglishLookup, Qt::FindDirectChildrenOnly);
    if (!english) {
        std::unique_ptr<QTranslator> loaded = LoadEnglish();
        english = loaded ? loaded.release() : new QTranslator;
        english->setObjectName(EnglishLookup);
        english->setParent(app);
    }
    return english->translate(AContext, ASource.toUtf8().constData());
}

TUiTranslation::~TUiTranslation()
{
    if (FTranslator)
        QCoreApplication::removeTranslator(FTranslator.get());
}

TUiLanguage TUiTranslation::ForUiLanguages(const QStringList& AUiLanguages)
{
    // Only the first choice counts: a Chinese user who also reads English sees the menus as written.
    const QString first = AUiLanguages.value(0, QStringLiteral("C"));
    if (first == QLatin1String("C") || first == QLatin1String("POSIX") || first.startsWith(QLatin1String("zh")))
        return TUiLanguage::Chinese;
    return TUiLanguage::English;
}

bool TUiTranslation::FromCode(const QString& ACode, TUiLanguage& ALanguage)
{
    if (ACode == QLatin1String("zh"))
        ALanguage = TUiLanguage::Chinese;
    else if (ACode == QLatin1String("en"))
        ALanguage = TUiLanguage::English;
    else
        return false;
    return true;
}
