// TdlgFill: the dialog of Fill…, which takes what to repeat over the selection (a byte value, a
// hexadecimal pattern or text in the page's code page) and stays open with the reason while the
// input gives no pattern. The last pattern is offered again for the rest of the session.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

class TdlgFill : public QDialog
{
    Q_OBJECT

public:
    // How the input's text becomes the pattern, in the order of the choice box.
    enum class TInputKind { ikByte, ikHex, ikText };
    // The bytes of one character in the page's code page; empty when it has none.
    using TEncodeFunc = std::function<std::vector<uint8_t>(char16_t)>;

    // The range AStart .. AStart + ALength - 1 is shown; text is encoded with AEncode, whose code
    // page is ACodePage.
    TdlgFill(QWidget* AOwner, int64_t AStart, int64_t ALength, TEncodeFunc AEncode, const QString& ACodePage);
    TdlgFill(const TdlgFill&) = delete;
    TdlgFill& operator=(const TdlgFill&) = delete;

    // The Fill button: closes the dialog when the input gives a pattern, else shows why.
    void TryAccept();
    // The pattern of the accepted input.
    const std::vector<uint8_t>& Pattern() const { return FPattern; }
    // The pattern of AText read as AKind; false with AError in words when there is none.
    bool Query(std::vector<uint8_t>& APattern, QString& AError) const;

    QComboBox* cbKind;
    QLineEdit* edValue;
    QLabel* lblRange;
    QLabel* lblLength;
    QLabel* lblError;

private:
    void KindChanged();

    TEncodeFunc FEncode;
    QString FCodePage;
    std::vector<uint8_t> FPattern;
};
