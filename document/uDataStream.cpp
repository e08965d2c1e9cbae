// The buffered read window over a document's file.
#include "document/uDataStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace
{

constexpr size_t HugePageSize = size_t(2) << 20;

size_t RoundedSize(size_t ASize)
{
    return (ASize + HugePageSize - 1) / HugePageSize * HugePageSize;
}

// Blocks of windows that went away, kept for the next windows: a page that opens another file
// drops its two windows and fills two new ones at once, and memory that is still mapped spares
// the new ones their page faults. At most two blocks wait here, and the kernel may take their
// pages back whenever it needs memory (their contents never matter: a fill overwrites them).
class TSpareWindows
{
public:
    static constexpr size_t MaxSpare = 2;

    uint8_t* Take(size_t ASize)
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (auto it = FBlocks.begin(); it != FBlocks.end(); ++it)
            if (it->first == ASize) {
                uint8_t* block = it->second;
                FBlocks.erase(it);
                return block;
            }
        return nullptr;
    }
    // Keeps ABlock or frees it when enough are kept already.
    void Give(uint8_t* ABlock, size_t ASize)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (FBlocks.size() < MaxSpare) {
                ::madvise(ABlock, ASize, MADV_FREE);
                FBlocks.emplace_back(ASize, ABlock);
                return;
            }
        }
        std::free(ABlock);
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (auto& b : FBlocks)
            std::free(b.second);
        FBlocks.clear();
    }

private:
    std::mutex FLock;
    std::vector<std::pair<size_t, uint8_t*>> FBlocks;
};

// Never destroyed: a window that outlives the other statics can still hand its block back.
TSpareWindows& SpareWindows()
{
    static auto* spare = new TSpareWindows;
    return *spare;
}

// The memory of a window, deliberately not zeroed: the read fills it. A large window is aligned
// to huge pages and asks for them, so that its first fill takes a few dozen page faults instead
// of one per 4 KiB; those faults, not the copy, were most of the cost of opening a file.
uint8_t* AllocateWindow(size_t ASize)
{
    if (ASize < HugePageSize) {
        void* block = std::malloc(ASize);
        if (!block)
            throw std::bad_alloc();
        return static_cast<uint8_t*>(block);
    }
    const size_t rounded = RoundedSize(ASize);
    if (uint8_t* spare = SpareWindows().Take(rounded))
        return spare;
    void* block = std::aligned_alloc(HugePageSize, rounded);
    if (!block)
        throw std::bad_alloc();
    ::madvise(block, rounded, MADV_HUGEPAGE); // only a hint: without huge pages the window still works
    return static_cast<uint8_t*>(block);
}

} // namespace

void TBufferedStream::TWindowFree::operator()(uint8_t* ABlock) const
{
    if (Size < HugePageSize)
        std::free(ABlock);
    else
        SpareWindows().Give(ABlock, RoundedSize(Size));
}

void TBufferedStream::ReleaseSpareWindows()
{
    SpareWindows().Release();
}

TBufferedStream::TBufferedStream(TStream* AStream, int32_t ABuffSize)
    : FStream(AStream)
    , FBuffSize(std::max<int32_t>(ABuffSize, 1))
{
}

void TBufferedStream::SetStream(TStream* Value)
{
    FStream = Value;
    Invalidate();
}

int64_t TBufferedStream::GetSize()
{
    return FStream ? FStream->Size() : 0;
}

bool TBufferedStream::InBuffer(int64_t APosition) const
{
    return FBuffLen > 0 && APosition >= FBuffStartPosition && APosition <= BufferEnd();
}

int32_t TBufferedStream::Read(void* ABuffer, int32_t ACount)
{
    auto* dest = static_cast<uint8_t*>(ABuffer);
    int32_t copied = 0;
    while (copied < ACount) {
        int32_t got = ReadFromBuffer(dest + copied, ACount - copied);
        copied += got;
        if (got == 0 && !FillBuffer())
            break;
    }
    return copied;
}

const uint8_t* TBufferedStream::Peek(int32_t& AAvailable)
{
    AAvailable = 0;
    if (!InBuffer(FPosition) && !FillBuffer())
        return nullptr;
    AAvailable = int32_t(BufferEnd() - FPosition + 1);
    return FBuff.get() + (FPosition - FBuffStartPosition);
}

int32_t TBufferedStream::ReadFromBuffer(uint8_t* ADest, int32_t ACount)
{
    if (!InBuffer(FPosition))
        return 0;
    int64_t available = BufferEnd() - FPosition + 1;
    if (available < 1)
        throw EAssertionFailed("Assertion failed (uDataStream)");
    int32_t n = int32_t(std::min<int64_t>(available, ACount));
    std::memcpy(ADest, FBuff.get() + (FPosition - FBuffStartPosition), size_t(n));
    FPosition += n;
    return n;
}

bool TBufferedStream::FillBuffer()
{
    // Nothing lies before the start of a stream; asking the underlying one would only fail.
    if (!FStream || FPosition < 0)
        return false;
    // The old contents are overwritten by the read below, so the window is empty until it
    // succeeds, also when the underlying read raises.
    Invalidate();
    FStream->Seek(FPosition, TSeekOrigin::soBeginning);
    FBuffStartPosition = FPosition;
    if (!FBuff)
        FBuff = std::unique_ptr<uint8_t[], TWindowFree>(
            AllocateWindow(size_t(FBuffSize)), TWindowFree { size_t(FBuffSize) });
    int32_t got = FStream->Read(FBuff.get(), FBuffSize);
    FBuffLen = std::clamp(got, 0, FBuffSize);
    if (FBuffLen > 0 && FUpdate) {
        try {
            FUpdate(FBuffStartPosition, FBuffLen, FBuff.get());
        } catch (...) {
            // A window the handler did not finish patching must not be served as if it had.
            Invalidate();
            throw;
        }
    }
    return FBuffLen > 0;
}

int32_t TBufferedStream::Write(const void*, int32_t)
{
    throw EStreamError("Stream is read-only");
}

int64_t TBufferedStream::Seek(int64_t AOffset, TSeekOrigin AOrigin)
{
    FPosition = SeekTarget(FPosition, AOffset, AOrigin);
    if (!InBuffer(FPosition))
        Invalidate();
    return FPosition;
}
