// Collects strings and joins them with one allocation.
#include "view/TSimplyStringBuilder.h"

#include "view/KvTypes.h"

// Pieces are kept as separate strings while FLength holds their running total, which lets AsString
// size its result once and then copy. After AppendInPlace, new pieces go to the end of FText and
// FData stays empty, until Clear or TakeString returns to separate pieces. Each Append must keep
// FLength equal to the characters held, because WriteTo does no bounds check of its own.
void TSimplyStringBuilder::Append(const std::u16string& Value)
{
    if (FInPlace) {
        FText += Value;
        FLength += int64_t(Value.size());
        return;
    }
    FData.push_back(Value);
    FLength += int64_t(Value.size());
}

void TSimplyStringBuilder::Append(std::u16string&& Value)
{
    if (FInPlace) {
        Append(std::u16string_view(Value));
        return;
    }
    // The length is read before the move, since a moved-from string has an unspecified size.
    const int64_t len = int64_t(Value.size());
    FData.push_back(std::move(Value));
    FLength += len;
}

void TSimplyStringBuilder::Append(std::u16string_view Value)
{
    if (FInPlace) {
        FText += Value;
        FLength += int64_t(Value.size());
        return;
    }
    FData.emplace_back(Value);
    FLength += int64_t(Value.size());
}

void TSimplyStringBuilder::Append(const char16_t* Value)
{
    Append(std::u16string_view(Value ? Value : u""));
}

std::u16string TSimplyStringBuilder::AsString(bool AInverted) const
{
    if (FInPlace) {
        if (AInverted && FLength > 0)
            throw EAssertionFailed("A text joined in place cannot be inverted");
        return FText;
    }
    std::u16string result(size_t(FLength), u'\0');
    if (!AInverted) {
        WriteTo(result.data());
        return result;
    }
    // Only the order of the pieces is reversed, not their characters: "ab" then "cd" gives "cdab".
    char16_t* dest = result.data();
    for (auto it = FData.rbegin(); it != FData.rend(); ++it)
        dest = std::copy(it->begin(), it->end(), dest);
    return result;
}

void TSimplyStringBuilder::WriteTo(char16_t* ADest) const
{
    if (FInPlace) {
        std::copy(FText.begin(), FText.end(), ADest);
        return;
    }
    for (const std::u16string& s : FData)
        ADest = std::copy(s.begin(), s.end(), ADest);
}

void TSimplyStringBuilder::AppendInPlace(int64_t ACapacity)
{
    if (!FInPlace) {
        // Must run before FInPlace is set, or AsString would return the still empty FText and the
        // collected pieces would be lost.
        FText = AsString();
        FData.clear();
        FInPlace = true;
    }
    if (ACapacity > int64_t(FText.size()))
        FText.reserve(size_t(ACapacity));
}

std::u16string TSimplyStringBuilder::TakeString()
{
    std::u16string text = FInPlace ? std::move(FText) : AsString();
    Clear();
    return text;
}

void TSimplyStringBuilder::Clear()
{
    FData.clear();
    FText.clear();
    FInPlace = false;
    FLength = 0;
}
