// Menu mnemonics: every entry of a menu gets a letter of its own, underlined, that Alt (on the
// menu bar) or the letter alone (in an open menu) reaches it by. Chinese captions carry the
// letter in brackets after the text, "打开(&O)...", the way Chinese desktop programs show it;
// English ones mark a letter of the word, "&Open...".
#pragma once

#include <QChar>
#include <QSet>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace MenuMnemonics
{

// The caption with the mnemonic ALetter (an upper-case letter or digit; none when null). A
// caption that already has one, or whose text lacks the letter, stays as it is.
QString WithMnemonic(const QString& ACaption, QChar ALetter);
// The letter ACaption marks as its mnemonic, upper-case ("&File", "文件(&F)": F); null when it
// marks none ("A && B" is a literal ampersand).
QChar Marked(const QString& ACaption);
// The caption as read: without the mnemonic's "(&X)" or "&", with "&&" as one "&".
QString Plain(const QString& ACaption);
// The first letter of AEnglishName not in ATaken, word starts first; null when none is free.
QChar Choose(const QString& AEnglishName, const QSet<QChar>& ATaken);

// The English name of an entry, for choosing its letter whatever the language shown.
using TEnglishName = std::function<QString(QAction* AEntry)>;
// Gives every entry of AMenu (and of its submenus) a letter; the letter is kept in the entry's
// "Mnemonic" property, so captions written again later (SyncEntry) keep it.
void Assign(QMenu* AMenu, const TEnglishName& AName);
void Assign(QMenuBar* ABar, const TEnglishName& AName);
// The mnemonic kept for AEntry, null when it has none.
QChar Of(const QAction* AEntry);

} // namespace MenuMnemonics
