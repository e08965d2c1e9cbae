// The byte scanners of the search: the first or the last place of a byte sequence in one block
// of memory, exactly or with ASCII letters matched in either case.
#pragma once

#include <cstddef>
#include <cstdint>

// The first place where the L bytes of ANeedle occur in the ACount bytes at AData, as memmem
// finds it; nullptr when there is none or L is 0.
const uint8_t* FindBytes(const uint8_t* AData, size_t ACount, const uint8_t* ANeedle, size_t L);
// The last such place, as a memmem run from the end would find it.
const uint8_t* FindLastBytes(const uint8_t* AData, size_t ACount, const uint8_t* ANeedle, size_t L);

// The same with A-Z and a-z taken as equal (other bytes, UTF-8 sequences among them, compare
// exactly).
const uint8_t* FindBytesIgnoreCase(const uint8_t* AData, size_t ACount, const uint8_t* ANeedle, size_t L);
const uint8_t* FindLastBytesIgnoreCase(const uint8_t* AData, size_t ACount, const uint8_t* ANeedle, size_t L);
