// Sixteen start positions at a time: only where both the first and the last byte of the needle
// match is the middle compared. The same block loop serves both directions and both case modes.
#include "document/TByteScan.h"

#include <cstring>
#include <emmintrin.h>

namespace
{

// Candidates verified in one forward call before the rest is left to memmem, whose time is
// linear whatever the bytes: data made of the needle's own first and last bytes would otherwise
// cost a comparison at every position.
constexpr int32_t MaxVerifications = 64;

uint8_t FoldCase(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
}

bool EqualIgnoreCase(const uint8_t* A, const uint8_t* B, size_t ACount)
{
    for (size_t i = 0; i < ACount; ++i)
        if (FoldCase(A[i]) != FoldCase(B[i]))
            return false;
    return true;
}

// One byte of the needle as the block compare sees it: both cases of a letter when folding.
// Without folding only one compare runs: the scan of data without a match costs no more than it must.
template <bool Fold> struct TBytePattern {
    __m128i Upper, Lower;

    explicit TBytePattern(uint8_t AByte)
    {
        const uint8_t up = Fold ? FoldCase(AByte) : AByte;
        const uint8_t low = Fold && up >= 'A' && up <= 'Z' ? uint8_t(up - 'A' + 'a') : up;
        Upper = _mm_set1_epi8(char(up));
        Lower = _mm_set1_epi8(char(low));
    }
    __m128i Match(const uint8_t* AAt) const
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AAt));
        if constexpr (Fold)
            return _mm_or_si128(_mm_cmpeq_epi8(v, Upper), _mm_cmpeq_epi8(v, Lower));
        else
            return _mm_cmpeq_epi8(v, Upper);
    }
};

template <bool AFold> struct TNeedle {
    static constexpr bool Fold = AFold;
    const uint8_t* Bytes;
    size_t L;
    TBytePattern<AFold> First, Last;

    TNeedle(const uint8_t* ABytes, size_t AL)
        : Bytes(ABytes)
        , L(AL)
        , First(ABytes[0])
        , Last(ABytes[AL - 1])
    {
    }
    // The starts among the sixteen at AAt whose first and last bytes match, one bit each.
    uint32_t Candidates(const uint8_t* AAt) const
    {
        return uint32_t(_mm_movemask_epi8(_mm_and_si128(First.Match(AAt), Last.Match(AAt + L - 1))));
    }
    // Whether any of the sixty-four starts at AAt is a candidate: one test instead of four where,
    // as almost everywhere, none is.
    bool AnyCandidateIn64(const uint8_t* AAt) const
    {
        __m128i any = _mm_setzero_si128();
        for (int k = 0; k < 64; k += 16)
            any = _mm_or_si128(any, _mm_and_si128(First.Match(AAt + k), Last.Match(AAt + k + L - 1)));
        return _mm_movemask_epi8(any) != 0;
    }
    bool MatchesAt(const uint8_t* AAt) const
    {
        return Fold ? EqualIgnoreCase(AAt, Bytes, L) : std::memcmp(AAt, Bytes, L) == 0;
    }
};

template <class TN> const uint8_t* ScanForward(const uint8_t* AData, size_t ACount, const TN& N)
{
    const size_t starts = ACount - N.L + 1;
    int32_t verified = 0;
    size_t i = 0;
    for (; i + 16 <= starts; i += 16) {
        while (i + 64 <= starts && !N.AnyCandidateIn64(AData + i))
            i += 64;
        if (i + 16 > starts)
            break;
        for (uint32_t mask = N.Candidates(AData + i); mask != 0; mask &= mask - 1) {
            const size_t at = i + size_t(__builtin_ctz(mask));
            if (N.MatchesAt(AData + at))
                return AData + at;
            if (!N.Fold && ++verified > MaxVerifications)
                return static_cast<const uint8_t*>(memmem(AData + at + 1, ACount - at - 1, N.Bytes, N.L));
        }
    }
    for (; i < starts; ++i)
        if (N.MatchesAt(AData + i))
            return AData + i;
    return nullptr;
}

template <class TN> const uint8_t* ScanBackward(const uint8_t* AData, size_t ACount, const TN& N)
{
    const size_t starts = ACount - N.L + 1;
    size_t i = starts; // the starts below i are still to be looked at
    for (; i >= 16; i -= 16) {
        while (i >= 64 && !N.AnyCandidateIn64(AData + i - 64))
            i -= 64;
        if (i < 16)
            break;
        for (uint32_t mask = N.Candidates(AData + i - 16); mask != 0;) {
            const int bit = 31 - __builtin_clz(mask);
            const size_t at = i - 16 + size_t(bit);
            if (N.MatchesAt(AData + at))
                return AData + at;
            mask &= ~(uint32_t(1) << bit);
        }
    }
    while (i > 0)
        if (N.MatchesAt(AData + --i))
            return AData + i;
    return nullptr;
}

const uint8_t* Scan(const uint8_t* AData, size_t ACount, const uint8_t* ANeedle, size_t L, bool ABackward, bool AFold)
{
    if (L == 0 || ACount < L)
        return nullptr;
    if (L == 1 && !AFold)
        return static_cast<const uint8_t*>(
            ABackward ? memrchr(AData, ANeedle[0], ACount) : std::memchr(AData, ANeedle[0], ACount));
    if (AFold) {
        const TNeedle<true> needle(ANeedle, L);
        return ABackward ? ScanBackward(AData, ACount, needle) : ScanForward(AData, ACount, needle);
    }
    const TNeedle<false> needle(ANeedle, L);
    return ABackward ? ScanBackward(AData, ACount, needle) : ScanForward(AData, ACount, needle);
}

} // namespace

const uint8_t* FindBytes(const uint8_t* AData, size_t ACount, const uint8_t* ANeedle, size_t L)
{
    return Scan(AData, ACount, ANeedle, L, false, false);
}

const uint8_t* FindLastBytes(const uint8_t* AData, size_t ACount, const uint8_t* ANeedle, size_t L)
{
    return Scan(AData, ACount, ANeedle, L, true, false);
}

const uint8_t* FindBytesIgnoreCase(const uint8_t* AData, size_t ACount, const uint8_t* ANeedle, size_t L)
{
    return Scan(AData, ACount, ANeedle, L, false, true);
}

const uint8_t* FindLastBytesIgnoreCase(const uint8_t* AData, size_t ACount, const uint8_t* ANeedle, size_t L)
{
    return Scan(AData, ACount, ANeedle, L, true, true);
}
