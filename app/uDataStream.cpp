// The buffered read window over a document's file.
#include "app/uDataStream.h"

#include <algorithm>
#include <cstring>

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
        FBuff.reset(new uint8_t[size_t(FBuffSize)]); // deliberately not zeroed: the read fills it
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
    int64_t pos;
    switch (AOrigin) {
    case TSeekOrigin::soBeginning:
        pos = AOffset;
        break;
    case TSeekOrigin::soCurrent:
        pos = FPosition + AOffset;
        break;
    case TSeekOrigin::soEnd:
        pos = AOffset + GetSize();
        break;
    default:
        throw EAssertionFailed("Unknown TSeekOrigin");
    }
    FPosition = pos;
    if (!InBuffer(FPosition))
        Invalidate();
    return FPosition;
}
