// The journal of an in-place save: writing it, rolling a cancelled save back, and finishing an
// interrupted save when the file is opened again.
#include "document/TSaveJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char Magic[8] = { 'Q', 'L', 'N', 'J', 'R', 'N', 'L', '1' };
constexpr size_t BufferLimit = 1 << 20;
// A run shorter than this is cheaper to keep with the bytes around it.
constexpr int64_t MinRun = 32;
constexpr int64_t RunStep = 4096;
constexpr int64_t Neighbourhood = 16;
constexpr uint64_t SumSeed = 0xcbf29ce484222325ull;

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

std::string BaseName(const std::string& APath)
{
    const size_t slash = APath.rfind('/');
    return slash == std::string::npos ? APath : APath.substr(slash + 1);
}

std::string BesidePath(const std::string& AFileName)
{
    return FolderOf(AFileName) + "/." + BaseName(AFileName) + ".quillon-journal";
}

std::string StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/')
        return std::string(state) + "/quillon";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state/quillon";
}

std::string StatePath(const TFileStamp& AStamp)
{
    return StateFolder() + "/" + std::to_string(uint64_t(AStamp.Device)) + "-" + std::to_string(uint64_t(AStamp.Inode))
        + ".quillon-journal";
}

void MakeFolders(const std::string& APath)
{
    for (size_t slash = APath.find('/', 1); slash != std::string::npos; slash = APath.find('/', slash + 1))
        mkdir(APath.substr(0, slash).c_str(), 0700);
    mkdir(APath.c_str(), 0700);
}

bool Exists(const std::string& APath)
{
    struct stat st {
    };
    return lstat(APath.c_str(), &st) == 0;
}

// Reads a journal from the start, summing what it reads; every read past the end marks it short.
class TJournalReader
{
public:
    explicit TJournalReader(TStream& AStream)
        : FStream(AStream)
    {
        FStream.SetPosition(0);
    }
    bool Read(void* ADest, int64_t ALen)
    {
        const int64_t got = FStream.ReadUpTo(ADest, ALen);
        FSum = AddToSum(FSum, ADest, size_t(std::max<int64_t>(got, 0)));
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
    uint64_t Sum() const { return FSum; }

private:
    TStream& FStream;
    uint64_t FSum = SumSeed;
    bool FShort = false;
};

struct THeader {
    char Magic[8];
    uint64_t Device;
    uint64_t Inode;
    int64_t Size;
};

bool IsRecordKind(char AKind)
{
    return AKind == 'N' || AKind == 'n' || AKind == 'O' || AKind == 'o';
}

// Walks a whole journal: false when it is torn (short, unknown, or its checksum does not match).
bool Validate(TStream& AJournal, THeader& AHeader, TSaveJournal::TRanges& ASpans, uint64_t& ANeighbourhood)
{
    TJournalReader r(AJournal);
    AHeader = r.Value<THeader>();
    if (r.Short() || std::memcmp(AHeader.Magic, Magic, sizeof Magic) != 0)
        return false;
    std::vector<uint8_t> skip(BufferLimit);
    for (;;) {
        const char kind = r.Value<char>();
        if (r.Short())
            return false;
        if (kind == 'E') {
            ANeighbourhood = r.Value<uint64_t>();
            const uint64_t expected = r.Sum();
            return r.Value<uint64_t>() == expected && !r.Short();
        }
        const int64_t addr = r.Value<int64_t>(), len = r.Value<int64_t>();
        if (!IsRecordKind(kind) || addr < 0 || len <= 0 || r.Short())
            return false;
        if (kind == 'N' || kind == 'n')
            TSaveJournal::AddSpan(ASpans, addr, len);
        for (int64_t left = (kind == 'N' || kind == 'O') ? len : 1; left > 0;) {
            const int64_t n = std::min<int64_t>(left, int64_t(skip.size()));
            if (!r.Read(skip.data(), n))
                return false;
            left -= n;
        }
    }
}

std::string KeepAside(const std::string& APath)
{
    std::string aside = APath + ".not-applied";
    for (int i = 2; Exists(aside); ++i)
        aside = APath + ".not-applied-" + std::to_string(i);
    return rename(APath.c_str(), aside.c_str()) == 0 ? aside : APath;
}

} // namespace

void TSaveJournal::AddSpan(TRanges& ASpans, int64_t AAddr, int64_t ALen)
{
    if (!ASpans.empty() && ASpans.back().first + ASpans.back().second == AAddr)
        ASpans.back().second += ALen;
    else
        ASpans.emplace_back(AAddr, ALen);
}

std::string TSaveJournal::PathFor(const std::string& AFileName, const TFileStamp& AStamp)
{
    // A device node's folder is /dev, which lives in memory and forgets the journal in a crash.
    if (!TFileStream::IsBlockDevice(AFileName) && access(FolderOf(AFileName).c_str(), W_OK) == 0)
        return BesidePath(AFileName);
    MakeFolders(StateFolder());
    return StatePath(AStamp);
}

TSaveJournal::TSaveJournal() = default;

TSaveJournal::TSaveJournal(const TStreamFactory& AFactory, TFileStream& AFile, const std::string& AFileName)
    : FPath(PathFor(AFileName, AFile.Stamp()))
{
    const TFileStamp stamp = AFile.Stamp();
    THeader header {};
    std::memcpy(header.Magic, Magic, sizeof Magic);
    header.Device = uint64_t(stamp.Device);
    header.Inode = uint64_t(stamp.Inode);
    header.Size = stamp.Size;
    FJournal.Sum = SumSeed;
    FJournal.Stream = AFactory(FPath, TFileOpenMode::fmCreate, &AFile);
    Put(FJournal, &header, sizeof header);
    // The side file is made with the first old bytes it is given: most saves need none.
    FOpenOld = [this, AFactory, &AFile, header] {
        FOld.Summed = false;
        FOld.Stream = AFactory(FPath + ".old", TFileOpenMode::fmCreate, &AFile);
        unlink((FPath + ".old").c_str());
        Put(FOld, &header, sizeof header);
    };
}

TSaveJournal::~TSaveJournal()
{
    // A journal that was never sealed cannot finish anything: it goes. A sealed one that is
    // still here belongs to a save that could neither finish nor roll back; it stays.
    if (!FRemoved && !FCommitted)
        Remove();
}

void TSaveJournal::Put(TRecordFile& AFile, const void* AData, size_t ALen)
{
    if (AFile.Summed)
        AFile.Sum = AddToSum(AFile.Sum, AData, ALen);
    const auto* p = static_cast<const uint8_t*>(AData);
    AFile.Pending.insert(AFile.Pending.end(), p, p + ALen);
    if (AFile.Pending.size() >= BufferLimit)
        FlushBuffer(AFile);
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

// Long runs of one byte (a fill) go in as the byte and its range, the rest as they are. A run
// long enough to count holds a whole word at every eighth byte from where the scan stands, so
// the scan looks at one word in eight bytes and only widens a word of one byte into its run.
void TSaveJournal::PutBytes(
    TRecordFile& AFile, char ALiteral, char ARun, int64_t AAddr, const uint8_t* AData, int64_t ALen)
{
    int64_t literalFrom = 0, at = 0;
    while (at + 8 <= ALen) {
        uint64_t word = 0;
        std::memcpy(&word, AData + at, 8);
        if (word != 0x0101010101010101ull * (word & 0xFF)) {
            at += 8;
            continue;
        }
        int64_t from = at;
        while (from > literalFrom && AData[from - 1] == AData[at])
            --from;
        const int64_t to = RunEnd(AData, at + 8, ALen);
        if (to - from >= MinRun) {
            if (from > literalFrom)
                PutRecord(AFile, ALiteral, AAddr + literalFrom, AData + literalFrom, from - literalFrom);
            PutRecord(AFile, ARun, AAddr + from, AData + from, to - from);
            literalFrom = to;
        }
        at = to;
    }
    if (ALen > literalFrom)
        PutRecord(AFile, ALiteral, AAddr + literalFrom, AData + literalFrom, ALen - literalFrom);
}

void TSaveJournal::Add(int64_t AAddr, const uint8_t* ANew, int64_t ALen)
{
    PutBytes(FJournal, 'N', 'n', AAddr, ANew, ALen);
}

void TSaveJournal::AddOld(int64_t AAddr, const uint8_t* AOld, int64_t ALen)
{
    if (!FOld.Stream)
        FOpenOld();
    PutBytes(FOld, 'O', 'o', AAddr, AOld, ALen);
}

void TSaveJournal::Commit(uint64_t ANeighbourhood)
{
    const char end = 'E';
    Put(FJournal, &end, 1);
    Put(FJournal, &ANeighbourhood, sizeof ANeighbourhood);
    const uint64_t sum = FJournal.Sum;
    Put(FJournal, &sum, sizeof sum);
    FlushBuffer(FJournal);
    FJournal.Stream->Flush();
    // Some file systems cannot sync a folder; the journal's own flush still holds there.
    SyncFolderOf(FPath);
    FCommitted = true;
}

// Visits the records of the kinds ALiteral and ARun, clipped below AEnd, as pieces of at most
// one buffer: AVisit(address, length, bytes or nullptr for a run, the run's byte).
template <typename F>
void TSaveJournal::ForEachRecord(TRecordFile& AFile, char ALiteral, char ARun, int64_t AEnd, F AVisit)
{
    FlushBuffer(AFile);
    TJournalReader r(*AFile.Stream);
    r.Value<THeader>();
    std::vector<uint8_t> chunk(BufferLimit);
    for (char kind = r.Value<char>(); IsRecordKind(kind) && !r.Short(); kind = r.Value<char>()) {
        const int64_t addr = r.Value<int64_t>(), len = r.Value<int64_t>();
        const bool literal = kind == 'N' || kind == 'O';
        const bool wanted = kind == ALiteral || kind == ARun;
        if (!literal) {
            const auto byte = r.Value<uint8_t>();
            if (wanted && addr < AEnd)
                AVisit(addr, std::min(len, AEnd - addr), nullptr, byte);
            continue;
        }
        for (int64_t done = 0; done < len;) {
            const int64_t n = std::min<int64_t>(len - done, int64_t(chunk.size()));
            r.Read(chunk.data(), n);
            if (wanted && addr + done < AEnd)
                AVisit(addr + done, std::min(n, AEnd - addr - done), chunk.data(), 0);
            done += n;
        }
    }
}

namespace
{

// Writes a piece of a record into AFile: its bytes, or ALen copies of its run byte.
void WritePiece(TStream& AFile, int64_t AAddr, int64_t ALen, const uint8_t* AData, uint8_t AByte)
{
    if (AData) {
        AFile.SetPosition(AAddr);
        AFile.WriteBuffer(AData, ALen);
        return;
    }
    std::vector<uint8_t> run(size_t(std::min<int64_t>(ALen, BufferLimit)), AByte);
    for (int64_t done = 0; done < ALen; done += int64_t(run.size())) {
        const int64_t n = std::min<int64_t>(ALen - done, int64_t(run.size()));
        AFile.SetPosition(AAddr + done);
        AFile.WriteBuffer(run.data(), n);
    }
}

} // namespace

void TSaveJournal::RollBack(TStream& AFile, int64_t AWrittenEnd)
{
    if (FOld.Stream)
        ForEachRecord(FOld, 'O', 'o', AWrittenEnd,
            [&](int64_t a, int64_t n, const uint8_t* d, uint8_t b) { WritePiece(AFile, a, n, d, b); });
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
    for (size_t i = 0; i < ASpans.size(); ++i) {
        const auto [addr, len] = ASpans[i];
        const int64_t prevEnd = i ? ASpans[i - 1].first + ASpans[i - 1].second : 0;
        const int64_t nextStart = i + 1 < ASpans.size() ? ASpans[i + 1].first : AFileSize;
        add(std::max(prevEnd, addr - Neighbourhood), addr);
        add(addr + len, std::min({ nextStart, addr + len + Neighbourhood, AFileSize }));
    }
    return sum;
}

TSaveJournal::TRecoveryResult TSaveJournal::Recover(TFileStream& AFile, const std::string& AFileName)
{
    const TFileStamp stamp = AFile.Stamp();
    std::string path = BesidePath(AFileName);
    if (!Exists(path))
        path = StatePath(stamp);
    if (!Exists(path))
        return {};
    THeader header {};
    TRanges spans;
    uint64_t neighbourhood = 0;
    std::unique_ptr<TFileStream> journal;
    try {
        journal = std::make_unique<TFileStream>(path, TFileOpenMode::fmOpenRead);
    } catch (const EStreamError&) {
        return {}; // not ours to read: leave it be
    }
    if (!Validate(*journal, header, spans, neighbourhood)) {
        // The crash came while the journal was being written: the file was not touched yet.
        journal.reset();
        unlink(path.c_str());
        return { TRecovery::Torn, {} };
    }
    if (header.Device != uint64_t(stamp.Device) || header.Inode != uint64_t(stamp.Inode) || header.Size != stamp.Size
        || NeighbourhoodSum(AFile, stamp.Size, spans) != neighbourhood) {
        journal.reset();
        return { TRecovery::KeptAside, KeepAside(path) };
    }
    TSaveJournal replay;
    replay.FPath = path;
    replay.FJournal.Stream = std::move(journal);
    replay.FCommitted = true;
    ForEachRecord(replay.FJournal, 'N', 'n', stamp.Size,
        [&](int64_t a, int64_t n, const uint8_t* d, uint8_t b) { WritePiece(AFile, a, n, d, b); });
    AFile.Flush();
    replay.Remove();
    return { TRecovery::Finished, {} };
}
