// Repeated byte patterns: laying one over a buffer at any phase, and finding where a run of one
// ends. A fill record and a save journal's pattern records share them, so both stay O(1) in the
// length they stand for.
#pragma once

#include <cstdint>

// The longest pattern a fill takes and a journal record holds.
constexpr int32_t MaxPatternLen = 4096;

// Writes ALen bytes of APattern (APatternLen bytes, repeated) to ADest, starting APhase bytes
// into the pattern (0 ≤ APhase < APatternLen).
void RepeatPattern(const uint8_t* APattern, int32_t APatternLen, int64_t APhase, uint8_t* ADest, int64_t ALen);

// Where the run that repeats every APeriod bytes from AFrom ends in AData (ALen bytes): the first
// index at or past AFrom + APeriod whose byte differs from the one APeriod before it.
int64_t PeriodicRunEnd(const uint8_t* AData, int64_t AFrom, int64_t APeriod, int64_t ALen);
