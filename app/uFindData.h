// TdlgFindData: the modal dialog that asks for the bytes to search, typed as ANSI text (in
// either case, when asked), Unicode text, UTF-8 text or hexadecimal digits; the input edited
// last gives the bytes.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// AText in the code page ACodePage (0: the system's ANSI code page); characters the code page
// cannot show become '?', as the system's own conversion does it.
std::vector<uint8_t> AnsiBytes(const QString& AText, int32_t ACodePage = 0);
// AText as UTF-16 little-endian, low byte first.
std::vector<uint8_t> UnicodeBytes(const QString& AText);
// AText as UTF-8.
std::vector<uint8_t> Utf8Bytes(const QString& AText);
// Hexadecimal digits, spaces between them ignored ("4 1" is 0x41). Leading and trailing blanks
// and control characters are dropped. A last digit without a partner is a byte of its own
// ("41 4" gives 41 04). False for any other character.
bool HexBytes(const QString& AText, std::vector<uint8_t>& ABytes);

class TdlgFindData : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgFindData(QWidget* AOwner = nullptr);
    TdlgFindData(const TdlgFindData&) = delete;
    TdlgFindData& operator=(const TdlgFindData&) = delete;

    // Shows the dialog modally. True, with the bytes copied into ASearchBuff, when the user
    // confirmed and the bytes are not empty; else false and ASearchBuff unchanged.
    bool GetSearchBuff(std::vector<uint8_t>& ASearchBuff);

    // The bytes of the input edited last.
    const std::vector<uint8_t>& SearchBuff() const { return FSearchBuff; }
    // The bytes come from the ASCII input and its letters match in either case.
    bool IgnoreCase() const;

    // Filters a character typed into the hexadecimal input: backspace, Ctrl+V and hexadecimal
    // digits pass, a-f turned into A-F; anything else becomes 0, which means the key is dropped.
    static void edHexKeyPress(QChar& Key);

    // Seams for tests: the modal run (default: exec()), and the system sound of a refused input.
    std::function<int()> OnExecute;
    std::function<void()> OnBeep;

    QLabel* Label1;
    QLineEdit* edAnsi;
    QLabel* Label2;
    QLineEdit* edUnicode;
    QCheckBox* chkIgnoreCase;
    QLabel* LabelUtf8;
    QLineEdit* edUtf8;
    QLabel* Label3;
    QPlainTextEdit* edHex;
    QPushButton* btnSearch;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void edAnsiChange();
    void edUnicodeChange();
    void edUtf8Change();
    void edHexChange();
    // Runs one input's handler: empties the other inputs and takes the bytes from ACompute,
    // with the other handlers held off meanwhile.
    void InputChanged(QWidget* ASource, const std::function<void()>& ACompute);
    void ClearInputsBut(QWidget* AKeep);
    bool FilterHexKey(QKeyEvent* AEvent);

    bool FInUpdateMode = false;
    QWidget* FSource = nullptr;
    std::vector<uint8_t> FSearchBuff;
};
