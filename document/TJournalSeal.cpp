// HMAC-SHA-256 over libcrypto's SHA-256, and the user's secret key.
#include "document/TJournalSeal.h"

#include "document/TDigestLibrary.h"
#include "files/TPrivateFiles.h"
#include "view/KvTypes.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace
{

constexpr size_t BlockSize = 64; // SHA-256's block
constexpr const char* KeyName = "journal-key";

// Guards GKey and GTestKey. UserKey holds it while the key file is read or made, so two threads
// here cannot do that at once.
std::mutex GKeyLock;
// The key as read, with the folder it was read from.
std::optional<std::pair<std::string, TJournalSeal::TKey>> GKey;
std::optional<TJournalSeal::TKey> GTestKey;

const TDigestLibrary& Library()
{
    const TDigestLibrary* library = DigestLibrary();
    if (!library)
        throw Exception(Format("the library %s, which seals it, could not be loaded", DigestLibraryName()));
    return *library;
}

} // namespace

// Holds one digest context, used for both passes in turn. It frees that context when it goes, so
// copying is barred: two copies would free it twice.
struct TJournalSeal::TState {
    const TDigestLibrary& Crypto;
    EVP_MD_CTX* Context;

    explicit TState(const TDigestLibrary& ACrypto)
        : Crypto(ACrypto)
        , Context(ACrypto.ContextNew())
    {
        if (!Context)
            throw Exception("out of memory");
    }
    ~TState() { Crypto.ContextFree(Context); }
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;

    // Starts a digest with the key folded with APad, as the keyed checksum's two passes begin.
    void Start(const TKey& AKey, uint8_t APad)
    {
        uint8_t block[BlockSize];
        std::memset(block, APad, sizeof block);
        // The key's 32 bytes fill half of the 64-byte block and the rest stays plain APad, as if
        // the key were padded with zeros. A KeySize above BlockSize would write past the block.
        for (size_t i = 0; i < AKey.size(); ++i)
            block[i] ^= AKey[i];
        if (Crypto.Init(Context, Crypto.Sha256(), nullptr) != 1 || Crypto.Update(Context, block, sizeof block) != 1)
            throw Exception("SHA-256 failed in the library that seals it");
    }
    TValue Finish()
    {
        TValue value {};
        unsigned int len = 0;
        if (Crypto.Final(Context, value.data(), &len) != 1 || len != value.size())
            throw Exception("SHA-256 failed in the library that seals it");
        return value;
    }
};

TJournalSeal::TJournalSeal(const TKey& AKey)
    : FState(std::make_unique<TState>(Library()))
    , FKey(AKey)
{
    // The inner pass starts here, so Update can feed data straight into it.
    FState->Start(FKey, 0x36);
}

TJournalSeal::~TJournalSeal() = default;

void TJournalSeal::Update(const void* AData, size_t ALen)
{
    if (ALen && FState->Crypto.Update(FState->Context, AData, ALen) != 1)
        throw Exception("SHA-256 failed in the library that seals it");
}

TJournalSeal::TValue TJournalSeal::Final()
{
    // The outer pass digests the key folded with the other pad, then the inner pass's 32 bytes;
    // Start sets the same context up afresh for it. Afterwards the context is finished, so an
    // object gives one seal and takes no more data.
    const TValue inner = FState->Finish();
    FState->Start(FKey, 0x5C);
    Update(inner.data(), inner.size());
    return FState->Finish();
}

TJournalSeal::TKey TJournalSeal::UserKey()
{
    std::lock_guard<std::mutex> lock(GKeyLock);
    // The test key comes first: while one is set, UserKey looks up no folder and reads no key
    // file.
    if (GTestKey)
        return *GTestKey;
    const TPrivateFolder folder = UserStateFolder();
    // Read once per folder: a key replaced behind our back must not unseal our own journals.
    if (GKey && GKey->first == folder.Path)
        return GKey->second;
    if (!folder.Usable())
        throw Exception(folder.Problem);
    std::vector<uint8_t> secret(KeySize);
    const std::string problem = ReadOrMakeSecret(folder.Path, KeyName, secret);
    if (!problem.empty())
        throw Exception("its key cannot be kept: " + problem);
    TKey key {};
    std::memcpy(key.data(), secret.data(), key.size());
    // Reached only with a good key: a failure throws before this, and the next call tries again.
    GKey.emplace(folder.Path, key);
    return key;
}

void TJournalSeal::SetKeyForTests(const TKey* AKey)
{
    std::lock_guard<std::mutex> lock(GKeyLock);
    GTestKey = AKey ? std::optional<TKey>(*AKey) : std::nullopt;
}
