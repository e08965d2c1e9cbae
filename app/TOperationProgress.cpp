// The delayed progress dialog of a long page operation, with its Cancel button.
#include "app/TOperationProgress.h"

#include <QApplication>
#include <QProgressDialog>

namespace
{
constexpr int ProgressRange = 1000;
// How often a visible dialog is brought up to date; between two updates the window repaints and
// the Cancel button is looked at.
constexpr qint64 RefreshMs = 50;
} // namespace

QProgressDialog* NewProgressDialog(QWidget* AOwner, int AProgressRange, Qt::WindowModality AModality)
{
    auto* dialog = new QProgressDialog(AOwner ? AOwner->window() : nullptr);
    dialog->setWindowTitle(QStringLiteral("Quillon"));
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    dialog->setRange(0, AProgressRange);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setWindowModality(AModality);
    return dialog;
}

TOperationProgress::TOperationProgress(QWidget* AOwner, const QString& AWhat)
    : FOwner(AOwner)
    , FWhat(AWhat)
{
    FTimer.start();
}

TOperationProgress::~TOperationProgress()
{
    delete FDialog.data();
}

QProgressDialog* TOperationProgress::Dialog() const
{
    return FDialog.data();
}

TProgressFunc TOperationProgress::Func()
{
    return [this](int64_t ADone, int64_t ATotal) { return Report(ADone, ATotal); };
}

qint64 TOperationProgress::Now() const
{
    return OnClock ? OnClock() : FTimer.elapsed();
}

QString TOperationProgress::LabelText(int64_t ADone, int64_t ATotal) const
{
    return QStringLiteral("%1: %2 of %3")
        .arg(FWhat, QString::fromStdString(FormatByteSize(ADone)), QString::fromStdString(FormatByteSize(ATotal)));
}

void TOperationProgress::Open()
{
    // Modal to the whole application: while it shows, no other command can reach the page.
    FDialog = NewProgressDialog(FOwner, ProgressRange, Qt::ApplicationModal);
    FDialog->setMinimumWidth(420);
    FLastShownAt = Now() - RefreshMs;
}

bool TOperationProgress::Report(int64_t ADone, int64_t ATotal)
{
    if (FCancelled)
        return false;
    const qint64 now = Now();
    if (!FDialog) {
        if (now < DelayMs)
            return true;
        Open();
    }
    if (now - FLastShownAt >= RefreshMs) {
        FLastShownAt = now;
        FDialog->setLabelText(LabelText(ADone, ATotal));
        const double part = ATotal > 0 ? double(ADone) / double(ATotal) : 0.0;
        // A modal progress dialog handles the pending events here: painting, and Cancel.
        FDialog->setValue(int(part * ProgressRange));
        QApplication::processEvents();
    }
    FCancelled = FDialog->wasCanceled();
    return !FCancelled;
}
