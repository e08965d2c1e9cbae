// The edit request a keystroke makes in the values or text column: which bytes it replaces, their
// old and new contents, and how far the caret moves once the owner accepts it.
#pragma once

#include "view/KvHexView.Common.h"

#include <cstdint>
#include <string>
#include <vector>

// What to do with a keystroke: drop it silently, refuse it with a beep (it would leave the
// caret's row or exceed the 8 bytes a request can carry), or raise it as an edit.
enum class TEditRequestKind : uint8_t { erkIgnore, erkRefuse, erkRaise };

struct THexEditRequest {
    // In: Column, RowIndex, CharIndex, and ValueOffset / AddrVA of the value under the caret.
    // Out: AddrVA and ValueOffset of the first replaced byte.
    TDrawParam Cursor;
    TEditParam Data;
    // True when the keystroke leaves the data unchanged.
    bool Handled = false;
    // MoveCaretRight steps once the owner accepts.
    int32_t CaretSteps = 1;
};

// The most bytes one request can replace: the width of OldValue and NewValue.
constexpr int32_t MaxEditBytes = 8;

// A hexadecimal digit typed at Cursor.CharIndex of ARowText (the row's values text, AMetric.CharCount
// characters per value, no separators). ARowLength is the number of bytes in the row.
TEditRequestKind BuildHexDigitEdit(const std::u16string& ARowText, int32_t ARowLength, const TValueMetric& AMetric,
    char16_t AKey, THexEditRequest& AReq);

// A character, already encoded as AEncoded, typed into the text column at byte Cursor.CharIndex of
// ARow. The request starts at the value holding the first replaced byte.
TEditRequestKind BuildTextEdit(const std::vector<uint8_t>& ARow, const TValueMetric& AMetric,
    const std::vector<uint8_t>& AEncoded, THexEditRequest& AReq);

// Up to 8 bytes as a number in memory order: the first byte is the lowest.
int64_t PackBytes(const uint8_t* ABytes, int32_t ACount);
