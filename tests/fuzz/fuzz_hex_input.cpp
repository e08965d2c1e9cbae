// Fuzzes the hexadecimal input of the search dialog: the conversion of any pasted text into
// search bytes, the filter of typed keys, and the dialog's handling of its three inputs, each
// checked against a plain reading of the rules.
#include "app/uFindData.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace
{

using TBytes = std::vector<uint8_t>;

int Nibble(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The rules read plainly: blanks and control characters trimmed at both ends; spaces skipped
// anywhere, even inside a pair; two digits make a byte, a last lone digit a byte of its own;
// any other character refuses the whole text.
std::optional<TBytes> ExpectedHexBytes(const std::u16string& AText)
{
    size_t first = 0, last = AText.size();
    while (first < last && AText[first] <= 0x20)
        ++first;
    while (last > first && AText[last - 1] <= 0x20)
        --last;
    std::vector<int> nibbles;
    for (size_t i = first; i < last; ++i) {
        if (AText[i] == u' ')
            continue;
        const int n = Nibble(AText[i]);
        if (n < 0)
            return std::nullopt;
        nibbles.push_back(n);
    }
    TBytes bytes;
    for (size_t i = 0; i + 1 < nibbles.size(); i += 2)
        bytes.push_back(uint8_t(nibbles[i] << 4 | nibbles[i + 1]));
    if (nibbles.size() % 2)
        bytes.push_back(uint8_t(nibbles.back()));
    return bytes;
}

QString ToQString(const std::u16string& AText)
{
    return QString(reinterpret_cast<const QChar*>(AText.data()), qsizetype(AText.size()));
}

void CheckPastedText(const std::u16string& AText)
{
    TBytes bytes { 0xEE };
    const bool accepted = HexBytes(ToQString(AText), bytes);
    const std::optional<TBytes> expected = ExpectedHexBytes(AText);
    FUZZ_CHECK(
        accepted == expected.has_value(), "text of %zu characters %s", AText.size(), accepted ? "accepted" : "refused");
    if (accepted)
        FUZZ_CHECK(bytes == *expected, "%zu bytes instead of %zu", bytes.size(), expected->size());
    else
        FUZZ_CHECK(bytes == TBytes { 0xEE }, "a refused text changed the bytes");
}

// Typed keys: only backspace, Ctrl+V and the digits pass, a-f as A-F; what passes makes text
// that is always accepted.
void CheckTypedKeys(const std::u16string& AKeys)
{
    std::u16string typed;
    for (char16_t k : AKeys) {
        QChar key(k);
        TdlgFindData::edHexKeyPress(key);
        const char16_t out = key.unicode();
        if (k == 8 || k == 22 || (k >= u'0' && k <= u'9') || (k >= u'A' && k <= u'F'))
            FUZZ_CHECK(out == k, "key %04X became %04X", unsigned(k), unsigned(out));
        else if (k >= u'a' && k <= u'f')
            FUZZ_CHECK(out == k - u'a' + u'A', "key %04X became %04X", unsigned(k), unsigned(out));
        else
            FUZZ_CHECK(out == 0, "key %04X passed as %04X", unsigned(k), unsigned(out));
        if (out == 8 && !typed.empty())
            typed.pop_back();
        else if (out != 0 && out != 8 && out != 22)
            typed += out;
    }
    TBytes bytes;
    FUZZ_CHECK(HexBytes(ToQString(typed), bytes), "typed digits were refused");
    FUZZ_CHECK(bytes == *ExpectedHexBytes(typed), "typed digits give other bytes");
}

// The dialog: the hexadecimal input edited last gives the bytes and empties the others; a
// refused text empties the input with a beep and leaves no bytes.
void CheckDialog(const std::u16string& AText, bool AAnsiFirst)
{
    static QApplication* App = qApp;
    FUZZ_CHECK(App != nullptr, "no application");
    static std::unique_ptr<TdlgFindData> Dialog;
    static int Beeps = 0;
    if (!Dialog) {
        Dialog = std::make_unique<TdlgFindData>();
        Dialog->OnBeep = [] { ++Beeps; };
    }
    if (AAnsiFirst)
        Dialog->edAnsi->setText(QStringLiteral("abc"));
    const int beepsBefore = Beeps;
    Dialog->edHex->setPlainText(ToQString(AText));
    const std::optional<TBytes> expected = ExpectedHexBytes(AText);
    FUZZ_CHECK(
        Dialog->edAnsi->text().isEmpty() && Dialog->edUnicode->text().isEmpty(), "the other inputs kept their text");
    if (expected) {
        FUZZ_CHECK(Dialog->SearchBuff() == *expected, "the dialog holds other bytes than the text gives");
        FUZZ_CHECK(Beeps == beepsBefore, "a beep for an accepted text");
    } else {
        FUZZ_CHECK(Dialog->SearchBuff().empty(), "a refused text left search bytes");
        FUZZ_CHECK(Dialog->edHex->toPlainText().isEmpty(), "a refused text stayed in the input");
        FUZZ_CHECK(Beeps == beepsBefore + 1, "%d beeps for a refused text", Beeps - beepsBefore);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication App(*argc, *argv);
    return 0;
}

// Input: a byte choosing what to check, then UTF-16 units; ASCII bytes stand for themselves
// half of the time, so digits, spaces and letters come up often.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize < 1)
        return 0;
    std::u16string text;
    const bool wide = (AData[0] & 0x80) != 0;
    for (size_t i = 1; i < ASize && text.size() < 5000;) {
        if (wide && i + 1 < ASize) {
            text += char16_t(AData[i] | (AData[i + 1] << 8));
            i += 2;
        } else {
            text += char16_t(AData[i++]);
        }
    }
    // Widgets are slow to lay out: one input in eight goes to the dialog.
    const int what = AData[0] % 8;
    if (what < 4) {
        CheckPastedText(text);
    } else if (what < 7) {
        CheckTypedKeys(text);
    } else {
        // The dialog lays out whatever it is given; a few hundred characters show every case.
        text.resize(std::min<size_t>(text.size(), 300));
        CheckDialog(text, (AData[0] & 0x40) != 0);
    }
    return 0;
}
