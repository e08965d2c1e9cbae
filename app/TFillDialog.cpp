// The Fill dialog: the range it fills, the kind of input and the input, and the error line.
#include "app/TFillDialog.h"

#include "document/TBytePattern.h"
#include "document/TOffsetInput.h"
#include "view/KvTypes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace
{

// What the last accepted fill was given, offered again while the program runs.
struct TLastFill {
    TdlgFill::TInputKind Kind = TdlgFill::TInputKind::ikHex;
    QString Text;
};
// Shared by all fill dialogs: the constructor reads it and TryAccept writes it.
TLastFill GLastFill;

// A byte value: decimal 0 to 255, or hexadecimal written 0x41 or 41h.
bool ParseByteValue(QString AText, uint8_t& AByte)
{
    AText = AText.trimmed();
    int base = 10;
    // The marker decides the base: 41 is decimal 41, while 0x41 and 41h are both 65. Only one
    // marker is removed, so 0x41h keeps its h and is refused, as is FF without any marker.
    if (AText.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        AText = AText.mid(2);
        base = 16;
    } else if (AText.endsWith(QLatin1Char('h'), Qt::CaseInsensitive)) {
        AText.chop(1);
        base = 16;
    }
    bool ok = false;
    const uint value = AText.toUInt(&ok, base);
    // The number is read wider than a byte so that 256 is refused instead of wrapping to 0. The
    // sign is tested after the marker is gone, which refuses 0x+41 as well as +41. AByte is left
    // untouched on failure.
    if (!ok || value > 255 || AText.isEmpty() || AText.startsWith(QLatin1Char('+')))
        return false;
    AByte = uint8_t(value);
    return true;
}

QString Quoted(const QString& AText)
{
    // Long input is cut to 40 characters and an ellipsis, so a large paste does not flood the
    // error line.
    return QStringLiteral("\"%1\"").arg(AText.size() > 40 ? AText.left(40) + QChar(0x2026) : AText);
}

} // namespace

TdlgFill::TdlgFill(QWidget* AOwner, int64_t AStart, int64_t ALength, TEncodeFunc AEncode, const QString& ACodePage)
    : QDialog(AOwner)
    , FEncode(std::move(AEncode))
    , FCodePage(ACodePage)
{
    setObjectName("dlgFill");
    setWindowTitle(tr("Quillon - 填充"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("范围"), this), 0, 0);
    // Both ends are inclusive: a start of 16 and a length of 16 show as 00000010 – 0000001F.
    lblRange = new QLabel(QStringLiteral("%1 – %2")
                              .arg(AStart, 8, 16, QLatin1Char('0'))
                              .arg(AStart + ALength - 1, 8, 16, QLatin1Char('0'))
                              .toUpper(),
        this);
    lblRange->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(lblRange, 0, 1);
    grid->addWidget(new QLabel(tr("长度"), this), 1, 0);
    const QString bytes = QLocale(QLocale::English).toString(ALength) + (ALength == 1 ? " byte" : " bytes");
    // Below 1024 the rounded size would say nothing more than the byte count, so it is left out.
    lblLength = new QLabel(
        ALength < 1024 ? bytes : QStringLiteral("%1 (%2)").arg(QString::fromStdString(FormatByteSize(ALength)), bytes),
        this);
    grid->addWidget(lblLength, 1, 1);
    grid->addWidget(new QLabel(tr("填充内容"), this), 2, 0);
    cbKind = new QComboBox(this);
    // The items must stay in the order of TInputKind, because the index is cast to that type and
    // back.
    cbKind->addItems({ tr("字节值"), tr("十六进制模式"), tr("文本") });
    cbKind->setToolTip(QStringLiteral("A byte value / a hexadecimal pattern / text in the page's code page"));
    grid->addWidget(cbKind, 2, 1);
    edValue = new QLineEdit(this);
    edValue->setMinimumWidth(260);
    grid->addWidget(edValue, 3, 0, 1, 2);
    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("FillError"));
    lblError->setWordWrap(true);
    lblError->setStyleSheet(QStringLiteral("color: #C00000"));
    grid->addWidget(lblError, 4, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("填充"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    grid->addWidget(buttons, 5, 0, 1, 2);
    // The remembered input is put in before the signals are connected, so nothing reacts to it;
    // KindChanged is therefore called by hand to set the placeholder.
    cbKind->setCurrentIndex(int(GLastFill.Kind));
    edValue->setText(GLastFill.Text);
    edValue->selectAll();
    KindChanged();
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgFill::TryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbKind, &QComboBox::currentIndexChanged, this, &TdlgFill::KindChanged);
    // An error speaks of the text it was given for, so the first change to that text removes it.
    connect(edValue, &QLineEdit::textChanged, lblError, &QLabel::clear);
    edValue->setFocus();
}

void TdlgFill::KindChanged()
{
    lblError->clear();
    switch (TInputKind(cbKind->currentIndex())) {
    case TInputKind::ikByte:
        edValue->setPlaceholderText(QStringLiteral("0-255, 0x41, 41h"));
        break;
    case TInputKind::ikHex:
        edValue->setPlaceholderText(QStringLiteral("DE AD BE EF, deadbeef"));
        break;
    case TInputKind::ikText:
        edValue->setPlaceholderText(FCodePage);
        break;
    }
}

// The bytes are gathered in a local vector and moved to APattern only at the end, so a refused
// input leaves the caller's pattern as it was. On success AError is not touched.
bool TdlgFill::Query(std::vector<uint8_t>& APattern, QString& AError) const
{
    const QString text = edValue->text();
    std::vector<uint8_t> pattern;
    switch (TInputKind(cbKind->currentIndex())) {
    case TInputKind::ikByte:
        pattern.resize(1);
        if (!ParseByteValue(text, pattern[0])) {
            AError = QStringLiteral("%1 is not a byte value: give a number from 0 to 255, or hexadecimal as 0x41 or "
                                    "41h.")
                         .arg(Quoted(text));
            return false;
        }
        break;
    case TInputKind::ikHex:
        if (!ParseHexPaste(text.toStdU16String(), pattern)) {
            AError = text.trimmed().isEmpty()
                ? QStringLiteral("Give the bytes to repeat as hexadecimal digits, such as DE AD BE EF.")
                : QStringLiteral("%1 is not a hexadecimal pattern: give pairs of digits 0-9, A-F, apart by blanks "
                                 "or commas or not at all, such as DE AD BE EF or deadbeef.")
                      .arg(Quoted(text));
            return false;
        }
        break;
    case TInputKind::ikText:
        if (text.isEmpty()) {
            AError = QStringLiteral("Give the text to repeat.");
            return false;
        }
        // Characters are encoded one by one so that the first without a code in the page can be
        // named in the error. One character may give several bytes, so the pattern can be longer
        // than the text.
        for (QChar c : text) {
            const std::vector<uint8_t> one = FEncode(c.unicode());
            if (one.empty()) {
                AError = QStringLiteral("\"%1\" cannot be written in the page's code page (%2).").arg(c, FCodePage);
                return false;
            }
            pattern.insert(pattern.end(), one.begin(), one.end());
        }
        break;
    }
    // The limit is checked once for all three kinds and counts encoded bytes, not typed
    // characters.
    if (pattern.size() > size_t(MaxPatternLen)) {
        AError = QStringLiteral("The pattern is %1 bytes long; a fill repeats at most %2 bytes.")
                     .arg(QLocale(QLocale::English).toString(qulonglong(pattern.size())))
                     .arg(MaxPatternLen);
        return false;
    }
    APattern = std::move(pattern);
    return true;
}

void TdlgFill::TryAccept()
{
    QString error;
    // FPattern is filled before accept closes the dialog, so Pattern is ready as soon as the
    // caller sees it accepted.
    if (!Query(FPattern, error)) {
        lblError->setText(error);
        // A wrapped message does not make the dialog grow by itself: it would be cut.
        const int needed = heightForWidth(width());
        // The dialog only grows, so a height the user has chosen is not reduced by a short
        // message.
        if (needed > height())
            resize(width(), needed);
        edValue->setFocus();
        return;
    }
    // Only accepted input is remembered; after a cancel the next dialog offers the earlier fill
    // again. The text is kept as typed, not as bytes, so it is encoded anew for the page it is
    // next used on.
    GLastFill = { TInputKind(cbKind->currentIndex()), edValue->text() };
    accept();
}
