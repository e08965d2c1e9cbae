// TShortcutsDialog: the keyboard shortcuts window (Help > Keyboard Shortcuts). It lists what the
// window's command table binds, so it cannot fall behind the keys themselves.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QTableWidget;

// One command with its keys: the command as its menu entry reads, the keys as the menu shows
// them (several joined by ", "), and the command's category.
struct TShortcutRow {
    QString Command;
    QString Keys;
    QString Category;
};

class TShortcutsDialog : public QDialog
{
    Q_OBJECT
public:
    TShortcutsDialog(QWidget* AParent, const QList<TShortcutRow>& ARows);

    QTableWidget* Table() const { return FTable; }

private:
    QTableWidget* FTable = nullptr;
};
