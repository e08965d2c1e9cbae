// The undo store: pieces of the document's old bytes in a cache file, laid under the history.
#include "document/TUndoStore.h"

#include "platform/TFileStream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int64_t BlockSize = 1024 * 1024;

bool AllZero(const uint8_t* AData, int64_t ACount)
{
    return ACount == 0 || (AData[0] == 0 && std::memcmp(AData, AData + 1, size_t(ACount - 1)) == 0);
}

// One name per store in this process, with the process id so that two editors never share one.
std::string UniqueName()
{
    static std::atomic<int> counter { 0 };
    return "undo-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".bin";
}

// Stores of editors that did not close their pages (killed, crashed) are of no use to anyone.
void RemoveStaleStores(const std::string& ADir)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ADir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("undo-", 0) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + 5, nullptr, 10);
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove(entry.path(), error);
    }
}

} // namespace

TUndoStore::TUndoStore()
    : StoreFactory(
        [](const std::string& AName) { return std::make_unique<TFileStream>(AName, TFileOpenMode::fmCreate); })
{
}

TUndoStore::~TUndoStore()
{
    Clear();
}

std::string TUndoStore::DefaultDirectory()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache)
        return std::string(cache) + "/quillon";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.cache/quillon";
}

void TUndoStore::Open()
{
    if (FFile)
        return;
    const std::string dir = Directory.empty() ? DefaultDirectory() : Directory;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error)
        throw EUndoStoreFull(
            Format("Cannot create the folder \"%s\" for the undo data. %s", dir.c_str(), error.message().c_str()));
    RemoveStaleStores(dir);
    FFileName = dir + "/" + UniqueName();
    try {
        FFile = StoreFactory(FFileName);
    } catch (const EStreamError& e) {
        FFileName.clear();
        throw EUndoStoreFull(e.what());
    }
}

void TUndoStore::Keep(
    TStream& AFile, int64_t AAddr, int64_t ALen, const TProgressFunc& AProgress, int64_t& ADone, int64_t ATotal)
{
    const int64_t end = AAddr + std::max<int64_t>(ALen, 0);
    int64_t pos = AAddr;
    // Walks the pieces that touch the span and copies the gaps between them.
    auto it = FPieces.upper_bound(pos);
    if (it != FPieces.begin()) {
        auto prev = std::prev(it);
        pos = std::max(pos, std::min(end, prev->first + prev->second.Len));
    }
    ADone += pos - AAddr;
    while (pos < end) {
        const int64_t gapEnd = it == FPieces.end() ? end : std::min(end, it->first);
        if (pos < gapEnd)
            CopyPiece(AFile, pos, gapEnd - pos, AProgress, ADone, ATotal);
        if (it == FPieces.end())
            break;
        const int64_t next = std::min(end, it->first + it->second.Len);
        ADone += std::max<int64_t>(next - gapEnd, 0);
        pos = std::max(gapEnd, next);
        ++it;
    }
}

// One gap: copied in blocks; the piece is noted only once all of it is in the store, so a
// failure or a cancel never leaves a piece that promises bytes the store does not have.
void TUndoStore::CopyPiece(
    TStream& AFile, int64_t AAddr, int64_t ALen, const TProgressFunc& AProgress, int64_t& ADone, int64_t ATotal)
{
    Open();
    std::vector<uint8_t> block(size_t(std::min(ALen, BlockSize)));
    const int64_t offset = FEnd;
    for (int64_t done = 0; done < ALen;) {
        ReportProgress(AProgress, ADone, ATotal);
        const int64_t n = std::min<int64_t>(BlockSize, ALen - done);
        AFile.SetPosition(AAddr + done);
        const int64_t got = AFile.ReadUpTo(block.data(), n);
        std::memset(block.data() + got, 0, size_t(n - got));
        if (!AllZero(block.data(), n)) {
            try {
                FFile->SetPosition(offset + done);
                FFile->WriteBuffer(block.data(), n);
            } catch (const EStreamError&) {
                throw EUndoStoreFull(Format("Not enough space in \"%s\" to keep %s for undo.",
                    (Directory.empty() ? DefaultDirectory() : Directory).c_str(), FormatByteSize(ALen).c_str()));
            }
        }
        done += n;
        ADone += n;
    }
    FEnd = offset + ALen;
    FPieces[AAddr] = TPiece { ALen, offset };
    FKeptBytes += ALen;
}

void TUndoStore::ReadStored(int64_t AOffset, uint8_t* ADest, int64_t ACount)
{
    FFile->SetPosition(AOffset);
    const int64_t got = FFile->ReadUpTo(ADest, ACount);
    // Zeros at the end of the store were never written: the file ends before them.
    std::memset(ADest + got, 0, size_t(ACount - got));
}

void TUndoStore::Overlay(int64_t AAddr, int32_t ASize, uint8_t* pBuff)
{
    if (FPieces.empty() || ASize <= 0)
        return;
    const int64_t winEnd = AAddr + ASize;
    auto it = FPieces.upper_bound(AAddr);
    if (it != FPieces.begin())
        --it;
    for (; it != FPieces.end() && it->first < winEnd; ++it) {
        const int64_t from = std::max(AAddr, it->first);
        const int64_t to = std::min(winEnd, it->first + it->second.Len);
        if (from < to)
            ReadStored(it->second.Offset + (from - it->first), pBuff + (from - AAddr), to - from);
    }
}

void TUndoStore::Clear()
{
    FPieces.clear();
    FFile.reset();
    if (!FFileName.empty())
        std::remove(FFileName.c_str());
    FFileName.clear();
    FEnd = 0;
    FKeptBytes = 0;
}
