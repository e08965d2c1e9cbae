// Repeated byte patterns laid over buffers, and the runs a scan finds.
#include "document/TBytePattern.h"

#include <algorithm>
#include <cstring>

namespace
{

// Bytes compared at a time while a run goes on.
constexpr int64_t RunStep = 4096;

} // namespace

void RepeatPattern(const uint8_t* APattern, int32_t APatternLen, int64_t APhase, uint8_t* ADest, int64_t ALen)
{
    if (ALen <= 0)
        return;
    if (APatternLen == 1) {
        std::memset(ADest, APattern[0], size_t(ALen));
        return;
    }
    // The tail of the pattern from the phase, then whole patterns from phase 0, doubled from
    // what is already there: a few calls however short the pattern is.
    const int64_t head = std::min<int64_t>(ALen, APatternLen - APhase);
    std::memcpy(ADest, APattern + APhase, size_t(head));
    uint8_t* whole = ADest + head;
    const int64_t rest = ALen - head;
    if (rest <= 0)
        return;
    int64_t filled = std::min<int64_t>(rest, APatternLen);
    std::memcpy(whole, APattern, size_t(filled));
    while (filled < rest) {
        const int64_t n = std::min(filled, rest - filled);
        std::memcpy(whole + filled, whole, size_t(n));
        filled += n;
    }
}

int64_t PeriodicRunEnd(const uint8_t* AData, int64_t AFrom, int64_t APeriod, int64_t ALen)
{
    int64_t end = std::min(AFrom + APeriod, ALen);
    while (end + RunStep <= ALen && std::memcmp(AData + end - APeriod, AData + end, RunStep) == 0)
        end += RunStep;
    while (end < ALen && AData[end] == AData[end - APeriod])
        ++end;
    return end;
}
