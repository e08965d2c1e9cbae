// A regular file that the file layer takes for a block device with a fixed logical block, so
// device tests run without root, and a file stream that records where it reads and writes.
#pragma once

#include "files/TFileStream.h"

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// While it lives, the file at APath (and nothing else) is a block device of the file's size
// with ABlock-byte logical blocks.
class FakeBlockDevice
{
public:
    explicit FakeBlockDevice(std::string APath, int32_t ABlock = 4096)
    {
        Path() = std::move(APath);
        Block() = ABlock;
        FSaved = TFileStream::SysBlockDevice;
        TFileStream::SysBlockDevice = &Probe;
    }
    ~FakeBlockDevice() { TFileStream::SysBlockDevice = FSaved; }
    FakeBlockDevice(const FakeBlockDevice&) = delete;
    FakeBlockDevice& operator=(const FakeBlockDevice&) = delete;

private:
    static std::string& Path()
    {
        static std::string path;
        return path;
    }
    static int32_t& Block()
    {
        static int32_t block = 0;
        return block;
    }
    static bool Probe(const std::string& APath, int AHandle, TBlockDevice& ADevice)
    {
        if (APath != Path())
            return false;
        struct stat st {
        };
        if (AHandle >= 0 && fstat(AHandle, &st) == 0) {
            ADevice.Size = int64_t(st.st_size);
            ADevice.LogicalBlock = Block();
        }
        return true;
    }

    bool (*FSaved)(const std::string&, int, TBlockDevice&) = nullptr;
};

// One system read or write: where and how many bytes.
struct TDiskAccess {
    char Kind; // 'R' or 'W'
    int64_t Offset;
    int64_t Count;
    bool operator==(const TDiskAccess&) const = default;
};

// A file stream that notes every positioned read and write into AAccesses.
class TRecordingFileStream : public TFileStream
{
public:
    TRecordingFileStream(const std::string& AName, TFileOpenMode AMode, std::vector<TDiskAccess>& AAccesses,
        const TFileStream* AOwn = nullptr)
        : TFileStream(AName, AMode, AOwn)
        , FAccesses(AAccesses)
    {
    }

protected:
    ssize_t SysPRead(void* ABuffer, size_t ACount, int64_t AOffset) override
    {
        Note('R', AOffset, ACount);
        return TFileStream::SysPRead(ABuffer, ACount, AOffset);
    }
    ssize_t SysPWrite(const void* ABuffer, size_t ACount, int64_t AOffset) override
    {
        Note('W', AOffset, ACount);
        return TFileStream::SysPWrite(ABuffer, ACount, AOffset);
    }

private:
    // A scan's reads ahead come from other threads.
    void Note(char AKind, int64_t AOffset, size_t ACount)
    {
        std::lock_guard<std::mutex> hold(FNoting);
        FAccesses.push_back({ AKind, AOffset, int64_t(ACount) });
    }

    static inline std::mutex FNoting; // the streams of a test may share one list
    std::vector<TDiskAccess>& FAccesses;
};
