// The journal of an in-place save: writing it, rolling a cancelled save back, and finishing an
// interrupted save when the file is opened again.
#include "document/TSaveJournal.h"

#include "document/TBytePattern.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char Magic[8] = { 'Q', 'L', 'N', 'J', 'R', 'N', 'L', '2' };
// What journals of an earlier version begin with: never applied, whatever their checksum says.
constexpr char OldMagic[8] = { 'Q', 'L', 'N', 'J', 'R', 'N', 'L', '1' };
constexpr size_t BufferLimit = 1 << 20;
// A run shorter than this is cheaper to keep with the bytes around it.
constexpr int64_t MinRun = 32;
constexpr int64_t RunStep = 4096;
// Literal bytes scanned between two looks for a run of a longer pattern: each look searches at
// most a pattern's length ahead, so plain bytes cost about a quarter more of a pass. A run too
// short to be met by a look costs the journal no more than those bytes.
constexpr int64_t PatternProbeStep = 4 * MaxPatternLen;
constexpr int64_t Neighbourhood = 16;
constexpr uint64_t SumSeed = 0xcbf29ce484222325ull;
constexpr int64_t MaxAddress = std::numeric_limits<int64_t>::max();

uint64_t AddToSum(uint64_t ASum, const void* AData, size_t ALen)
{
    const auto* p = static_cast<const uint8_t*>(AData);
    for (size_t i = 0; i < ALen; ++i)
        ASum = (ASum ^ p[i]) * 0x100000001b3ull;
    return ASum;
}

// Where the run of the byte before AFrom that goes on at AFrom ends: a page at a time (the page
// compared with itself moved by one byte), then a word, then a byte at a time.
int64_t RunEnd(const uint8_t* AData, int64_t AFrom, int64_t ALen)
{
    int64_t end = AFrom;
    while (end + RunStep < ALen && std::memcmp(AData + end - 1, AData + end, RunStep) == 0)
        end += RunStep;
    const uint64_t word = 0x0101010101010101ull * AData[AFrom - 1];
    uint64_t next = 0;
    while (end + 8 <= ALen && (std::memcpy(&next, AData + end, 8), next == word))
        end += 8;
    while (end < ALen && AData[end] == AData[AFrom - 1])
        ++end;
    return end;
}

// Reads a journal from the start, feeding what it reads to the seal when there is one; every
// read past the end marks it short.
class TJournalReader
{
public:
    TJournalReader(TStream& AStream, TJournalSeal* ASeal)
        : FStream(AStream)
        , FSeal(ASeal)
    {
        FStream.SetPosition(0);
    }
    bool Read(void* ADest, int64_t ALen)
    {
        const int64_t got = FStream.ReadUpTo(ADest, ALen);
        if (FSeal)
            FSeal->Update(ADest, size_t(std::max<int64_t>(got, 0)));
        FShort = FShort || got != ALen;
        return !FShort;
    }
    template <typename T> T Value()
    {
        T v {};
        Read(&v, sizeof v);
        return v;
    }
    bool Short() const { return FShort; }
    // Bytes from here to the journal's end.
    int64_t Left() { return FStream.Size() - FStream.Position(); }
    // Reads the rest without sealing it (the seal itself).
    TJournalSeal::TValue SealValue()
    {
        TJournalSeal::TValue v {};
        FShort = FShort || FStream.ReadUpTo(v.data(), int64_t(v.size())) != int64_t(v.size());
        return v;
    }
    bool AtEnd()
    {
        uint8_t more = 0;
        return FStream.ReadUpTo(&more, 1) == 0;
    }

private:
    TStream& FStream;
    TJournalSeal* FSeal;
    bool FShort = false;
};

// The header's identity; false when it is short or not a journal of this version (AOld then
// tells whether it is one of an earlier version).
bool ReadHeader(TJournalReader& AReader, TJournalIdentity& AIdentity, bool* AOld = nullptr)
{
    char magic[8] = {};
    AReader.Read(magic, sizeof magic);
    if (AOld)
        *AOld = !AReader.Short() && std::memcmp(magic, OldMagic, sizeof magic) == 0;
    if (AReader.Short() || std::memcmp(magic, Magic, sizeof magic) != 0)
        return false;
    AIdentity.Kind = AReader.Value<uint8_t>();
    AIdentity.DeviceNumber = AReader.Value<uint64_t>();
    AIdentity.Inode = AReader.Value<uint64_t>();
    AIdentity.Size = AReader.Value<int64_t>();
    AIdentity.Path.resize(AReader.Value<uint16_t>());
    AReader.Read(AIdentity.Path.data(), int64_t(AIdentity.Path.size()));
    return !AReader.Short();
}

enum class TCheck { Whole, Torn, NotAJournal, BadSeal };

// Walks a whole journal: Torn when a crash cut it short (or it is garbled), NotAJournal when it
// is not one of this version, BadSeal when its seal does not hold.
TCheck Validate(TStream& AJournal, const TJournalSeal::TKey& AKey, TJournalIdentity& AHeader,
    TSaveJournal::TRanges& ASpans, uint64_t& ANeighbourhood)
{
    TJournalSeal seal(AKey);
    TJournalReader r(AJournal, &seal);
    bool old = false;
    if (!ReadHeader(r, AHeader, &old))
        return r.Short() && !old ? TCheck::Torn : TCheck::NotAJournal;
    // Grown to the largest piece read, at most a buffer: most journals are small.
    std::vector<uint8_t> skip;
    int64_t end = 0;
    for (;;) {
        const char kind = r.Value<char>();
        if (r.Short())
            return TCheck::Torn;
        if (kind == 'E') {
            ANeighbourhood = r.Value<uint64_t>();
            const TJournalSeal::TValue expected = seal.Final();
            const TJournalSeal::TValue found = r.SealValue();
            if (r.Short())
                return TCheck::Torn;
            return found == expected && r.AtEnd() ? TCheck::Whole : TCheck::BadSeal;
        }
        const int64_t addr = r.Value<int64_t>(), len = r.Value<int64_t>();
        // Spans come in address order, and a span's end must be an address.
        if ((kind != 'N' && kind != 'n' && kind != 'p') || r.Short() || addr < end || len <= 0
            || addr > MaxAddress - len || (kind == 'N' && len > r.Left()))
            return TCheck::Torn;
        const int64_t payload = kind == 'N' ? len : kind == 'n' ? 1 : r.Value<uint32_t>();
        if (kind == 'p' && (r.Short() || payload < 1 || payload > MaxPatternLen))
            return TCheck::Torn;
        TSaveJournal::AddSpan(ASpans, addr, len);
        end = addr + len;
        for (int64_t left = payload; left > 0;) {
            const int64_t n = std::min<int64_t>(left, int64_t(BufferLimit));
            skip.resize(std::max(skip.size(), size_t(n)));
            if (!r.Read(skip.data(), n))
                return TCheck::Torn;
            left -= n;
        }
    }
}

// A piece of a file layer message after the file name ("Cannot open file "%s". reason").
std::string ReasonOf(const std::exception& AError)
{
    const std::string text = AError.what();
    const size_t end = text.find("\". ");
    return end == std::string::npos ? text : text.substr(end + 3);
}

// A record's repeated pattern: its run byte, or the pattern of a pattern record.
using TPattern = std::vector<uint8_t>;

// Writes a piece of a record into AFile: its bytes, or its pattern repeated over ALen bytes from
// the piece's first byte.
void WritePiece(TStream& AFile, int64_t AAddr, int64_t ALen, const uint8_t* AData, const TPattern& APattern)
{
    if (AData) {
        AFile.SetPosition(AAddr);
        AFile.WriteBuffer(AData, ALen);
        return;
    }
    // Whole patterns to a buffer, so every write starts at the pattern's first byte.
    const auto n = int64_t(APattern.size());
    std::vector<uint8_t> run(size_t(std::min<int64_t>(ALen, BufferLimit / n * n)));
    RepeatPattern(APattern.data(), int32_t(n), 0, run.data(), int64_t(run.size()));
    for (int64_t done = 0; done < ALen; done += int64_t(run.size())) {
        const int64_t n = std::min<int64_t>(ALen - done, int64_t(run.size()));
        AFile.SetPosition(AAddr + done);
        AFile.WriteBuffer(run.data(), n);
    }
}

} // namespace

void TSaveJournal::AddSpan(TRanges& ASpans, int64_t AAddr, int64_t ALen)
{
    int64_t end = 0;
    if (!ASpans.empty() && !__builtin_add_overflow(ASpans.back().first, ASpans.back().second, &end) && end == AAddr)
        ASpans.back().second += ALen;
    else
        ASpans.emplace_back(AAddr, ALen);
}

std::string TSaveJournal::PathFor(const TFileStream& AFile, const std::string& AFileName)
{
    const TJournalFolder folder;
    return folder.Usable() ? folder.PathFor(TJournalIdentity::Of(AFile, AFileName)) : std::string();
}

TSaveJournal::TSaveJournal(const TStreamFactory& AFactory, TFileStream& AFile, const std::string& AFileName)
{
    const TJournalIdentity identity = TJournalIdentity::Of(AFile, AFileName);
    const TJournalFolder folder;
    auto refuse = [&](const std::string& AReason) {
        // The save names the file and says that it was left as it was.
        throw EWriteError(Format("Its journal cannot be kept (%s)", AReason.c_str()));
    };
    if (!folder.Usable())
        refuse(folder.Problem());
    try {
        FJournal.Seal = std::make_unique<TJournalSeal>(TJournalSeal::UserKey());
    } catch (const Exception& e) {
        refuse(e.what());
    }
    FPath = folder.PathFor(identity);
    // A journal still here is that of an earlier save of this document that could neither
    // finish nor roll back: this save writes every span it left pending, so it replaces it.
    unlink(FPath.c_str());
    FJournal.Stream = AFactory(FPath, TFileOpenMode::fmCreateNew, &AFile);
    PutHeader(FJournal, identity);
    // The side file is made with the first old bytes it is given: most saves need none.
    FOpenOld = [this, AFactory, &AFile, identity] {
        const std::string oldPath = FPath + ".old";
        unlink(oldPath.c_str()); // one a crash left between its making and its unlinking
        FOld.Stream = AFactory(oldPath, TFileOpenMode::fmCreateNew, &AFile);
        unlink(oldPath.c_str());
        PutHeader(FOld, identity);
    };
}

TSaveJournal::~TSaveJournal()
{
    // A journal that was never sealed cannot finish anything: it goes. A sealed one that is
    // still here belongs to a save that could neither finish nor roll back; it stays.
    if (!FRemoved && !FCommitted && !FPath.empty())
        Remove();
}

void TSaveJournal::Put(TRecordFile& AFile, const void* AData, size_t ALen)
{
    if (AFile.Seal)
        AFile.Seal->Update(AData, ALen);
    const auto* p = static_cast<const uint8_t*>(AData);
    AFile.Pending.insert(AFile.Pending.end(), p, p + ALen);
    if (AFile.Pending.size() >= BufferLimit)
        FlushBuffer(AFile);
}

void TSaveJournal::PutHeader(TRecordFile& AFile, const TJournalIdentity& AIdentity)
{
    // A path too long for its field is left out: the device number and inode still find it.
    const std::string path = AIdentity.Path.size() <= 0xFFFF ? AIdentity.Path : std::string();
    const auto pathLen = uint16_t(path.size());
    Put(AFile, Magic, sizeof Magic);
    Put(AFile, &AIdentity.Kind, sizeof AIdentity.Kind);
    Put(AFile, &AIdentity.DeviceNumber, sizeof AIdentity.DeviceNumber);
    Put(AFile, &AIdentity.Inode, sizeof AIdentity.Inode);
    Put(AFile, &AIdentity.Size, sizeof AIdentity.Size);
    Put(AFile, &pathLen, sizeof pathLen);
    Put(AFile, path.data(), path.size());
}

void TSaveJournal::FlushBuffer(TRecordFile& AFile)
{
    if (!AFile.Pending.empty())
        AFile.Stream->WriteBuffer(AFile.Pending.data(), int64_t(AFile.Pending.size()));
    AFile.Pending.clear();
}

void TSaveJournal::PutRecord(TRecordFile& AFile, char AKind, int64_t AAddr, const uint8_t* AData, int64_t ALen)
{
    Put(AFile, &AKind, 1);
    Put(AFile, &AAddr, sizeof AAddr);
    Put(AFile, &ALen, sizeof ALen);
    Put(AFile, AData, AKind == 'N' || AKind == 'O' ? size_t(ALen) : 1);
}

void TSaveJournal::PutPattern(
    TRecordFile& AFile, char AKind, int64_t AAddr, int64_t ALen, const uint8_t* APattern, uint32_t APatternLen)
{
    Put(AFile, &AKind, 1);
    Put(AFile, &AAddr, sizeof AAddr);
    Put(AFile, &ALen, sizeof ALen);
    Put(AFile, &APatternLen, sizeof APatternLen);
    Put(AFile, APattern, APatternLen);
}

namespace
{

// A run of a pattern longer than a byte that goes on at AAt (not before ALiteralFrom): its
// period is where the word at AAt comes again within a pattern's length, and it counts when it
// holds the pattern several times over.
bool FindPatternRun(const uint8_t* AData, int64_t ALiteralFrom, int64_t AAt, int64_t ALen, int64_t& AFrom, int64_t& ATo,
    int64_t& APeriod)
{
    const uint8_t* const end = AData + std::min(ALen, AAt + MaxPatternLen + 8);
    for (const uint8_t* hit = AData + AAt + 1; hit < end; ++hit) {
        hit = static_cast<const uint8_t*>(memmem(hit, size_t(end - hit), AData + AAt, 8));
        if (!hit)
            return false;
        APeriod = hit - (AData + AAt);
        ATo = PeriodicRunEnd(AData, AAt, APeriod, ALen);
        AFrom = AAt;
        while (AFrom > ALiteralFrom && AData[AFrom - 1] == AData[AFrom - 1 + APeriod])
            --AFrom;
        if (ATo - AFrom >= std::max(MinRun, 4 * APeriod))
            return true;
    }
    return false;
}

} // namespace

// Long runs of one byte or of a short pattern (a fill) go in as the pattern and its range, the
// rest as they are. A run of one byte long enough to count holds a whole word at every eighth
// byte from where the scan stands, so the scan looks at one word in eight bytes and only widens
// a word of one byte into its run; runs of longer patterns are looked for now and then.
void TSaveJournal::PutBytes(TRecordFile& AFile, const TKinds& AKinds, int64_t AAddr, const uint8_t* AData, int64_t ALen)
{
    int64_t literalFrom = 0, at = 0, nextProbe = 0;
    const auto putLiteralUpTo = [&](int64_t AUpTo) {
        if (AUpTo > literalFrom)
            PutRecord(AFile, AKinds.Literal, AAddr + literalFrom, AData + literalFrom, AUpTo - literalFrom);
    };
    while (at + 8 <= ALen) {
        uint64_t word = 0;
        std::memcpy(&word, AData + at, 8);
        int64_t from = at, to = at, period = 1;
        if (word == 0x0101010101010101ull * (word & 0xFF)) {
            while (from > literalFrom && AData[from - 1] == AData[at])
                --from;
            to = RunEnd(AData, at + 8, ALen);
            if (to - from >= MinRun) {
                putLiteralUpTo(from);
                PutRecord(AFile, AKinds.Run, AAddr + from, AData + from, to - from);
                literalFrom = to;
            }
            at = to;
        } else if (at >= nextProbe && FindPatternRun(AData, literalFrom, at, ALen, from, to, period)) {
            putLiteralUpTo(from);
            PutPattern(AFile, AKinds.Pattern, AAddr + from, to - from, AData + from, uint32_t(period));
            literalFrom = at = to;
        } else {
            if (at >= nextProbe)
                nextProbe = at + PatternProbeStep;
            at += 8;
        }
    }
    putLiteralUpTo(ALen);
}

void TSaveJournal::Add(int64_t AAddr, const uint8_t* ANew, int64_t ALen)
{
    PutBytes(FJournal, { 'N', 'n', 'p' }, AAddr, ANew, ALen);
}

void TSaveJournal::AddOld(int64_t AAddr, const uint8_t* AOld, int64_t ALen)
{
    if (!FOld.Stream)
        FOpenOld();
    PutBytes(FOld, { 'O', 'o', 'q' }, AAddr, AOld, ALen);
}

void TSaveJournal::Commit(uint64_t ANeighbourhood)
{
    const char end = 'E';
    Put(FJournal, &end, 1);
    Put(FJournal, &ANeighbourhood, sizeof ANeighbourhood);
    const TJournalSeal::TValue seal = FJournal.Seal->Final();
    FJournal.Seal.reset();
    Put(FJournal, seal.data(), seal.size());
    FlushBuffer(FJournal);
    FJournal.Stream->Flush();
    // Some file systems cannot sync a folder; the journal's own flush still holds there.
    SyncFolderOf(FPath);
    FCommitted = true;
}

// Visits the records of AKinds, clipped below AEnd, as pieces of at most one buffer:
// AVisit(address, length, bytes or nullptr for a run, the run's pattern).
template <typename F> void TSaveJournal::ForEachRecord(TStream& AFile, const TKinds& AKinds, int64_t AEnd, F AVisit)
{
    TJournalReader r(AFile, nullptr);
    TJournalIdentity ignored;
    ReadHeader(r, ignored);
    std::vector<uint8_t> chunk;
    TPattern pattern;
    for (char kind = r.Value<char>(); !r.Short() && kind != 'E'; kind = r.Value<char>()) {
        const int64_t addr = r.Value<int64_t>(), len = r.Value<int64_t>();
        if (r.Short() || addr < 0 || len <= 0 || addr > MaxAddress - len)
            return;
        const bool literal = kind == 'N' || kind == 'O';
        const bool wanted = kind == AKinds.Literal || kind == AKinds.Run || kind == AKinds.Pattern;
        if (!literal) {
            const uint32_t n = kind == 'p' || kind == 'q' ? r.Value<uint32_t>() : 1;
            if (r.Short() || n < 1 || n > uint32_t(MaxPatternLen))
                return;
            pattern.resize(n);
            if (r.Read(pattern.data(), n) && wanted && addr < AEnd)
                AVisit(addr, std::min(len, AEnd - addr), nullptr, pattern);
            continue;
        }
        for (int64_t done = 0; done < len && !r.Short();) {
            const int64_t n = std::min<int64_t>(len - done, int64_t(BufferLimit));
            chunk.resize(std::max(chunk.size(), size_t(n)));
            if (r.Read(chunk.data(), n) && wanted && addr + done < AEnd)
                AVisit(addr + done, std::min(n, AEnd - addr - done), chunk.data(), pattern);
            done += n;
        }
    }
}

void TSaveJournal::RollBack(TStream& AFile, int64_t AWrittenEnd)
{
    if (!FOld.Stream)
        return;
    FlushBuffer(FOld);
    ForEachRecord(*FOld.Stream, { 'O', 'o', 'q' }, AWrittenEnd,
        [&](int64_t a, int64_t n, const uint8_t* d, const TPattern& p) { WritePiece(AFile, a, n, d, p); });
}

void TSaveJournal::Remove()
{
    FJournal.Stream.reset();
    FOld.Stream.reset();
    unlink(FPath.c_str());
    FRemoved = true;
}

uint64_t TSaveJournal::NeighbourhoodSum(TStream& AFile, int64_t AFileSize, const TRanges& ASpans)
{
    uint64_t sum = SumSeed;
    uint8_t bytes[Neighbourhood];
    auto add = [&](int64_t AFrom, int64_t ATo) {
        if (AFrom >= ATo)
            return;
        std::memset(bytes, 0, sizeof bytes);
        AFile.SetPosition(AFrom);
        AFile.ReadUpTo(bytes, ATo - AFrom);
        sum = AddToSum(sum, &AFrom, sizeof AFrom);
        sum = AddToSum(sum, bytes, size_t(ATo - AFrom));
    };
    // Spans end at addresses (the journal's records are checked for it); the bytes after the
    // last one end at the file's end, which may be the last address itself.
    for (size_t i = 0; i < ASpans.size(); ++i) {
        const auto [addr, len] = ASpans[i];
        const int64_t end = addr + len;
        const int64_t prevEnd = i ? ASpans[i - 1].first + ASpans[i - 1].second : 0;
        const int64_t nextStart = i + 1 < ASpans.size() ? ASpans[i + 1].first : AFileSize;
        add(std::max(prevEnd, addr - std::min(addr, Neighbourhood)), addr);
        add(end, std::min({ nextStart, AFileSize, end + std::min(Neighbourhood, MaxAddress - end) }));
    }
    return sum;
}

TSaveJournal::TRecoveryResult TSaveJournal::Replay(
    TStream& AJournal, TStream& AFile, const TJournalIdentity& AIdentity, const TJournalSeal::TKey& AKey)
{
    TJournalIdentity header;
    TRanges spans;
    uint64_t neighbourhood = 0;
    switch (Validate(AJournal, AKey, header, spans, neighbourhood)) {
    case TCheck::Torn:
        // The crash came while the journal was being written: the file was not touched yet.
        return { TRecovery::Torn, {}, {} };
    case TCheck::NotAJournal:
        return { TRecovery::Refused, {},
            "it is not sealed with your key (an earlier version or another program made it)" };
    case TCheck::BadSeal:
        return { TRecovery::Refused, {}, "its seal does not match your key, so it may have been forged" };
    case TCheck::Whole:
        break;
    }
    if (!AIdentity.SameFile(header) || header.Size != AIdentity.Size
        || NeighbourhoodSum(AFile, AIdentity.Size, spans) != neighbourhood)
        return { TRecovery::KeptAside, {}, {} };
    ForEachRecord(AJournal, { 'N', 'n', 'p' }, AIdentity.Size,
        [&](int64_t a, int64_t n, const uint8_t* d, const TPattern& p) { WritePiece(AFile, a, n, d, p); });
    return { TRecovery::Finished, {}, {} };
}

namespace
{

// A journal an earlier version left beside AFileName, when it is this user's: it is reported,
// never applied (anyone who can write the folder could have put it there).
TSaveJournal::TRecoveryResult LeftBeside(const std::string& AFileName)
{
    const std::string beside = TJournalFolder::BesidePath(AFileName);
    struct stat st {
    };
    if (lstat(beside.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
        return { TSaveJournal::TRecovery::LeftBeside, beside, {} };
    return {};
}

// Whether the journal at APath says it is for the file AIdentity (its header only; the seal is
// checked when it is applied).
bool JournalFor(const std::string& APath, const TJournalIdentity& AIdentity)
{
    try {
        TFileStream journal(APath, TFileOpenMode::fmOpenPrivate);
        TJournalReader r(journal, nullptr);
        TJournalIdentity header;
        return ReadHeader(r, header) && AIdentity.SameFile(header);
    } catch (const EStreamError&) {
        return false;
    }
}

} // namespace

TSaveJournal::TRecoveryResult TSaveJournal::Recover(TFileStream& AFile, const std::string& AFileName)
{
    const TJournalIdentity identity = TJournalIdentity::Of(AFile, AFileName);
    const TJournalFolder folder;
    const std::string path
        = folder.Find(identity, [&](const std::string& APath) { return JournalFor(APath, identity); });
    if (path.empty())
        return LeftBeside(AFileName);
    TRecoveryResult result;
    try {
        TFileStream journal(path, TFileOpenMode::fmOpenPrivate);
        result = Replay(journal, AFile, identity, TJournalSeal::UserKey());
    } catch (const EFOpenError& e) {
        std::string reason = ReasonOf(e);
        if (!reason.empty())
            reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
        result = { TRecovery::Refused, {}, reason };
    } catch (const EStreamError&) {
        throw; // the file itself could not be written: the journal stays for the next try
    } catch (const Exception& e) {
        // No key or no digests: nothing can be checked, so the journal stays where it is.
        return { TRecovery::Refused, path, e.what() };
    }
    if (result.Kind == TRecovery::Finished)
        AFile.Flush();
    if (result.Kind == TRecovery::Finished || result.Kind == TRecovery::Torn) {
        unlink(path.c_str());
        SyncFolderOf(path);
    } else {
        result.KeptAs = folder.SetAside(path);
    }
    return result;
}
