// TJournalSeal: the keyed checksum (HMAC-SHA-256) that seals a save journal, under a secret of
// the user's own: no other user, and no program without the key, can make a journal we apply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TJournalSeal
{
public:
    static constexpr size_t KeySize = 32;
    static constexpr size_t Size = 32;
    using TKey = std::array<uint8_t, KeySize>;
    using TValue = std::array<uint8_t, Size>;

    // Raises Exception with the reason in words when libcrypto cannot be loaded.
    explicit TJournalSeal(const TKey& AKey);
    ~TJournalSeal();
    TJournalSeal(const TJournalSeal&) = delete;
    TJournalSeal& operator=(const TJournalSeal&) = delete;

    void Update(const void* AData, size_t ALen);
    // The seal of everything given; ends the computation.
    TValue Final();

    // The user's key, kept as "journal-key" (0600) in the state folder and made there from the
    // system's random source the first time. Raises Exception with the reason in words when
    // there is no state folder of the user's own or the key cannot be made.
    static TKey UserKey();
    // Puts AKey in place of the user's key (tests and the fuzzer); null goes back to it.
    static void SetKeyForTests(const TKey* AKey);

private:
    struct TState;
    std::unique_ptr<TState> FState;
    TKey FKey;
};
