// The checksum dialog: the range, a row per checksum with its value and a Copy button, and the
// progress bar with Cancel while the values are computed.
#include "app/TChecksumDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

constexpr int ProgressRange = 1000;
// How often the events are handled while computing: often enough for a lively Cancel button.
constexpr qint64 EventIntervalMs = 30;
// What a value's row needs beside the value: its name, its Copy button and the margins.
constexpr int RowRoom = 220;

// Room for the longest value (SHA-512 in hexadecimal, with a little air), but never so much that
// the dialog grows wider than the window it belongs to: a longer value scrolls in its box, and
// Copy takes it whole.
int ValueWidth(const QLineEdit& AValue, const QWidget* AParent)
{
    const int longest = AValue.fontMetrics().horizontalAdvance(QLatin1Char('0')) * 132;
    if (!AParent)
        return longest;
    return std::max(std::min(longest, AParent->window()->width() - RowRoom), RowRoom);
}

} // namespace

TChecksumDialog::TChecksumDialog(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("dlgChecksums"));
    setWindowTitle(tr("Quillon - 校验和"));
    auto* layout = new QVBoxLayout(this);
    FRange = new QLabel(this);
    layout->addWidget(FRange);
    auto* grid = new QGridLayout;
    int row = 0;
    for (TChecksumKind kind : AllChecksumKinds) {
        grid->addWidget(new QLabel(QString::fromLatin1(TChecksum::Name(kind)), this), row, 0);
        auto* value = new QLineEdit(this);
        value->setReadOnly(true);
        value->setMinimumWidth(ValueWidth(*value, AParent));
        value->setObjectName(QStringLiteral("Value%1").arg(row));
        grid->addWidget(value, row, 1);
        auto* copy = new QPushButton(tr("复制"), this);
        copy->setToolTip(QStringLiteral("Copy"));
        connect(copy, &QPushButton::clicked, this, [value] {
            if (!value->text().isEmpty())
                QApplication::clipboard()->setText(value->text());
        });
        grid->addWidget(copy, row, 2);
        FValues[kind] = value;
        ++row;
    }
    layout->addLayout(grid);
    FProgress = new QProgressBar(this);
    FProgress->setRange(0, ProgressRange);
    layout->addWidget(FProgress);
    FStatus = new QLabel(this);
    layout->addWidget(FStatus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FCancel = new QPushButton(tr("取消"), this);
    connect(FCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    FClose = new QPushButton(tr("关闭"), this);
    connect(FClose, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(FCancel);
    buttons->addWidget(FClose);
    layout->addLayout(buttons);
}

QString TChecksumDialog::Value(TChecksumKind AKind) const
{
    return FValues.at(AKind)->text();
}

QString TChecksumDialog::Status() const
{
    return FStatus->text();
}

void TChecksumDialog::reject()
{
    // Closing the window while computing cancels first; the dialog goes once the loop is out.
    if (FComputing) {
        Cancel();
        FCloseWhenDone = true;
    } else
        QDialog::reject();
}

bool TChecksumDialog::Compute(TStream& AStream, int64_t AStart, int64_t ACount, const QString& ARangeText)
{
    FRange->setText(ARangeText);
    for (auto& [kind, edit] : FValues)
        edit->clear();
    FCancelled = false;
    FCloseWhenDone = false;
    FComputing = true;
    FCancel->setEnabled(true);
    FClose->setEnabled(false);
    FStatus->setText(tr("正在计算..."));
    FSinceEvents.start();
    bool done = false;
    try {
        const auto values = ComputeChecksums(AStream, AStart, ACount, AllChecksumKinds,
            [this](int64_t ADone, int64_t ATotal) { return Progress(ADone, ATotal); });
        for (const TChecksumValue& v : values)
            FValues[v.Kind]->setText(QString::fromStdString(v.Hex));
        FStatus->setText(tr("完成"));
        done = true;
    } catch (const EOperationCancelled&) {
        FStatus->setText(tr("已取消"));
    } catch (const Exception& e) {
        FStatus->setText(QString::fromUtf8(e.what()));
    }
    FComputing = false;
    FCancel->setEnabled(false);
    FClose->setEnabled(true);
    if (FCloseWhenDone)
        QDialog::reject();
    return done;
}

bool TChecksumDialog::Progress(int64_t ADone, int64_t ATotal)
{
    FProgress->setValue(ATotal > 0 ? int(double(ADone) * ProgressRange / double(ATotal)) : ProgressRange);
    if (OnProgress)
        OnProgress(ADone, ATotal);
    if (FSinceEvents.elapsed() >= EventIntervalMs) {
        FSinceEvents.restart();
        QApplication::processEvents();
    }
    return !FCancelled;
}
