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

    // Empties the window; the next read refills it from the underlying stream.
    void Invalidate() { FBuffLen = 0; }

    TStream* Stream() const { return FStream; }
    // Switches to another underlying stream and empties the window.
    void SetStream(TStream* Value);

    const TUpdateBufEvent& OnUpdate() const { return FUpdate; }
    void SetOnUpdate(TUpdateBufEvent Value) { FUpdate = std::move(Value); }

    int32_t BuffSize() const { return FBuffSize; }

private:
    bool InBuffer(int64_t APosition) const;
    int64_t BufferEnd() const { return FBuffStartPosition + FBuffLen - 1; }
    int32_t ReadFromBuffer(uint8_t* ADest, int32_t ACount);
    bool FillBuffer();

    TStream* FStream;
    int64_t FPosition = 0;
    struct TWindowFree {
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
