// TBufferedStream: a read-only stream that reads another stream through one large window,
// and the event it raises after each refill so the window can be patched before anyone reads it.
#pragma once

#include "view/TStream.h"

#include <cstdint>
#include <functional>
#include <memory>

// Raised after a refill with the window's stream position, its length and its first byte;
// whatever the handler leaves in the window is what readers get.
using TUpdateBufEvent = std::function<void(int64_t AddrVA, int32_t ASize, uint8_t* pBuff)>;

class TBufferedStream : public TStream
{
public:
    static constexpr int32_t DefaultBuffSize = 64 * 1024 * 1024;

    // AStream is not owned. ABuffSize is the window capacity; tests use small ones.
    explicit TBufferedStream(TStream* AStream, int32_t ABuffSize = DefaultBuffSize);

    int32_t Read(void* ABuffer, int32_t ACount) override;
    // Always raises "Stream is read-only".
    int32_t Write(const void* ABuffer, int32_t ACount) override;
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
    int64_t GetSize() override;

    // The window's bytes from the position on, without copying them: fills the window first when
    // the position lies outside it, exactly as a read would. AAvailable gets how many bytes follow
    // in the window; nullptr (AAvailable 0) when nothing can be read there. The position stays.
    const uint8_t* Peek(int32_t& AAvailable);

    // Empties the window; the next read refills it from the underlying stream.
    void Invalidate() { FBuffLen = 0; }

    TStream* Stream() const { return FStream; }
    // Switches to another underlying stream and empties the window.
    void SetStream(TStream* Value);

    const TUpdateBufEvent& OnUpdate() const { return FUpdate; }
    void SetOnUpdate(TUpdateBufEvent Value) { FUpdate = std::move(Value); }

    int32_t BuffSize() const { return FBuffSize; }

    // Blocks of closed windows are kept (two at most) for the next windows, which then need no
    // fresh memory; this frees them now, for instance before measuring a first open.
    static void ReleaseSpareWindows();

private:
    bool InBuffer(int64_t APosition) const;
    int64_t BufferEnd() const { return FBuffStartPosition + FBuffLen - 1; }
    int32_t ReadFromBuffer(uint8_t* ADest, int32_t ACount);
    bool FillBuffer();

    TStream* FStream;
    int64_t FPosition = 0;
    // Hands a window's block back for the next window to reuse.
    struct TWindowFree {
        size_t Size;
        void operator()(uint8_t* ABlock) const;
    };
    // The window keeps its allocation between refills and across Invalidate: pages are emptied
    // after every edit, and a fresh 64 MiB block each time would cost more than the read.
    std::unique_ptr<uint8_t[], TWindowFree> FBuff;
    int32_t FBuffLen = 0;
    int64_t FBuffStartPosition = 0;
    int32_t FBuffSize;
    TUpdateBufEvent FUpdate;
};
