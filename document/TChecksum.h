// TChecksum: one running checksum or digest (CRC-32, Adler-32, MD5, SHA-1, SHA-256, SHA-512,
// xxHash64), and the one-pass computation of several of them over a range of a stream.
#pragma once

#include "document/TProgress.h"
#include "view/TStream.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum class TChecksumKind : uint8_t { ckCrc32, ckAdler32, ckMd5, ckSha1, ckSha256, ckSha512, ckXxHash64 };

constexpr std::array<TChecksumKind, 7> AllChecksumKinds
    = { TChecksumKind::ckCrc32, TChecksumKind::ckAdler32, TChecksumKind::ckMd5, TChecksumKind::ckSha1,
          TChecksumKind::ckSha256, TChecksumKind::ckSha512, TChecksumKind::ckXxHash64 };

class TChecksum
{
public:
    explicit TChecksum(TChecksumKind AKind);
    ~TChecksum();
    TChecksum(const TChecksum&) = delete;
    TChecksum& operator=(const TChecksum&) = delete;

    // "CRC-32", "SHA-256", ...
    static const char* Name(TChecksumKind AKind);

    TChecksumKind Kind() const { return FKind; }
    void Update(const uint8_t* AData, size_t ACount);
    // The value in lower-case hexadecimal as the usual command-line tools print it (CRC-32 and
    // Adler-32 as eight digits of the number). Ends the computation: call it once.
    std::string Final();

private:
    struct TState;
    TChecksumKind FKind;
    std::unique_ptr<TState> FState;
};

struct TChecksumValue {
    TChecksumKind Kind;
    std::string Hex;
};

// Reads ACount bytes of AStream from AStart once, feeding each of AKinds, in bounded memory
// (a buffered stream is read in place through its window). Reports the bytes done to AProgress
// and raises EOperationCancelled when it asks to stop; read errors are the stream's own.
std::vector<TChecksumValue> ComputeChecksums(TStream& AStream, int64_t AStart, int64_t ACount,
    std::span<const TChecksumKind> AKinds, const TProgressFunc& AProgress = {});
