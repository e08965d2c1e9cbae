// TOperationProgress: the progress dialog of one long operation of a page. It appears once the
// operation has run half a second, says what runs and how far it got, and offers Cancel.
#pragma once

#include "document/TProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

// A progress dialog titled "Quillon" with a Cancel button and a bar of AProgressRange steps,
// shown at once, neither closing nor resetting itself, modal as AModality says.
QProgressDialog* NewProgressDialog(QWidget* AOwner, int AProgressRange, Qt::WindowModality AModality);

class TOperationProgress
{
public:
    // An operation that has run this long shows the dialog.
    static constexpr qint64 DelayMs = 500;

    // AWhat names the operation in the dialog ("Saving", "Copying as text"); AOwner parents it.
    TOperationProgress(QWidget* AOwner, const QString& AWhat);
    ~TOperationProgress();
    TOperationProgress(const TOperationProgress&) = delete;
    TOperationProgress& operator=(const TOperationProgress&) = delete;

    // The report the operation calls; false once the user pressed Cancel.
    TProgressFunc Func();
    bool Report(int64_t ADone, int64_t ATotal);

    // The dialog, nullptr until it appears.
    QProgressDialog* Dialog() const;
    // The text the dialog shows for ADone of ATotal bytes.
    QString LabelText(int64_t ADone, int64_t ATotal) const;

    // The clock in milliseconds since the operation started (default: a timer); tests set it.
    std::function<qint64()> OnClock;

private:
    qint64 Now() const;
    void Open();

    QWidget* FOwner;
    QString FWhat;
    QElapsedTimer FTimer;
    qint64 FLastShownAt = 0;
    QPointer<QProgressDialog> FDialog;
    bool FCancelled = false;
};
