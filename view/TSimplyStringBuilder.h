// Collects many strings and joins them into one with a single allocation; the text copy of a
// selection uses it so that thousands of rows do not mean thousands of reallocations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TSimplyStringBuilder
{
public:
    TSimplyStringBuilder() = default;

    void Append(const std::u16string& Value);
    void Append(std::u16string&& Value);
    void Append(std::u16string_view Value);
    void Append(const char16_t* Value);

    // All pieces in the order appended, or from the last appended to the first when AInverted.
    std::u16string AsString(bool AInverted = false) const;

    // Writes the Length() characters of the joined text, in order, at ADest.
    void WriteTo(char16_t* ADest) const;

    // From now on every piece goes straight into one text with room for ACapacity characters,
    // so a text of millions of rows keeps no string per row. Such a text joins in order only.
    void AppendInPlace(int64_t ACapacity);
    // The joined text, in order, handed over without a copy; the builder is empty afterwards.
    std::u16string TakeString();

    // Total characters appended; 64-bit because copying a large file as text passes 2^31.
    int64_t Length() const { return FLength; }
    int32_t Count() const { return int32_t(FData.size()); }
    void Clear();

private:
    std::vector<std::u16string> FData;
    int64_t FLength = 0;
    bool FInPlace = false;
    std::u16string FText;
};
