// Turning one keystroke into an edit request of the hex view.
#include "view/THexEditRequest.h"

#include <algorithm>

namespace
{

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// The digits of one value as a number; false when any character is not a hexadecimal digit.
bool ParseHex(const std::u16string& ADigits, int64_t& AValue)
{
    if (ADigits.empty() || ADigits.size() > 16)
        return false;
    uint64_t v = 0;
    for (char16_t c : ADigits) {
        if (!IsHexDigit(c))
            return false;
        // Setting bit 0x20 folds capitals to small letters, so 'C' and 'c' both give 12.
        int d = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
        v = (v << 4) | uint64_t(d);
    }
    AValue = int64_t(v);
    return true;
}

} // namespace

int64_t PackBytes(const uint8_t* ABytes, int32_t ACount)
{
    uint64_t v = 0;
    // Runs from the last byte down so that the first ends up lowest: bytes 34 12 (hexadecimal)
    // give 0x1234. A count of zero or less gives 0.
    for (int32_t i = std::min(ACount, MaxEditBytes) - 1; i >= 0; --i)
        v = (v << 8) | ABytes[i];
    return int64_t(v);
}

TEditRequestKind BuildHexDigitEdit(const std::u16string& ARowText, int32_t ARowLength, const TValueMetric& AMetric,
    char16_t AKey, THexEditRequest& AReq)
{
    const int32_t C = AMetric.CharCount;
    if (!IsHexDigit(AKey) || C <= 0 || AReq.Cursor.CharIndex < 0)
        return TEditRequestKind::erkIgnore;
    // With 4 characters per value, character 6 is digit 2 of the value that starts at character 4.
    const int32_t r = AReq.Cursor.CharIndex % C;
    const size_t start = size_t(AReq.Cursor.CharIndex - r);
    if (start + size_t(C) > ARowText.size())
        return TEditRequestKind::erkIgnore;
    // A value cut short by the end of the data has fewer bytes than its digits claim.
    if (AReq.Cursor.ValueOffset + AMetric.ByteCount > ARowLength || AMetric.ByteCount > MaxEditBytes)
        return TEditRequestKind::erkRefuse;
    std::u16string digits = ARowText.substr(start, size_t(C));
    AReq.Data = TEditParam { 0, 0, AMetric.ByteCount };
    AReq.CaretSteps = 1;
    AReq.Handled = digits[size_t(r)] == AKey;
    if (AReq.Handled)
        return TEditRequestKind::erkRaise;
    int64_t oldValue = 0, newValue = 0;
    // A value with characters that are not digits has no old number to report, so the key is
    // dropped.
    if (!ParseHex(digits, oldValue))
        return TEditRequestKind::erkIgnore;
    digits[size_t(r)] = AKey;
    ParseHex(digits, newValue);
    AReq.Data.OldValue = oldValue;
    AReq.Data.NewValue = newValue;
    return TEditRequestKind::erkRaise;
}

TEditRequestKind BuildTextEdit(const std::vector<uint8_t>& ARow, const TValueMetric& AMetric,
    const std::vector<uint8_t>& AEncoded, THexEditRequest& AReq)
{
    const int32_t k = int32_t(AEncoded.size());
    const int32_t B = AMetric.ByteCount;
    if (k == 0 || B <= 0 || AReq.Cursor.CharIndex < 0)
        return TEditRequestKind::erkIgnore;
    // Encoded characters are taken to sit at multiples of their length from the row start: with 2
    // bytes each, a caret on byte 5 replaces bytes 4 and 5.
    const int32_t r = AReq.Cursor.CharIndex % k;
    const int32_t p = AReq.Cursor.CharIndex - r;
    if (p + k > int32_t(ARow.size()))
        return TEditRequestKind::erkRefuse;
    // The search works on a copy, so a refused keystroke leaves AReq as it was.
    TDrawParam cursor = AReq.Cursor;
    // A character can begin before the value under the caret. With one-byte values and the
    // character at bytes 4 and 5, offset 5 steps back to 4, and the address moves with it.
    while (p < cursor.ValueOffset) {
        cursor.ValueOffset -= B;
        cursor.AddrVA -= B;
    }
    // Counts from the start of the value to the end of the character: a value at 4 and a 2-byte
    // character at 6 give 4 bytes, the first two unchanged.
    const int32_t size = p + k - cursor.ValueOffset;
    if (size > MaxEditBytes)
        return TEditRequestKind::erkRefuse;
    std::vector<uint8_t> changed(ARow.begin() + cursor.ValueOffset, ARow.begin() + cursor.ValueOffset + size);
    std::copy(AEncoded.begin(), AEncoded.end(), changed.begin() + (p - cursor.ValueOffset));
    AReq.Cursor = cursor;
    AReq.Data.ValueSize = size;
    AReq.Data.OldValue = PackBytes(ARow.data() + cursor.ValueOffset, size);
    AReq.Data.NewValue = PackBytes(changed.data(), size);
    AReq.Handled = AReq.Data.OldValue == AReq.Data.NewValue;
    // The caret lands just past the character: from byte 5 of a character at 4 and 5 it moves one
    // step.
    AReq.CaretSteps = k - r;
    return TEditRequestKind::erkRaise;
}
