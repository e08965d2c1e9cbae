// Fuzzes the recovery of a save journal: arbitrary records, lengths, addresses, trailers and
// seals, checked and applied to a file in memory. The first input byte chooses whether the rest
// gets a valid header for the file in front (so records are reached at once) and whether it is
// sealed with the fixed key the target uses (so the checks behind the seal are reached too).
// A journal that is not sealed with the key must never be applied, nothing may write past the
// file's end, and a journal that is not applied leaves every byte of the file as it was.
#include "document/TSaveJournal.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/MemoryStream.h"

#include <cstring>
#include <vector>

namespace
{

using TBytes = std::vector<uint8_t>;

constexpr size_t FileSize = 4096;
const TJournalSeal::TKey Key = { 0x51, 0x75, 0x69, 0x6c, 0x6c, 0x6f, 0x6e, 0x20, 0x66, 0x75, 0x7a, 0x7a, 0x20, 0x6b,
    0x65, 0x79, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10 };
const TJournalIdentity File { TJournalIdentity::File, 2049, 77, int64_t(FileSize), "/fuzz/doc.bin" };

template <typename T> void Append(TBytes& AOut, const T& AValue)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&AValue);
    AOut.insert(AOut.end(), p, p + sizeof AValue);
}

TBytes Header()
{
    TBytes h { 'Q', 'L', 'N', 'J', 'R', 'N', 'L', '2', File.Kind };
    Append(h, File.DeviceNumber);
    Append(h, File.Inode);
    Append(h, File.Size);
    Append(h, uint16_t(File.Path.size()));
    h.insert(h.end(), File.Path.begin(), File.Path.end());
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize == 0)
        return 0;
    const bool sealed = AData[0] & 1, withHeader = AData[0] & 2;
    TBytes journal = withHeader ? Header() : TBytes {};
    journal.insert(journal.end(), AData + 1, AData + ASize);
    if (sealed) {
        TJournalSeal seal(Key);
        seal.Update(journal.data(), journal.size());
        const TJournalSeal::TValue value = seal.Final();
        journal.insert(journal.end(), value.begin(), value.end());
    }
    MemoryStream journalStream(journal);
    MemoryStream file(PatternBytes(FileSize));
    const TSaveJournal::TRecoveryResult result = TSaveJournal::Replay(journalStream, file, File, Key);
    FUZZ_CHECK(file.Data.size() == FileSize, "the file grew to %zu bytes", file.Data.size());
    FUZZ_CHECK(sealed || result.Kind != TSaveJournal::TRecovery::Finished, "a journal without the seal was applied");
    if (result.Kind != TSaveJournal::TRecovery::Finished)
        FUZZ_CHECK(file.Data == PatternBytes(FileSize), "a journal that was not applied changed the file");
    return 0;
}
