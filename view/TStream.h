// The abstract byte stream the view reads through (and the document pages write through):
// read, write, seek with three origins, size and position, plus the read- and write-exactly
// calls that fail with "Stream read error" / "Stream write error".
#pragma once

#include "view/KvHexView.Common.h"

#include <cstdint>

class TStream : public TObject {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Copies up to ACount bytes from the current position; fewer only at the end of the data.
    virtual int32_t Read(void* ABuffer, int32_t ACount) = 0;
    virtual int32_t Write(const void* ABuffer, int32_t ACount) = 0;
    virtual int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) = 0;
    virtual int64_t GetSize();
    virtual void SetSize(int64_t ASize);

    // For a reader on another thread: copies exactly ACount bytes at AOffset without moving the
    // position or changing anything else of the stream, while the owner thread goes on using it.
    // False when they are not all there or the read fails; the reader then reads them the usual
    // way. A stream that cannot be read so says false to ReadsConcurrently (the default).
    virtual bool ReadsConcurrently() const { return false; }
    virtual bool ReadWholeConcurrently(int64_t AOffset, void* ABuffer, int32_t ACount);

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t APos) { Seek(APos, TSeekOrigin::soBeginning); }
    int64_t Size() { return GetSize(); }

    // Reads until ACount bytes are in or the stream gives no more; returns how many came.
    int64_t ReadUpTo(void* ABuffer, int64_t ACount);
    // Read or write exactly ACount bytes or raise EReadError / EWriteError.
    void ReadBuffer(void* ABuffer, int64_t ACount);
    void WriteBuffer(const void* ABuffer, int64_t ACount);

protected:
    // Where a seek lands: AOffset from the start, from ACurrent or from the end (the size is
    // asked only then). Raises "Unknown TSeekOrigin" for anything else.
    int64_t SeekTarget(int64_t ACurrent, int64_t AOffset, TSeekOrigin AOrigin);
};
