// Stand-in for the byte view mode names until the value-formatting unit provides them: weak, so
// the real table wins as soon as it is linked in. Remove once that unit is merged.
#include "view/KvHexView.Common.h"

__attribute__((weak)) extern const std::array<const char16_t*, 17> ByteViewModeNames = { u"Hex Byte (8-bit)",
    u"Hex Short (16-bit)", u"Hex Long (32-bit)", u"Hex Long Long (64-bit)", u"Signed Byte (8-bit)",
    u"Signed Short (16-bit)", u"Signed Long (32-bit)", u"Signed Long Long (64-bit)", u"Unsigned Byte (8-bit)",
    u"Unsigned Short (16-bit)", u"Unsigned Long (32-bit)", u"Unsigned Long Long (64-bit)", u"Float (32-bit)",
    u"Double (64-bit)", u"Long Double (80-bit)", u"Text", u"Address" };
