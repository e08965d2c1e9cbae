// The replace dialog: two inputs with their kinds, the case choice, the status line and the
// command buttons.
#include "app/uReplaceData.h"

#include "app/TQuillonApplication.h"
#include "app/uFindData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Turns what the user types in the two inputs into bytes and passes button clicks on to whoever
// set OnCommand. A click goes through Run with its command; the handler can then call Query for
// both byte strings, IgnoreCase for the matching mode and SetStatus to show text in the dialog.
// Nothing is cached between clicks, so each call reads the inputs and kind boxes as they stand.
// Only the hexadecimal kind can fail to convert; the three text kinds report success.
bool InputBytes(const QString& AText, TdlgReplaceData::TInputKind AKind, std::vector<uint8_t>& ABytes)
{
    using enum TdlgReplaceData::TInputKind;
    switch (AKind) {
    case ikAnsi:
        ABytes = AnsiBytes(AText);
        return true;
    case ikUnicode:
        ABytes = UnicodeBytes(AText);
        return true;
    case ikUtf8:
        ABytes = Utf8Bytes(AText);
        return true;
    case ikHex:
        return HexBytes(AText, ABytes);
    }
    // Reached only by a value outside the four kinds, such as -1 from a box with no current item;
    // ABytes is left untouched.
    return false;
}

namespace
{

// The item order must match TInputKind, because the box index is cast straight to it: index 3,
// HEX, becomes ikHex.
QComboBox* KindBox(QWidget* AOwner)
{
    auto* box = new QComboBox(AOwner);
    box->addItems(
        { QStringLiteral("ASCII"), QStringLiteral("UNICODE"), QStringLiteral("UTF-8"), QStringLiteral("HEX") });
    return box;
}

} // namespace

TdlgReplaceData::TdlgReplaceData(QWidget* AOwner)
    : QDialog(AOwner)
{
    setObjectName("dlgReplaceData");
    setWindowTitle(tr("Quillon - 数据替换"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("查找"), this), 0, 0);
    cbFindKind = KindBox(this);
    grid->addWidget(cbFindKind, 0, 1);
    edFind = new QLineEdit(this);
    edFind->setMinimumWidth(320);
    grid->addWidget(edFind, 0, 2);
    grid->addWidget(new QLabel(tr("替换为"), this), 1, 0);
    cbReplaceKind = KindBox(this);
    grid->addWidget(cbReplaceKind, 1, 1);
    edReplace = new QLineEdit(this);
    grid->addWidget(edReplace, 1, 2);
    chkIgnoreCase = new QCheckBox(tr("不区分大小写"), this);
    chkIgnoreCase->setToolTip(QStringLiteral("Case-insensitive (ASCII)"));
    grid->addWidget(chkIgnoreCase, 2, 1, 1, 2);
    lblStatus = new QLabel(this);
    lblStatus->setWordWrap(true);
    grid->addWidget(lblStatus, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    btnFindNext = new QPushButton(tr("查找下一个"), this);
    btnFindNext->setToolTip(QStringLiteral("Find Next"));
    btnReplace = new QPushButton(tr("替换"), this);
    btnReplace->setToolTip(QStringLiteral("Replace"));
    btnReplaceAll = new QPushButton(tr("全部替换"), this);
    btnReplaceAll->setToolTip(QStringLiteral("Replace All"));
    btnClose = new QPushButton(tr("关闭"), this);
    buttons->addStretch();
    for (QPushButton* b : { btnFindNext, btnReplace, btnReplaceAll, btnClose }) {
        // Dialog buttons are auto-default unless told otherwise, and a focused one would then take
        // Enter; switched off, Enter stays with Find Next.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    btnFindNext->setDefault(true);
    grid->addLayout(buttons, 4, 0, 1, 3);

    connect(btnFindNext, &QPushButton::clicked, this, [this] { Run(TCommand::rcFindNext); });
    connect(btnReplace, &QPushButton::clicked, this, [this] { Run(TCommand::rcReplace); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] { Run(TCommand::rcReplaceAll); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    edFind->setFocus();
}

// The checks run in order and the first failure sets AError. The outputs may already be
// overwritten when it returns false, so use them only after true.
bool TdlgReplaceData::Query(std::vector<uint8_t>& AFind, std::vector<uint8_t>& AReplace, QString& AError) const
{
    if (!InputBytes(edFind->text(), TInputKind(cbFindKind->currentIndex()), AFind)) {
        AError = QStringLiteral("The bytes to find are not hexadecimal digits.");
        return false;
    }
    if (!InputBytes(edReplace->text(), TInputKind(cbReplaceKind->currentIndex()), AReplace)) {
        AError = QStringLiteral("The replacement is not hexadecimal digits.");
        return false;
    }
    // Tested before the lengths, so two empty inputs ask for the bytes to find instead of passing
    // as equal, 0 and 0.
    if (AFind.empty()) {
        AError = QStringLiteral("Type the bytes to find.");
        return false;
    }
    // Bytes are compared, not characters: "é" in UTF-8 takes two bytes and needs a two-byte
    // replacement.
    if (AReplace.size() != AFind.size()) {
        AError = QStringLiteral("The replacement is %1 bytes long and the bytes to find are %2: a replacement must "
                                "be exactly as long as what it replaces, because the size of the data never changes.")
                     .arg(AReplace.size())
                     .arg(AFind.size());
        return false;
    }
    return true;
}

// A ticked box counts only while the find kind is ASCII; under the other kinds it stays ticked but
// has no effect.
bool TdlgReplaceData::IgnoreCase() const
{
    return chkIgnoreCase->isChecked() && TInputKind(cbFindKind->currentIndex()) == TInputKind::ikAnsi;
}

void TdlgReplaceData::SetStatus(const QString& AText)
{
    lblStatus->setText(AText);
}

// Without a handler the click does nothing.
void TdlgReplaceData::Run(TCommand ACommand)
{
    if (OnCommand)
        TQuillonApplication::Guard([&] { OnCommand(ACommand); });
}
