// The encodings the fuzz targets try: the encoding commands' choices, the system ANSI page as
// other locales pick it, then code pages and names beyond the commands, multi-byte ones among
// them (UTF-7 is the one stateful encoding left: the encoder refuses the others). One encoder per case, set up once:
// obtaining an encoding is far slower than using it.
#pragma once

#include "tests/fuzz/FuzzCheck.h"
#include "view/TCharEncoder.h"

#include <memory>
#include <vector>

struct TEncodingCase {
    TCharEncoderType Type;
    int32_t AnsiCodePage; // for cetDefault and cetAnsi
    int32_t CodePage; // for cetCodePage
    const char16_t* Name; // for cetEncodingName
};

inline const TEncodingCase FuzzEncodings[] = {
    { TCharEncoderType::cetDefault, 1252, 0, nullptr },
    { TCharEncoderType::cetAnsi, 1252, 0, nullptr },
    { TCharEncoderType::cetAscii, 0, 0, nullptr },
    { TCharEncoderType::cetUnicode, 0, 0, nullptr },
    { TCharEncoderType::cetBigEndianUnicode, 0, 0, nullptr },
    { TCharEncoderType::cetUTF7, 0, 0, nullptr },
    { TCharEncoderType::cetUTF8, 0, 0, nullptr },
    { TCharEncoderType::cetAnsi, 1251, 0, nullptr },
    { TCharEncoderType::cetAnsi, 874, 0, nullptr },
    { TCharEncoderType::cetAnsi, 932, 0, nullptr },
    { TCharEncoderType::cetAnsi, 936, 0, nullptr },
    { TCharEncoderType::cetAnsi, 949, 0, nullptr },
    { TCharEncoderType::cetAnsi, 950, 0, nullptr },
    { TCharEncoderType::cetCodePage, 0, 37, nullptr },
    { TCharEncoderType::cetCodePage, 0, 437, nullptr },
    { TCharEncoderType::cetCodePage, 0, 866, nullptr },
    { TCharEncoderType::cetCodePage, 0, 1361, nullptr },
    { TCharEncoderType::cetCodePage, 0, 12000, nullptr },
    { TCharEncoderType::cetCodePage, 0, 20932, nullptr },
    { TCharEncoderType::cetCodePage, 0, 54936, nullptr },
    { TCharEncoderType::cetEncodingName, 0, 0, u"KOI8-R" },
    { TCharEncoderType::cetEncodingName, 0, 0, u"BIG5-HKSCS" },
    { TCharEncoderType::cetEncodingName, 0, 0, u"UTF-16" },
};
inline constexpr size_t FuzzEncodingCount = sizeof FuzzEncodings / sizeof FuzzEncodings[0];

// The encoder of case AIndex, with the system ANSI page that case asks for set.
inline TCharEncoder& FuzzEncoder(size_t AIndex)
{
    static std::vector<std::unique_ptr<TCharEncoder>> Encoders(FuzzEncodingCount);
    const TEncodingCase& c = FuzzEncodings[AIndex];
    if (c.AnsiCodePage)
        SetSystemAnsiCodePage(c.AnsiCodePage);
    auto& e = Encoders[AIndex];
    if (!e) {
        e = std::make_unique<TCharEncoder>(nullptr);
        if (c.CodePage)
            e->SetCodePage(c.CodePage);
        if (c.Name)
            e->SetEncodingName(c.Name);
        e->SetEncodeType(c.Type);
        FUZZ_CHECK(e->EncodeType() == c.Type, "encoding case %zu is not available", AIndex);
    }
    return *e;
}
