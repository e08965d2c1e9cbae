// Checksums through zlib (CRC-32, Adler-32), OpenSSL's libcrypto (MD5, SHA-1, SHA-256, SHA-512)
// and xxHash (xxHash64): vectorised and audited code we would not write better ourselves.
#include "document/TChecksum.h"

#include "document/TDigestLibrary.h"
#include "document/uDataStream.h"

#include <zlib.h>
// xxHash is compiled into the program from its header: a library of its own would be one more to
// load and relocate at every launch.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>

namespace
{

// Every checksum takes a slice this size before the next one: the slice stays in the cache
// while all of them read it.
constexpr size_t SliceSize = 256 * 1024;
// How much is taken at a time from a window lent in place.
constexpr int32_t WindowBlockSize = 4 * 1024 * 1024;
// How much is copied at a time out of a stream that cannot lend its window: little enough to
// stay in the nearest cache between the copy and the checksums reading it.
constexpr int32_t CopyBlockSize = 64 * 1024;

const EVP_MD* DigestOf(const TDigestLibrary& ALibrary, TChecksumKind AKind)
{
    switch (AKind) {
    case TChecksumKind::ckMd5:
        return ALibrary.Md5();
    case TChecksumKind::ckSha1:
        return ALibrary.Sha1();
    case TChecksumKind::ckSha256:
        return ALibrary.Sha256();
    case TChecksumKind::ckSha512:
        return ALibrary.Sha512();
    default:
        return nullptr;
    }
}

std::string HexOf(const uint8_t* ABytes, size_t ACount)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string s(2 * ACount, '0');
    for (size_t i = 0; i < ACount; ++i) {
        s[2 * i] = Digits[ABytes[i] >> 4];
        s[2 * i + 1] = Digits[ABytes[i] & 0xF];
    }
    return s;
}

[[noreturn]] void Failed(TChecksumKind AKind)
{
    throw Exception(Format("The %s checksum could not be computed", TChecksum::Name(AKind)));
}

} // namespace

struct TChecksum::TState {
    uLong Sum = 0;
    const TDigestLibrary* Crypto = nullptr;
    EVP_MD_CTX* Digest = nullptr;
    XXH64_state_t* Xxh = nullptr;

    ~TState()
    {
        if (Digest)
            Crypto->ContextFree(Digest);
        XXH64_freeState(Xxh);
    }
};

TChecksum::TChecksum(TChecksumKind AKind)
    : FKind(AKind)
    , FState(std::make_unique<TState>())
{
    switch (AKind) {
    case TChecksumKind::ckCrc32:
        FState->Sum = crc32_z(0, nullptr, 0);
        break;
    case TChecksumKind::ckAdler32:
        FState->Sum = adler32_z(0, nullptr, 0);
        break;
    case TChecksumKind::ckXxHash64:
        FState->Xxh = XXH64_createState();
        if (!FState->Xxh || XXH64_reset(FState->Xxh, 0) != XXH_OK)
            Failed(AKind);
        break;
    default:
        FState->Crypto = DigestLibrary();
        if (!FState->Crypto)
            throw Exception(Format("The %s checksum could not be computed: the library %s could not be loaded",
                Name(AKind), DigestLibraryName()));
        FState->Digest = FState->Crypto->ContextNew();
        if (!FState->Digest
            || FState->Crypto->Init(FState->Digest, DigestOf(*FState->Crypto, AKind), nullptr) != 1)
            Failed(AKind);
    }
}

TChecksum::~TChecksum() = default;

const char* TChecksum::Name(TChecksumKind AKind)
{
    static constexpr const char* Names[] = { "CRC-32", "Adler-32", "MD5", "SHA-1", "SHA-256", "SHA-512", "xxHash64" };
    return Names[std::min<size_t>(size_t(AKind), std::size(Names) - 1)];
}

void TChecksum::Update(const uint8_t* AData, size_t ACount)
{
    switch (FKind) {
    case TChecksumKind::ckCrc32:
        FState->Sum = crc32_z(FState->Sum, AData, ACount);
        break;
    case TChecksumKind::ckAdler32:
        FState->Sum = adler32_z(FState->Sum, AData, ACount);
        break;
    case TChecksumKind::ckXxHash64:
        if (XXH64_update(FState->Xxh, AData, ACount) != XXH_OK)
            Failed(FKind);
        break;
    default:
        if (FState->Crypto->Update(FState->Digest, AData, ACount) != 1)
            Failed(FKind);
    }
}

std::string TChecksum::Final()
{
    switch (FKind) {
    case TChecksumKind::ckCrc32:
    case TChecksumKind::ckAdler32:
        return Format("%08lx", static_cast<unsigned long>(FState->Sum));
    case TChecksumKind::ckXxHash64: {
        XXH64_canonical_t c;
        XXH64_canonicalFromHash(&c, XXH64_digest(FState->Xxh));
        return HexOf(c.digest, sizeof c.digest);
    }
    default: {
        uint8_t md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (FState->Crypto->Final(FState->Digest, md, &len) != 1)
            Failed(FKind);
        return HexOf(md, len);
    }
    }
}

namespace
{

void FeedAll(std::vector<std::unique_ptr<TChecksum>>& ASums, const uint8_t* AData, size_t ACount)
{
    for (size_t at = 0; at < ACount; at += SliceSize) {
        const size_t n = std::min(SliceSize, ACount - at);
        for (auto& sum : ASums)
            sum->Update(AData + at, n);
    }
}

} // namespace

std::vector<TChecksumValue> ComputeChecksums(TStream& AStream, int64_t AStart, int64_t ACount,
    std::span<const TChecksumKind> AKinds, const TProgressFunc& AProgress)
{
    std::vector<std::unique_ptr<TChecksum>> sums;
    for (TChecksumKind kind : AKinds)
        sums.push_back(std::make_unique<TChecksum>(kind));
    ACount = std::max<int64_t>(ACount, 0);
    auto* buffered = dynamic_cast<TBufferedStream*>(&AStream);
    std::vector<uint8_t> block;
    if (!buffered)
        block.resize(size_t(std::min<int64_t>(ACount, CopyBlockSize)));
    int64_t done = 0;
    ReportProgress(AProgress, 0, ACount);
    while (done < ACount) {
        // Placed before every read: whoever else reads the stream between two blocks may move it.
        AStream.SetPosition(AStart + done);
        const int32_t want = int32_t(std::min<int64_t>(ACount - done, buffered ? WindowBlockSize : CopyBlockSize));
        const uint8_t* data = nullptr;
        int32_t got = 0;
        if (buffered) {
            data = buffered->Peek(got);
            got = std::min(got, want);
        } else {
            got = int32_t(AStream.ReadUpTo(block.data(), want));
            data = block.data();
        }
        if (got <= 0 || !data)
            throw EReadError("Stream read error");
        FeedAll(sums, data, size_t(got));
        done += got;
        ReportProgress(AProgress, done, ACount);
    }
    std::vector<TChecksumValue> values;
    for (auto& sum : sums)
        values.push_back({ sum->Kind(), sum->Final() });
    return values;
}
