// Platform value types the view speaks in: colours, points, rectangles, modifier sets, cursors,
// the system colour names, and the exception family every failing operation raises.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

using TColor = uint32_t;

// An explicit colour is 0x00BBGGRR; a value whose high byte is 0xFF names a system colour
// that the platform resolves to RGB when it is drawn.
constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr uint8_t GetRValue(TColor c)
{
    return uint8_t(c & 0xFF);
}
constexpr uint8_t GetGValue(TColor c)
{
    return uint8_t((c >> 8) & 0xFF);
}
constexpr uint8_t GetBValue(TColor c)
{
    return uint8_t((c >> 16) & 0xFF);
}
constexpr bool IsSystemColor(TColor c)
{
    return (c & 0xFF000000u) == 0xFF000000u;
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours, numbered by their slot in the desktop's colour table.
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// Right- and bottom-exclusive, as every rectangle the painters pass around.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b)
{
    return TRect { l, t, r, b };
}
inline TRect Bounds(int32_t l, int32_t t, int32_t w, int32_t h)
{
    return TRect { l, t, l + w, t + h };
}
inline void InflateRect(TRect& r, int32_t dx, int32_t dy)
{
    r.Left -= dx;
    r.Right += dx;
    r.Top -= dy;
    r.Bottom += dy;
}
inline void OffsetRect(TRect& r, int32_t dx, int32_t dy)
{
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}
bool IntersectRect(TRect& out, const TRect& a, const TRect& b);

// Modifier keys and mouse buttons as a bit set.
enum TShiftStateFlag : uint16_t {
    ssShift = 1 << 0,
    ssAlt = 1 << 1,
    ssCtrl = 1 << 2,
    ssLeft = 1 << 3,
    ssRight = 1 << 4,
    ssMiddle = 1 << 5,
    ssDouble = 1 << 6,
};
using TShiftState = uint16_t;

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHSplit = -14;
constexpr TCursor crHandPoint = -21;

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum class TBorderStyle : uint8_t { bsNone, bsSingle };
enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TStreamOwnership : uint8_t { soReference, soOwned };
enum class TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };
enum class TScrollBarKind : uint8_t { sbHorizontal, sbVertical };

// Rounded a * b / c with a 64-bit intermediate, as the desktop's MulDiv; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
// AValue limited to the 32-bit range: pixel positions far outside a window stay far outside.
int32_t ClampToInt32(int64_t AValue);

// Errors carry their formatted message (UTF-8) and leave the object as it was.
class Exception : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
class EStreamError : public Exception
{
public:
    using Exception::Exception;
};
class EReadError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};
class EAssertionFailed : public Exception
{
public:
    using Exception::Exception;
};

// printf-style formatting of an error message ("Wrong BytesInRow value (%d)").
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A byte count as people read it in a message: "512 bytes", "64 KiB", "1.5 GiB".
std::string FormatByteSize(int64_t ABytes);

// Text conversions between the view's UTF-16 and the UTF-8 of messages and file names.
std::string ToUtf8(const std::u16string& s);
std::u16string FromUtf8(const std::string& s);
