// The selection list window and the main window's keeper of it.
#include "app/uSelections.h"

#include "document/TDataSearch.h"
#include "view/TSelections.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QVBoxLayout>

#include <cctype>

QString SelectionLine(int64_t AAddress)
{
    return QStringLiteral("%1").arg(quint64(AAddress), 16, 16, QLatin1Char('0')).toUpper();
}

bool ParseSelectionLine(const QString& ALine, int64_t& AAddress)
{
    // The number's own parser forgives blanks around it; a line of the list has none.
    for (QChar c : ALine) {
        if (!isxdigit(c.unicode() < 0x80 ? c.toLatin1() : 'g'))
            return false;
    }
    bool ok = false;
    qlonglong value = QString(QStringLiteral("0x") + ALine).toLongLong(&ok, 16);
    if (!ok)
        return false;
    AAddress = int64_t(value);
    return true;
}

void LoadSelection(const TSelections& ASelections, QStringList& AValue)
{
    AValue.clear();
    for (int32_t i = 0; i < ASelections.Count(); ++i) {
        TSelection item = ASelections.GetItem(i);
        if (item.Tag == SearchKeptTag)
            AValue.append(SelectionLine(item.SelStart));
    }
}

TdlgSelections::TdlgSelections(QWidget* AOwner)
    : QWidget(AOwner, Qt::Tool)
{
    setObjectName("dlgSelections");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Quillon - 所选数据"));
    // The desktop's own font, as every other window of the program: an 11-pixel one was hard to read.
    resize(325, 307);

    ListBox = new QListWidget(this);
    ListBox->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBox);

    if (AOwner) {
        QRect owner = AOwner->window()->geometry();
        move(owner.center() - rect().center());
    }
}

void TdlgSelections::SetLines(const QStringList& ALines)
{
    ListBox->setUpdatesEnabled(false);
    ListBox->clear();
    const int itemHeight = ListBox->fontMetrics().height() + 4;
    for (const QString& line : ALines) {
        auto* item = new QListWidgetItem(line, ListBox);
        item->setSizeHint(QSize(0, itemHeight));
    }
    ListBox->setUpdatesEnabled(true);
    // How many matches the list holds (a Find All can put a million there) follows the title.
    const QString title = tr("Quillon - 所选数据");
    setWindowTitle(ALines.isEmpty() ? title : QStringLiteral("%1 (%2)").arg(title, QLocale().toString(ALines.size())));
}

QStringList TdlgSelections::Lines() const
{
    QStringList out;
    for (int i = 0; i < ListBox->count(); ++i)
        out.append(ListBox->item(i)->text());
    return out;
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

TSelectionsKeeper::TSelectionsKeeper(QWidget* AMainWindow, std::function<void(QStringList&)> ALoadSelection,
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
        QObject::connect(FWindow->ListBox, &QListWidget::itemDoubleClicked, FWindow,
            [this](QListWidgetItem*) { SelectionsDblClick(); });
        // Forgotten at once, not when the deferred delete comes round: a menu click in between
        // opens a new window.
        QObject::connect(FWindow, &TdlgSelections::Closed, FWindow, [this] { FWindow = nullptr; });
    }
    RefreshSelections();
    FWindow->show();
    FWindow->raise();
}

void TSelectionsKeeper::RefreshSelections()
{
    if (!FWindow)
        return;
    QStringList lines;
    if (FLoadSelection)
        FLoadSelection(lines);
    FWindow->SetLines(lines);
}

void TSelectionsKeeper::SelectionsDblClick()
{
    if (!FWindow)
        return;
    QListWidgetItem* item = FWindow->ListBox->currentItem();
    if (!item || !item->isSelected())
        return;
    int64_t address = 0;
    if (ParseSelectionLine(item->text(), address) && FFocusOnAddress)
        FFocusOnAddress(address);
}
