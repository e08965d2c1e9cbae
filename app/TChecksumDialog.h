// TChecksumDialog: the checksums of a range of the shown bytes, computed in slices with a
// progress bar and Cancel, then listed with a Copy button for each value.
#pragma once

#include "document/TChecksum.h"

#include <QDialog>
#include <QElapsedTimer>

#include <map>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TChecksumDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TChecksumDialog(QWidget* AParent = nullptr);

    // Computes every checksum of ACount bytes of AStream from AStart while the dialog shows its
    // progress; events are handled between slices so Cancel and the window stay alive. Returns
    // false when the user cancelled or the data could not be read (the reason is shown).
    bool Compute(TStream& AStream, int64_t AStart, int64_t ACount, const QString& ARangeText);
    // Stops a running computation, as the Cancel button does.
    void Cancel() { FCancelled = true; }
    // Closing the window: while computing it cancels, and the dialog closes when that is done.
    void reject() override;
    bool Computing() const { return FComputing; }

    QString Value(TChecksumKind AKind) const;
    QProgressBar* ProgressBar() const { return FProgress; }
    QPushButton* CancelButton() const { return FCancel; }
    QString Status() const;

    // Called with each progress step, after the bar moved; tests cancel from here.
    std::function<void(int64_t ADone, int64_t ATotal)> OnProgress;

private:
    bool Progress(int64_t ADone, int64_t ATotal);

    QLabel* FRange = nullptr;
    QLabel* FStatus = nullptr;
    QProgressBar* FProgress = nullptr;
    QPushButton* FCancel = nullptr;
    QPushButton* FClose = nullptr;
    std::map<TChecksumKind, QLineEdit*> FValues;
    QElapsedTimer FSinceEvents;
    bool FCancelled = false;
    bool FComputing = false;
    bool FCloseWhenDone = false;
};
