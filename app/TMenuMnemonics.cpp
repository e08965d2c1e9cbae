// Menu mnemonics: choosing a free letter per menu from each entry's English name and writing it
// into the caption in the style of the caption's language.
#include "app/TMenuMnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace MenuMnemonics
{

namespace
{

    const char* const MnemonicProperty = "Mnemonic";

    // Captions with ideographs get the bracketed letter; Latin captions mark a letter of their own.
    bool Ideographic(const QString& AText)
    {
        for (QChar c : AText)
            if (c.unicode() >= 0x2E80)
                return true;
        return false;
    }

    bool HasMnemonic(const QString& ACaption)
    {
        return !Marked(ACaption).isNull();
    }

    bool Eligible(QChar AChar)
    {
        const char16_t c = AChar.toUpper().unicode();
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    }

    bool WordStart(const QString& AText, qsizetype AIndex)
    {
        return AIndex == 0 || !AText[AIndex - 1].isLetterOrNumber();
    }

    // The index in ACaption where the letter is marked: a word's first letter if one is ALetter.
    qsizetype LetterIndex(const QString& ACaption, QChar ALetter)
    {
        qsizetype any = -1;
        for (qsizetype i = 0; i < ACaption.size(); ++i) {
            if (ACaption[i].toUpper() != ALetter)
                continue;
            if (WordStart(ACaption, i))
                return i;
            if (any < 0)
                any = i;
        }
        return any;
    }

    // The caption an entry shows before the tab that separates its shortcut.
    QString Head(const QString& AText)
    {
        return AText.section(QLatin1Char('\t'), 0, 0);
    }

    QString Tail(const QString& AText)
    {
        const qsizetype tab = AText.indexOf(QLatin1Char('\t'));
        return tab < 0 ? QString() : AText.mid(tab);
    }

    void AssignEntries(const QList<QAction*>& AEntries, const TEnglishName& AName)
    {
        // Letters the menu already shows are kept: the recent files' digits, entries done before.
        QSet<QChar> taken;
        for (const QAction* entry : AEntries) {
            const QString caption = Head(entry->text());
            if (!Of(entry).isNull())
                taken.insert(Of(entry));
            else if (HasMnemonic(caption))
                taken.insert(Marked(caption));
        }
        for (QAction* entry : AEntries) {
            if (entry->isSeparator())
                continue;
            const QString caption = Head(entry->text());
            if (Of(entry).isNull() && !HasMnemonic(caption)) {
                const QString name = Ideographic(caption) ? AName(entry) : caption;
                const QChar letter = Choose(name, taken);
                if (!letter.isNull()) {
                    taken.insert(letter);
                    entry->setProperty(MnemonicProperty, QString(letter));
                    entry->setText(WithMnemonic(caption, letter) + Tail(entry->text()));
                }
            }
            if (entry->menu())
                Assign(entry->menu(), AName);
        }
    }

} // namespace

QString WithMnemonic(const QString& ACaption, QChar ALetter)
{
    if (ALetter.isNull() || HasMnemonic(ACaption))
        return ACaption;
    if (Ideographic(ACaption)) {
        // "打开(&O)...": the letter goes before a closing ellipsis.
        QString caption = ACaption;
        qsizetype at = caption.size();
        for (const QString& dots : { QStringLiteral("..."), QStringLiteral("…") })
            if (caption.endsWith(dots))
                at = caption.size() - dots.size();
        return caption.insert(at, QStringLiteral("(&%1)").arg(ALetter));
    }
    const qsizetype at = LetterIndex(ACaption, ALetter);
    if (at < 0)
        return ACaption;
    QString caption = ACaption;
    return caption.insert(at, QLatin1Char('&'));
}

QChar Marked(const QString& ACaption)
{
    // The first single '&' marks the letter after it; "&&" is a literal ampersand and is skipped whole.
    for (qsizetype i = 0; i + 1 < ACaption.size(); ++i) {
        if (ACaption[i] != QLatin1Char('&'))
            continue;
        if (ACaption[i + 1] != QLatin1Char('&'))
            return ACaption[i + 1].toUpper();
        ++i;
    }
    return {};
}

QString Plain(const QString& ACaption)
{
    static const QRegularExpression bracketed(QStringLiteral("\\(&[^&]\\)"));
    QString text = ACaption;
    text.remove(bracketed);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

QChar Choose(const QString& AEnglishName, const QSet<QChar>& ATaken)
{
    const QString name = Plain(AEnglishName);
    for (bool wordStartsOnly : { true, false })
        for (qsizetype i = 0; i < name.size(); ++i) {
            const QChar letter = name[i].toUpper();
            if (Eligible(letter) && !ATaken.contains(letter) && (!wordStartsOnly || WordStart(name, i)))
                return letter;
        }
    return {};
}

void Assign(QMenu* AMenu, const TEnglishName& AName)
{
    AssignEntries(AMenu->actions(), AName);
}

void Assign(QMenuBar* ABar, const TEnglishName& AName)
{
    AssignEntries(ABar->actions(), AName);
}

QChar Of(const QAction* AEntry)
{
    const QString letter = AEntry->property(MnemonicProperty).toString();
    return letter.isEmpty() ? QChar() : letter[0];
}

} // namespace MenuMnemonics
