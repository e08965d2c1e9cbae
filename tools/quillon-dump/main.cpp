// quillon-dump: prints a file as the Quillon editor's rows (address | values | characters),
// streaming it through a fixed-size buffer so that files of any size dump in constant memory.
#include "DumpOptions.h"
#include "DumpWriter.h"

#include "view/TCharEncoder.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr size_t ChunkTarget = size_t(4) << 20;

class TFile
{
public:
    explicit TFile(const std::string& AName)
        : FFd(::open(AName.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (FFd < 0)
            throw std::runtime_error("cannot open '" + AName + "': " + std::strerror(errno));
    }
    ~TFile() { ::close(FFd); }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    int Fd() const { return FFd; }

    // Fills ABuffer unless the file ends first; returns the number of bytes read.
    size_t ReadFull(uint8_t* ABuffer, size_t ACount)
    {
        size_t done = 0;
        while (done < ACount) {
            ssize_t n = ::read(FFd, ABuffer + done, ACount - done);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw std::runtime_error(std::string("cannot read the file: ") + std::strerror(errno));
            }
            done += size_t(n);
        }
        return done;
    }

    // Moves to AOffset; where the file cannot seek (a pipe), reads its way there.
    void SkipTo(int64_t AOffset, uint8_t* AScratch, size_t AScratchSize)
    {
        if (AOffset == 0 || ::lseek(FFd, AOffset, SEEK_SET) >= 0)
            return;
        for (int64_t left = AOffset; left > 0;) {
            size_t n = ReadFull(AScratch, size_t(std::min<int64_t>(left, int64_t(AScratchSize))));
            if (n == 0)
                return;
            left -= int64_t(n);
        }
    }

private:
    int FFd;
};

// Sets the encoding the options ask for; raises EUsageError when the machine has no such one.
void SetEncoding(TCharEncoder& AEncoder, const TDumpOptions& AOptions)
{
    switch (AOptions.EncodeType) {
    case TCharEncoderType::cetCodePage:
        AEncoder.SetCodePage(AOptions.CodePage);
        AEncoder.SetEncodeType(AOptions.EncodeType);
        if (AEncoder.CodePage() != AOptions.CodePage || AEncoder.EncodeType() != AOptions.EncodeType)
            throw EUsageError("--encoding: unsupported code page " + std::to_string(AOptions.CodePage));
        break;
    case TCharEncoderType::cetEncodingName: {
        const std::u16string name = FromUtf8(AOptions.EncodingName);
        AEncoder.SetEncodingName(name);
        AEncoder.SetEncodeType(AOptions.EncodeType);
        if (AEncoder.EncodingName() != name || AEncoder.EncodeType() != AOptions.EncodeType)
            throw EUsageError("--encoding: unsupported encoding name '" + AOptions.EncodingName + "'");
        break;
    }
    default:
        AEncoder.SetEncodeType(AOptions.EncodeType);
        break;
    }
}

void Dump(const TDumpOptions& AOptions)
{
    TCharEncoder encoder(nullptr);
    SetEncoding(encoder, AOptions);

    TFile file(AOptions.FileName);
    struct stat st {
    };
    const bool regular = ::fstat(file.Fd(), &st) == 0 && S_ISREG(st.st_mode);
    const int64_t fileSize = regular ? int64_t(st.st_size) : -1;
    const int32_t addressBits = AOptions.AddressBits ? AOptions.AddressBits
        : fileSize >= 0                              ? 8 << int(AddressModeForSize(fileSize))
                                                     : 32;
    ::posix_fadvise(file.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);

    const size_t rowBytes = size_t(AOptions.BytesPerRow);
    const size_t chunkBytes = std::max<size_t>(1, ChunkTarget / rowBytes) * rowBytes;
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[chunkBytes]);
    TDumpOutput out(STDOUT_FILENO);
    TRowFormatter rows(AOptions.Mode, AOptions.BytesPerRow, addressBits, encoder);

    if (regular && AOptions.Offset >= fileSize)
        return;
    file.SkipTo(AOptions.Offset, chunk.get(), chunkBytes);
    int64_t left = AOptions.Length.value_or(INT64_MAX);
    int64_t address = AOptions.Offset;
    while (left > 0) {
        const size_t wanted = size_t(std::min<int64_t>(left, int64_t(chunkBytes)));
        const size_t got = file.ReadFull(chunk.get(), wanted);
        for (size_t at = 0; at < got; at += rowBytes) {
            const size_t count = std::min(rowBytes, got - at);
            rows.WriteRow(out, address, chunk.get() + at, count);
            address += int64_t(count);
        }
        left -= int64_t(got);
        if (got < wanted)
            break;
    }
    out.Flush();
}

} // namespace

int main(int argc, char** argv)
{
    // Float texts use the user's decimal separator and "ansi" the user's code page, as in the editor.
    std::setlocale(LC_ALL, "");
    try {
        TDumpOptions options = ParseDumpOptions(argc, argv);
        if (options.Help) {
            std::fputs(DumpUsage, stdout);
            return 0;
        }
        Dump(options);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillon-dump: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "quillon-dump: unexpected failure\n");
    }
    return 2;
}
