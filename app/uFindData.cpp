// The search dialog: three alternative inputs for the search bytes, the key filter of the
// hexadecimal input, and the conversions of each input into bytes.
#include "app/uFindData.h"

#include "document/TOffsetInput.h"
#include "view/TCharEncoder.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <string>

namespace
{

// An iconv descriptor from UTF-16LE to one code page, closed with its owner.
class TIconv
{
public:
    explicit TIconv(int32_t ACodePage)
    {
        for (const char* prefix : { "CP", "WINDOWS-", "IBM" }) {
            FHandle = iconv_open((prefix + std::to_string(ACodePage)).c_str(), "UTF-16LE");
            if (FHandle != iconv_t(-1))
                break;
        }
    }
    ~TIconv()
    {
        if (Valid())
            iconv_close(FHandle);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    bool Valid() const { return FHandle != iconv_t(-1); }
    iconv_t Handle() const { return FHandle; }

private:
    iconv_t FHandle = iconv_t(-1);
};

// Latin-1 stands in when the code page is unknown to the C library.
std::vector<uint8_t> Latin1Bytes(const QString& AText)
{
    std::vector<uint8_t> out;
    for (QChar c : AText)
        out.push_back(c.unicode() < 0x100 ? uint8_t(c.unicode()) : uint8_t('?'));
    return out;
}

int HexDigitValue(QChar c)
{
    return ::HexDigitValue(c.unicode());
}

// Blanks and control characters, as a trim removes them.
bool IsTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

constexpr char16_t KeyBackspace = 8;
constexpr char16_t KeyCtrlV = 22;

} // namespace

std::vector<uint8_t> AnsiBytes(const QString& AText, int32_t ACodePage)
{
    if (ACodePage == 0)
        ACodePage = SystemAnsiCodePage();
    TIconv conv(ACodePage);
    if (!conv.Valid())
        return Latin1Bytes(AText);
    std::vector<uint8_t> in = UnicodeBytes(AText);
    std::vector<uint8_t> out(in.size() * 2 + 16);
    char* src = reinterpret_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = reinterpret_cast<char*>(out.data());
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(conv.Handle(), &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG) { // cannot happen with two output bytes per input byte, but be safe
            size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2);
            dst = reinterpret_cast<char*>(out.data()) + used;
            dstLeft = out.size() - used;
            continue;
        }
        // A character without a mapping (or a lone surrogate): '?' in its place, and on.
        if (dstLeft == 0)
            break;
        *dst++ = '?';
        --dstLeft;
        char16_t unit = char16_t(uint8_t(src[0]) | (uint8_t(src[1]) << 8));
        size_t skip = (unit >= 0xD800 && unit < 0xDC00 && srcLeft >= 4) ? 4 : 2;
        src += skip;
        srcLeft -= std::min(skip, srcLeft);
    }
    out.resize(out.size() - dstLeft);
    return out;
}

std::vector<uint8_t> UnicodeBytes(const QString& AText)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(AText.size()) * 2);
    for (QChar c : AText) {
        out.push_back(uint8_t(c.unicode() & 0xFF));
        out.push_back(uint8_t(c.unicode() >> 8));
    }
    return out;
}

std::vector<uint8_t> Utf8Bytes(const QString& AText)
{
    const QByteArray utf8 = AText.toUtf8();
    return std::vector<uint8_t>(utf8.begin(), utf8.end());
}

bool HexBytes(const QString& AText, std::vector<uint8_t>& ABytes)
{
    qsizetype first = 0, last = AText.size();
    while (first < last && IsTrimmed(AText[first]))
        ++first;
    while (last > first && IsTrimmed(AText[last - 1]))
        --last;
    std::vector<uint8_t> bytes;
    int high = -1; // the first nibble of a pair, waiting for its partner
    for (qsizetype i = first; i < last; ++i) {
        QChar c = AText[i];
        if (c == u' ')
            continue;
        int nibble = HexDigitValue(c);
        if (nibble < 0)
            return false;
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(uint8_t(high << 4 | nibble));
            high = -1;
        }
    }
    // "41 4": the lone last digit means the byte 04, as a single digit means its value anywhere.
    if (high >= 0)
        bytes.push_back(uint8_t(high));
    ABytes = std::move(bytes);
    return true;
}

TdlgFindData::TdlgFindData(QWidget* AOwner)
    : QDialog(AOwner)
{
    setObjectName("dlgFindData");
    setWindowTitle(tr("Quillon - 数据搜索"));
    setFixedSize(489, 218);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    // The labels grow to their text: the sizes are those of a narrower font, and a clipped
    // "UNICODE" or "HEX" would leave the user guessing what an input takes.
    auto label = [this](const QString& AText, int x, int y, int w, int h) {
        auto* l = new QLabel(AText, this);
        const QSize text = l->sizeHint();
        l->setGeometry(x, y, std::max(w, text.width()), std::max(h, text.height()));
        return l;
    };
    Label1 = label(QStringLiteral("ASCII"), 16, 11, 28, 13);
    chkIgnoreCase = new QCheckBox(tr("不区分大小写"), this);
    chkIgnoreCase->setToolTip(QStringLiteral("Case-insensitive"));
    // A caption longer than its place (the English one) takes its room from the input beside
    // it, so the box is never cut and the dialog keeps its size.
    const int overflow = std::max(chkIgnoreCase->sizeHint().width() - 95, 0);
    edAnsi = new QLineEdit(this);
    edAnsi->setGeometry(80, 8, 300 - overflow, 21);
    chkIgnoreCase->setGeometry(388 - overflow, 8, 95 + overflow, 21);
    Label2 = label(QStringLiteral("UNICODE"), 16, 38, 46, 13);
    edUnicode = new QLineEdit(this);
    edUnicode->setGeometry(80, 35, 401, 21);
    LabelUtf8 = label(QStringLiteral("UTF-8"), 16, 65, 30, 13);
    edUtf8 = new QLineEdit(this);
    edUtf8->setGeometry(80, 62, 401, 21);
    Label3 = label(QStringLiteral("HEX"), 16, 94, 19, 13);
    edHex = new QPlainTextEdit(this);
    edHex->setGeometry(80, 91, 401, 89);
    edHex->setTabChangesFocus(true);
    btnSearch = new QPushButton(tr("搜索"), this);
    btnSearch->setGeometry(325, 186, 75, 25);
    btnSearch->setDefault(true);
    btnCancel = new QPushButton(tr("取消"), this);
    btnCancel->setGeometry(406, 186, 75, 25);

    setTabOrder(edAnsi, chkIgnoreCase);
    setTabOrder(chkIgnoreCase, edUnicode);
    setTabOrder(edUnicode, edUtf8);
    setTabOrder(edUtf8, edHex);
    setTabOrder(edHex, btnCancel);
    setTabOrder(btnCancel, btnSearch);
    edAnsi->setFocus();

    connect(btnSearch, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edAnsi, &QLineEdit::textChanged, this, [this] { edAnsiChange(); });
    connect(edUnicode, &QLineEdit::textChanged, this, [this] { edUnicodeChange(); });
    connect(edUtf8, &QLineEdit::textChanged, this, [this] { edUtf8Change(); });
    connect(edHex, &QPlainTextEdit::textChanged, this, [this] { edHexChange(); });

    // The dialog sees the keys of its inputs first: Enter confirms from any of them.
    for (QWidget* w : { static_cast<QWidget*>(edAnsi), static_cast<QWidget*>(edUnicode), static_cast<QWidget*>(edUtf8),
             static_cast<QWidget*>(edHex) })
        w->installEventFilter(this);
}

bool TdlgFindData::GetSearchBuff(std::vector<uint8_t>& ASearchBuff)
{
    int result = OnExecute ? OnExecute() : exec();
    if (result != QDialog::Accepted || FSearchBuff.empty())
        return false;
    ASearchBuff = FSearchBuff;
    return true;
}

void TdlgFindData::InputChanged(QWidget* ASource, const std::function<void()>& ACompute)
{
    if (FInUpdateMode)
        return;
    FInUpdateMode = true;
    FSource = ASource;
    try {
        ClearInputsBut(ASource);
        ACompute();
    } catch (...) {
        FInUpdateMode = false;
        throw;
    }
    FInUpdateMode = false;
}

void TdlgFindData::ClearInputsBut(QWidget* AKeep)
{
    if (AKeep != edAnsi)
        edAnsi->clear();
    if (AKeep != edUnicode)
        edUnicode->clear();
    if (AKeep != edUtf8)
        edUtf8->clear();
    if (AKeep != edHex)
        edHex->clear();
}

void TdlgFindData::edAnsiChange()
{
    InputChanged(edAnsi, [this] { FSearchBuff = AnsiBytes(edAnsi->text()); });
}

void TdlgFindData::edUnicodeChange()
{
    InputChanged(edUnicode, [this] { FSearchBuff = UnicodeBytes(edUnicode->text()); });
}

void TdlgFindData::edUtf8Change()
{
    InputChanged(edUtf8, [this] { FSearchBuff = Utf8Bytes(edUtf8->text()); });
}

bool TdlgFindData::IgnoreCase() const
{
    return FSource == edAnsi && chkIgnoreCase->isChecked();
}

void TdlgFindData::edHexChange()
{
    InputChanged(edHex, [this] {
        if (HexBytes(edHex->toPlainText(), FSearchBuff))
            return;
        // Pasted text with anything but digits and spaces: the whole input goes.
        edHex->clear();
        FSearchBuff.clear();
        if (OnBeep)
            OnBeep();
        else
            QApplication::beep();
    });
}

void TdlgFindData::edHexKeyPress(QChar& Key)
{
    char16_t k = Key.unicode();
    if (k == KeyBackspace || k == KeyCtrlV || (k >= u'0' && k <= u'9') || (k >= u'A' && k <= u'F'))
        return;
    if (k >= u'a' && k <= u'f') {
        Key = QChar(char16_t(k - u'a' + u'A'));
        return;
    }
    Key = QChar(0);
}

bool TdlgFindData::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() != QEvent::KeyPress)
        return QDialog::eventFilter(AWatched, AEvent);
    auto* key = static_cast<QKeyEvent*>(AEvent);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        accept();
        return true;
    }
    if (AWatched == edHex)
        return FilterHexKey(key);
    return QDialog::eventFilter(AWatched, AEvent);
}

// Turns a key press into the character it would type, as the filter judges characters: keys
// that type nothing (arrows, Delete, Home, Tab) pass untouched, and so do the editing shortcuts
// that insert nothing (copy, cut, select all, undo, redo).
bool TdlgFindData::FilterHexKey(QKeyEvent* AEvent)
{
    switch (AEvent->key()) {
    case Qt::Key_Backspace: // character 8: passes
    case Qt::Key_Tab: // moving the focus, closing, deleting: not typing
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        return false;
    default:
        break;
    }
    if (AEvent->matches(QKeySequence::Paste)) {
        QChar k(KeyCtrlV);
        edHexKeyPress(k);
        return k.isNull();
    }
    for (QKeySequence::StandardKey harmless :
        { QKeySequence::Copy, QKeySequence::Cut, QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo }) {
        if (AEvent->matches(harmless))
            return false;
    }
    if ((AEvent->modifiers() & Qt::ControlModifier) && AEvent->key() >= Qt::Key_A && AEvent->key() <= Qt::Key_Z)
        return true; // any other control character is dropped
    QString text = AEvent->text();
    if (text.size() != 1 || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F)
        return false;
    QChar k = text[0];
    const QChar typed = k;
    edHexKeyPress(k);
    if (k.isNull())
        return true;
    if (k != typed) {
        edHex->insertPlainText(QString(k));
        return true;
    }
    return false;
}
