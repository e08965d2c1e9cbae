// The Go To dialog: the offset input, its base and origin, and the error line.
#include "app/TGotoDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The constructor builds the form and connects its signals; the typed text is interpreted only
// when OK is pressed. TryAccept then has Request() pack the widgets' state, together with the
// caret and data size given at construction, into one value that ParseOffset turns into an address
// or an error. An error leaves the dialog open for another attempt. An address is stored and the
// dialog closes, so Address() has a meaning only after acceptance and is -1 before.
TdlgGoto::TdlgGoto(QWidget* AOwner, int64_t ACaret, int64_t ADataSize)
    : QDialog(AOwner)
    , FCaret(ACaret)
    , FDataSize(ADataSize)
{
    setObjectName("dlgGoto");
    setWindowTitle(tr("Quillon - 转到"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("偏移"), this), 0, 0);
    edOffset = new QLineEdit(this);
    edOffset->setMinimumWidth(260);
    edOffset->setPlaceholderText(QStringLiteral("0x1F00, 1F00h, 7936, +100, -0x40"));
    grid->addWidget(edOffset, 0, 1, 1, 3);
    rbAuto = new QRadioButton(tr("自动"), this);
    rbAuto->setToolTip(QStringLiteral("Hexadecimal when a letter A-F appears, else decimal"));
    rbHex = new QRadioButton(tr("16进制"), this);
    rbHex->setToolTip(QStringLiteral("Hexadecimal"));
    rbDecimal = new QRadioButton(tr("10进制"), this);
    rbDecimal->setToolTip(QStringLiteral("Decimal"));
    rbAuto->setChecked(true);
    grid->addWidget(rbAuto, 1, 1);
    grid->addWidget(rbHex, 1, 2);
    grid->addWidget(rbDecimal, 1, 3);
    grid->addWidget(new QLabel(tr("起点"), this), 2, 0);
    cbOrigin = new QComboBox(this);
    cbOrigin->addItems({ tr("文件开头"), tr("光标处"), tr("文件结尾") });
    cbOrigin->setToolTip(QStringLiteral("From the start / from the caret / from the end"));
    grid->addWidget(cbOrigin, 2, 1, 1, 3);
    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("GotoError"));
    lblError->setWordWrap(true);
    lblError->setStyleSheet(QStringLiteral("color: #C00000"));
    grid->addWidget(lblError, 3, 0, 1, 4);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("转到"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    grid->addWidget(buttons, 4, 0, 1, 4);
    // OK leads to TryAccept instead of QDialog::accept, because a rejected input has to keep the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgGoto::TryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edOffset, &QLineEdit::textChanged, lblError, &QLabel::clear);
    edOffset->setFocus();
}

TOffsetRequest TdlgGoto::Request() const
{
    TOffsetRequest r;
    r.Text = edOffset->text().toStdU16String();
    // Radio buttons with the same parent exclude each other and the constructor checks one, so
    // neither hex nor decimal means automatic.
    r.Base = rbHex->isChecked()  ? TOffsetBase::obHex
        : rbDecimal->isChecked() ? TOffsetBase::obDecimal
                                 : TOffsetBase::obAuto;
    // The index is cast directly: the order of the items added in the constructor must match the
    // order of the TOffsetOrigin enumerators.
    r.Origin = TOffsetOrigin(cbOrigin->currentIndex());
    r.Caret = FCaret;
    r.DataSize = FDataSize;
    return r;
}

void TdlgGoto::TryAccept()
{
    const TOffsetResult r = ParseOffset(Request());
    if (!r.Ok) {
        lblError->setText(QString::fromStdU16String(r.Error));
        // A wrapped message does not make the dialog grow by itself: it would be cut.
        const int needed = heightForWidth(width());
        // The dialog only grows: a shorter message later leaves the height as it is.
        if (needed > height())
            resize(width(), needed);
        edOffset->setFocus();
        return;
    }
    // Stored before accept(), which ends a modal exec() and lets the caller read the address.
    FAddress = r.Address;
    accept();
}
