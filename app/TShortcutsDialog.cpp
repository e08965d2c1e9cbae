// The keyboard shortcuts window: a read-only table, sorted as the command table lists it.
#include "app/TShortcutsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// The rows are copied into table items here, once, so a later change to ARows does not show in an
// open dialog.
TShortcutsDialog::TShortcutsDialog(QWidget* AParent, const QList<TShortcutRow>& ARows)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("dlgShortcuts"));
    setWindowTitle(tr("键盘快捷键"));
    FTable = new QTableWidget(int(ARows.size()), 3, this);
    FTable->setObjectName(QStringLiteral("tblShortcuts"));
    FTable->setHorizontalHeaderLabels({ tr("命令"), tr("快捷键"), tr("类别") });
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->verticalHeader()->hide();
    // Rows keep the order of ARows, as sorting is never switched on; an empty list leaves just the
    // headings.
    for (int row = 0; row < ARows.size(); ++row) {
        const TShortcutRow& r = ARows[row];
        int column = 0;
        // This order must match the heading labels and the column count of 3 set above.
        for (const QString& text : { r.Command, r.Keys, r.Category })
            FTable->setItem(row, column++, new QTableWidgetItem(text));
    }
    // Runs after the filling because it measures the cells present; the width worked out below
    // builds on it.
    FTable->resizeColumnsToContents();
    FTable->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box emits rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTable);
    layout->addWidget(buttons);
    // Wide enough for the longest row without a horizontal scroll bar, never wider than the window.
    const int wanted = FTable->horizontalHeader()->length() + FTable->verticalScrollBar()->sizeHint().width() + 40;
    // Without a parent nothing caps the width; with wanted 700 and a parent 600 wide, the dialog
    // opens at 600.
    const int widest = AParent ? AParent->width() : wanted;
    resize(std::min(wanted, widest), 480);
}
