// The code page dialog: the filter field, the list of code pages and the refusal line.
#include "app/TCodePageDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Lets the user pick a code page by number or name. The constructor turns the list it is given
// into one tree row per entry, in the same order, and the filter only hides rows, so a row's index
// is also its entry's index. OK, Enter and a double click all lead to TryAccept, which takes the
// current row, looks up its entry and either shows a refusal or stores the number and closes. The
// keyboard focus stays in the filter field, which passes the list's movement keys on.
enum TColumn { colNumber, colDescription };
// The number is kept as an integer beside the displayed text, so CurrentCodePage reads it back
// without parsing a label.
constexpr int CodePageRole = Qt::UserRole;

} // namespace

TdlgCodePage::TdlgCodePage(QWidget* AOwner, std::vector<TCodePageEntry> AList, int32_t ACurrent)
    : QDialog(AOwner)
    , FList(std::move(AList))
{
    setObjectName("dlgCodePage");
    setWindowTitle(tr("Quillon - 其他代码页"));
    auto* layout = new QVBoxLayout(this);
    auto* filterLabel = new QLabel(tr("筛选(&F):"), this);
    edFilter = new QLineEdit(this);
    edFilter->setObjectName(QStringLiteral("CodePageFilter"));
    edFilter->setPlaceholderText(tr("代码页编号或名称"));
    edFilter->setClearButtonEnabled(true);
    filterLabel->setBuddy(edFilter);
    layout->addWidget(filterLabel);
    layout->addWidget(edFilter);

    lvPages = new QTreeWidget(this);
    lvPages->setObjectName(QStringLiteral("CodePageList"));
    lvPages->setColumnCount(2);
    lvPages->setHeaderLabels({ tr("代码页"), tr("名称") });
    lvPages->setRootIsDecorated(false);
    lvPages->setUniformRowHeights(true);
    lvPages->setAllColumnsShowFocus(true);
    // Clicks still choose a row, but typing keeps going to the filter field; the arrow and page
    // keys get here through eventFilter.
    lvPages->setFocusPolicy(Qt::NoFocus);
    lvPages->header()->setStretchLastSection(true);
    lvPages->setMinimumHeight(300);
    const QColor refused = palette().color(QPalette::Disabled, QPalette::Text);
    for (const TCodePageEntry& entry : FList) {
        auto* row = new QTreeWidgetItem(lvPages);
        row->setText(colNumber, QString::number(entry.CodePage));
        row->setTextAlignment(colNumber, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(colDescription, QString::fromStdU16String(entry.Description));
        row->setData(colNumber, CodePageRole, entry.CodePage);
        if (!CanLayOut(entry.Layout)) {
            // Listed because the converter has it, greyed because the view cannot show it.
            for (int column : { colNumber, colDescription }) {
                row->setForeground(column, refused);
                row->setToolTip(column, RefusalText(entry));
            }
        }
        // When ACurrent is not in the list no row is chosen here, and the first row is taken
        // further down.
        if (entry.CodePage == ACurrent)
            lvPages->setCurrentItem(row);
    }
    // Wide enough for the longest description, so no name is cut short.
    lvPages->resizeColumnToContents(colNumber);
    lvPages->resizeColumnToContents(colDescription);
    const int columns = lvPages->columnWidth(colNumber) + lvPages->columnWidth(colDescription);
    // The scroll bar and a little air are added to the columns, with 420 as the floor: columns of
    // 300 and a bar of 16 make 324, so 420 is used; columns of 500 make 524.
    lvPages->setMinimumWidth(std::max(420, columns + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8));
    layout->addWidget(lvPages, 1);

    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("CodePageError"));
    lblError->setWordWrap(true);
    lblError->setStyleSheet(QStringLiteral("color: #C00000"));
    layout->addWidget(lblError);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgCodePage::TryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lvPages, &QTreeWidget::itemDoubleClicked, this, &TdlgCodePage::TryAccept);
    // A refusal speaks of the row that was tried, so it goes as soon as another row becomes
    // current.
    connect(lvPages, &QTreeWidget::currentItemChanged, lblError, &QLabel::clear);
    connect(edFilter, &QLineEdit::textChanged, this, &TdlgCodePage::ApplyFilter);
    edFilter->installEventFilter(this);
    if (!lvPages->currentItem() && lvPages->topLevelItemCount() > 0)
        lvPages->setCurrentItem(lvPages->topLevelItem(0));
    if (lvPages->currentItem())
        lvPages->scrollToItem(lvPages->currentItem(), QAbstractItemView::PositionAtCenter);
    edFilter->setFocus();
}

// The row tooltips and TryAccept share this text, and an empty result is what TryAccept takes as
// permission to close.
QString TdlgCodePage::RefusalText(const TCodePageEntry& AEntry)
{
    if (CanLayOut(AEntry.Layout))
        return {};
    if (AEntry.Layout == TCodePageLayout::cplStateful)
        return tr("代码页 %1 用换码序列切换字符集，其字符无法逐字节显示。").arg(AEntry.CodePage);
    return tr("本机的转换器无法打开代码页 %1。").arg(AEntry.CodePage);
}

int32_t TdlgCodePage::CurrentCodePage() const
{
    const QTreeWidgetItem* row = lvPages->currentItem();
    // A hidden row counts as no choice, so a code page the filter has removed from sight cannot be
    // accepted.
    return row && !row->isHidden() ? row->data(colNumber, CodePageRole).toInt() : 0;
}

void TdlgCodePage::TryAccept()
{
    const int32_t codePage = CurrentCodePage();
    // With no row chosen the number is 0, which finds no entry as long as the list has none
    // numbered 0.
    auto entry = std::find_if(
        FList.begin(), FList.end(), [codePage](const TCodePageEntry& AEntry) { return AEntry.CodePage == codePage; });
    if (entry == FList.end()) {
        lblError->setText(tr("没有与筛选相符的代码页。"));
        return;
    }
    const QString refusal = RefusalText(*entry);
    if (!refusal.isEmpty()) {
        lblError->setText(refusal);
        return;
    }
    // Set before accept(), so CodePage() is already right when the dialog reports its end;
    // cancelling leaves it at 0.
    FCodePage = codePage;
    accept();
}

void TdlgCodePage::ApplyFilter()
{
    const std::u16string filter = edFilter->text().toStdU16String();
    QTreeWidgetItem* firstShown = nullptr;
    for (int i = 0; i < lvPages->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvPages->topLevelItem(i);
        // Row i is matched through FList[i], which holds only while the tree is neither sorted nor
        // given other rows.
        const bool shown = FList[size_t(i)].Matches(filter);
        row->setHidden(!shown);
        if (shown && !firstShown)
            firstShown = row;
    }
    // The row chosen stays chosen while it matches; else the first match takes its place.
    QTreeWidgetItem* current = lvPages->currentItem();
    // Without any match firstShown is null, which clears the current row and makes CurrentCodePage
    // return 0.
    if (!current || current->isHidden())
        lvPages->setCurrentItem(firstShown);
    if (lvPages->currentItem())
        lvPages->scrollToItem(lvPages->currentItem());
    // Needed besides the currentItemChanged connection, because the current row may stay the same
    // while the filter text changes.
    lblError->clear();
}

bool TdlgCodePage::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == edFilter && AEvent->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(AEvent)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QApplication::sendEvent(lvPages, AEvent);
            // Reporting the key as handled keeps it from the field as well; other keys, such as
            // Left and Home, still edit the text.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}
