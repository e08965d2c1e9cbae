// TdlgReplaceData: the dialog of Replace, which takes the bytes to find and their replacement
// (each as ANSI, Unicode or UTF-8 text or as hexadecimal digits) and runs Find Next, Replace and
// Replace All on the page until it is closed.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TdlgReplaceData : public QDialog
{
    Q_OBJECT

public:
    enum class TCommand { rcFindNext, rcReplace, rcReplaceAll };
    // How an input's text becomes bytes, in the order of the choice boxes.
    enum class TInputKind { ikAnsi, ikUnicode, ikUtf8, ikHex };

    explicit TdlgReplaceData(QWidget* AOwner = nullptr);
    TdlgReplaceData(const TdlgReplaceData&) = delete;
    TdlgReplaceData& operator=(const TdlgReplaceData&) = delete;

    // The bytes of both inputs; false with AError in words when an input is empty, is not
    // hexadecimal where it should be, or the lengths differ.
    bool Query(std::vector<uint8_t>& AFind, std::vector<uint8_t>& AReplace, QString& AError) const;
    // The bytes to find are ANSI text whose letters match in either case.
    bool IgnoreCase() const;
    void SetStatus(const QString& AText);

    // Raised by the buttons; the page runs the command.
    std::function<void(TCommand)> OnCommand;

    QComboBox* cbFindKind;
    QLineEdit* edFind;
    QComboBox* cbReplaceKind;
    QLineEdit* edReplace;
    QCheckBox* chkIgnoreCase;
    QLabel* lblStatus;
    QPushButton* btnFindNext;
    QPushButton* btnReplace;
    QPushButton* btnReplaceAll;
    QPushButton* btnClose;

private:
    void Run(TCommand ACommand);
};

// The bytes of AText read as AKind; false when hexadecimal digits were wanted and are not there.
bool InputBytes(const QString& AText, TdlgReplaceData::TInputKind AKind, std::vector<uint8_t>& ABytes);
