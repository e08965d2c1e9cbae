// The selection list window, its rows over the kept matches, and the main window's keeper of it.
#include "app/uSelections.h"

#include "document/TDataSearch.h"
#include "view/TSelections.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

QString SelectionLine(int64_t AAddress)
{
    return QStringLiteral("%1").arg(quint64(AAddress), 16, 16, QLatin1Char('0')).toUpper();
}

void LoadSelection(const TSelections& ASelections, QList<TSelectionRow>& ARows)
{
    ARows.clear();
    for (int32_t i = 0; i < ASelections.Count(); ++i) {
        TSelection item = ASelections.GetItem(i);
        if (item.Tag == SearchKeptTag)
            ARows.append({ item.SelStart, item.SelEnd - item.SelStart + 1 });
    }
}

QStringList SelectionLines(const QList<TSelectionRow>& ARows)
{
    QStringList lines;
    lines.reserve(ARows.size());
    for (const TSelectionRow& row : ARows)
        lines.append(SelectionLine(row.Address));
    return lines;
}

namespace
{

// What the kind column says of a row: every row is a match a search kept (the current match and
// the caret's own selection are not listed).
QString MatchKind()
{
    return QCoreApplication::translate("TdlgSelections", "匹配");
}

} // namespace

// The rows behind the list, written out only for the lines on screen: a Find All can keep a
// million matches, and a widget item per match would cost far more than the match itself.
class TSelectionRows : public QAbstractTableModel
{
public:
    enum TColumn { colAddress, colLength, colKind, ColumnCount };

    explicit TSelectionRows(QObject* AParent)
        : QAbstractTableModel(AParent)
    {
    }

    void SetRows(const QList<TSelectionRow>& ARows)
    {
        beginResetModel();
        FRows = ARows;
        endResetModel();
    }
    const QList<TSelectionRow>& Rows() const { return FRows; }
    void SetRowHeight(int AHeight) { FRowHeight = AHeight; }

    int rowCount(const QModelIndex& AParent) const override { return AParent.isValid() ? 0 : int(FRows.size()); }
    int columnCount(const QModelIndex& AParent) const override { return AParent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        if (!AIndex.isValid() || AIndex.row() >= FRows.size())
            return {};
        const TSelectionRow& row = FRows[AIndex.row()];
        if (ARole == Qt::SizeHintRole)
            return QSize(0, FRowHeight);
        if (ARole == Qt::TextAlignmentRole && AIndex.column() == colLength)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (ARole != Qt::DisplayRole)
            return {};
        switch (AIndex.column()) {
        case colAddress:
            return SelectionLine(row.Address);
        case colLength:
            return QLocale().toString(qlonglong(row.Length));
        default:
            return MatchKind();
        }
    }

    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
            return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
        switch (ASection) {
        case colAddress:
            return QCoreApplication::translate("TdlgSelections", "地址");
        case colLength:
            return QCoreApplication::translate("TdlgSelections", "长度");
        default:
            return QCoreApplication::translate("TdlgSelections", "类型");
        }
    }

private:
    QList<TSelectionRow> FRows;
    int FRowHeight = 0;
};

TdlgSelections::TdlgSelections(QWidget* AOwner)
    : QWidget(AOwner, Qt::Tool)
{
    setObjectName("dlgSelections");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Quillon - 所选数据"));

    // The desktop's own font, as every other window of the program: an 11-pixel one was hard to read.
    FRows = new TSelectionRows(this);
    FRows->SetRowHeight(fontMetrics().height() + 4);
    ListBox = new QTreeView(this);
    ListBox->setObjectName(QStringLiteral("lstSelections"));
    ListBox->setModel(FRows);
    ListBox->setRootIsDecorated(false);
    ListBox->setUniformRowHeights(true);
    ListBox->setAllColumnsShowFocus(true);
    ListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    // Columns as wide as the longest address, length and kind; the window as wide as the columns.
    const QFontMetrics fm = fontMetrics();
    const int pad = 3 * fm.horizontalAdvance(QLatin1Char('0'));
    QHeaderView* header = ListBox->header();
    header->setStretchLastSection(true);
    const int widths[] = { fm.horizontalAdvance(SelectionLine(0)),
        fm.horizontalAdvance(QLocale().toString(qlonglong(1) << 40)), fm.horizontalAdvance(MatchKind()) };
    int total = 0;
    for (int column = 0; column < TSelectionRows::ColumnCount; ++column) {
        const QString caption = FRows->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int width = std::max(widths[column], fm.horizontalAdvance(caption)) + pad;
        header->resizeSection(column, width);
        total += width;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBox);
    const int frame = 2 * ListBox->frameWidth() + ListBox->verticalScrollBar()->sizeHint().width();
    resize(std::max(325, total + frame), 307);

    if (AOwner) {
        QRect owner = AOwner->window()->geometry();
        move(owner.center() - rect().center());
    }
}

void TdlgSelections::SetRows(const QList<TSelectionRow>& ARows)
{
    FRows->SetRows(ARows);
    // How many matches the list holds (a Find All can put a million there) follows the title.
    const QString title = tr("Quillon - 所选数据");
    setWindowTitle(ARows.isEmpty() ? title : QStringLiteral("%1 (%2)").arg(title, QLocale().toString(ARows.size())));
}

const QList<TSelectionRow>& TdlgSelections::Rows() const
{
    return FRows->Rows();
}

int TdlgSelections::PickedRow() const
{
    const QModelIndex index = ListBox->currentIndex();
    if (!index.isValid() || !ListBox->selectionModel()->isRowSelected(index.row(), QModelIndex()))
        return -1;
    return index.row();
}

void TdlgSelections::keyPressEvent(QKeyEvent* AEvent)
{
    // A tool window has no Cancel button; Escape closes it as it closes a dialog.
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void TdlgSelections::closeEvent(QCloseEvent* AEvent)
{
    emit Closed();
    QWidget::closeEvent(AEvent);
}

TSelectionsKeeper::TSelectionsKeeper(QWidget* AMainWindow, std::function<void(QList<TSelectionRow>&)> ALoadSelection,
    std::function<void(int64_t)> AFocusOnAddress)
    : FMainWindow(AMainWindow)
    , FLoadSelection(std::move(ALoadSelection))
    , FFocusOnAddress(std::move(AFocusOnAddress))
{
}

TSelectionsKeeper::~TSelectionsKeeper()
{
    delete FWindow.data();
}

void TSelectionsKeeper::ShowSelected1Click()
{
    if (!FWindow) {
        FWindow = new TdlgSelections(FMainWindow);
        // A double click, or Enter on the picked line.
        QObject::connect(
            FWindow->ListBox, &QTreeView::activated, FWindow, [this](const QModelIndex&) { SelectionsDblClick(); });
        // Forgotten at once, not when the deferred delete comes round: a menu click in between
        // opens a new window.
        QObject::connect(FWindow, &TdlgSelections::Closed, FWindow, [this] { FWindow = nullptr; });
    }
    RefreshSelections();
    FWindow->show();
    FWindow->raise();
    // Opened by the user, the list takes the keys: arrows move in it and Escape closes it, where
    // they would otherwise go on to the editor behind it.
    FWindow->activateWindow();
    FWindow->ListBox->setFocus();
}

void TSelectionsKeeper::RefreshSelections()
{
    if (!FWindow)
        return;
    QList<TSelectionRow> rows;
    if (FLoadSelection)
        FLoadSelection(rows);
    FWindow->SetRows(rows);
}

void TSelectionsKeeper::SelectionsDblClick()
{
    if (!FWindow)
        return;
    const int row = FWindow->PickedRow();
    if (row >= 0 && FFocusOnAddress)
        FFocusOnAddress(FWindow->Rows()[row].Address);
}
