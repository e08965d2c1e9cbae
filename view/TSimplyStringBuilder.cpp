// Collects strings and joins them with one allocation.
#include "view/TSimplyStringBuilder.h"

void TSimplyStringBuilder::Append(const std::u16string& Value)
{
    FData.push_back(Value);
    FLength += int64_t(Value.size());
}

void TSimplyStringBuilder::Append(std::u16string&& Value)
{
    const int64_t len = int64_t(Value.size());
    FData.push_back(std::move(Value));
    FLength += len;
}

void TSimplyStringBuilder::Append(std::u16string_view Value)
{
    FData.emplace_back(Value);
    FLength += int64_t(Value.size());
}

void TSimplyStringBuilder::Append(const char16_t* Value)
{
    Append(std::u16string_view(Value ? Value : u""));
}

std::u16string TSimplyStringBuilder::AsString(bool AInverted) const
{
    std::u16string result(size_t(FLength), u'\0');
    char16_t* dest = result.data();
    auto copy = [&dest](const std::u16string& s) { dest = std::copy(s.begin(), s.end(), dest); };
    if (AInverted) {
        for (auto it = FData.rbegin(); it != FData.rend(); ++it)
            copy(*it);
    } else {
        for (const std::u16string& s : FData)
            copy(s);
    }
    return result;
}

void TSimplyStringBuilder::Clear()
{
    FData.clear();
    FLength = 0;
}
