// TdlgGoto: the small dialog of Go To, which reads an offset (hexadecimal or decimal, from the
// start, the caret or the end) and stays open with the reason while the input gives no address.
#pragma once

#include "document/TOffsetInput.h"

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class TdlgGoto : public QDialog
{
    Q_OBJECT

public:
    // ACaret and ADataSize are what relative offsets and the range check count with.
    TdlgGoto(QWidget* AOwner, int64_t ACaret, int64_t ADataSize);
    TdlgGoto(const TdlgGoto&) = delete;
    TdlgGoto& operator=(const TdlgGoto&) = delete;

    // The OK button: closes the dialog when the input gives an address, else shows why.
    void TryAccept();
    // The address of the accepted input.
    int64_t Address() const { return FAddress; }
    TOffsetRequest Request() const;

    QLineEdit* edOffset;
    QRadioButton* rbAuto;
    QRadioButton* rbHex;
    QRadioButton* rbDecimal;
    QComboBox* cbOrigin;
    QLabel* lblError;

private:
    int64_t FCaret;
    int64_t FDataSize;
    int64_t FAddress = -1;
};
