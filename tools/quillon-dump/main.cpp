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
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr size_t ChunkTarget = size_t(4) << 20;

std::string HexOffset(uint64_t AOffset)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(AOffset));
    return text;
}

// The file to dump, or standard input for "-". Opening a FIFO waits for its writer, as cat does.
class TInput
{
public:
    explicit TInput(const std::string& AName)
        : FStdin(AName == StandardInputName)
        , FName(FStdin ? "standard input" : "'" + Printable(AName) + "'")
        , FFd(FStdin ? STDIN_FILENO : ::open(AName.c_str(), O_RDONLY | O_CLOEXEC))
    {
        // A FILE that cannot be opened is a command line naming nothing to dump.
        if (FFd < 0)
            throw EUsageError("cannot open " + FName + ": " + std::strerror(errno));
        struct stat st {
        };
        if (::fstat(FFd, &st) != 0 || S_ISDIR(st.st_mode)) {
            const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
            Close();
            throw EUsageError("cannot dump " + FName + ": " + std::strerror(error));
        }
        // Standard input may be a file read partly already: it starts where it stands. Files of
        // /proc and /sys say they hold 0 bytes and have content all the same: they go as pipes.
        if (S_ISREG(st.st_mode)) {
            const off_t at = ::lseek(FFd, 0, SEEK_CUR);
            FStart = at > 0 ? uint64_t(at) : 0;
            if (uint64_t(st.st_size) > FStart)
                FSize = uint64_t(st.st_size) - FStart;
        }
    }
    ~TInput() { Close(); }
    TInput(const TInput&) = delete;
    TInput& operator=(const TInput&) = delete;

    int Fd() const { return FFd; }
    // Its size when the dump began; none for pipes, devices and files that claim to be empty.
    std::optional<uint64_t> Size() const { return FSize; }
    const std::string& Name() const { return FName; }

    // Up to ACount bytes, fewer when that is what the input has at the moment; 0 at its end.
    size_t Read(uint8_t* ABuffer, size_t ACount, uint64_t AOffset)
    {
        for (;;) {
            const ssize_t n = ::read(FFd, ABuffer, ACount);
            if (n >= 0)
                return size_t(n);
            // Kept at once: building the message may call what sets errno again.
            const int error = errno;
            if (error != EINTR)
                throw std::runtime_error(
                    "cannot read " + FName + " at offset " + HexOffset(AOffset) + ": " + std::strerror(error));
        }
    }

    // Moves to AOffset; where the input cannot seek (a pipe), reads its way there.
    void SkipTo(uint64_t AOffset, uint8_t* AScratch, size_t AScratchSize)
    {
        if (AOffset == 0 || Seek(AOffset))
            return;
        const int error = errno;
        if (error != ESPIPE)
            throw std::runtime_error(
                "cannot move to offset " + HexOffset(AOffset) + " in " + FName + ": " + std::strerror(error));
        for (uint64_t at = 0; at < AOffset;) {
            const size_t n = Read(AScratch, size_t(std::min<uint64_t>(AOffset - at, AScratchSize)), at);
            if (n == 0)
                return;
            at += n;
        }
    }

private:
    // lseek takes a signed offset: past its reach it goes in two steps, which devices that ignore
    // the position (/dev/zero) accept and the others refuse.
    bool Seek(uint64_t AOffset)
    {
        uint64_t target = 0;
        errno = 0;
        if (__builtin_add_overflow(FStart, AOffset, &target)) {
            errno = EINVAL;
            return false;
        }
        constexpr uint64_t Reach = uint64_t(std::numeric_limits<off_t>::max());
        if (target <= Reach)
            return Moved(::lseek(FFd, off_t(target), SEEK_SET));
        return Moved(::lseek(FFd, off_t(Reach), SEEK_SET)) && Moved(::lseek(FFd, off_t(target - Reach), SEEK_CUR));
    }
    // Whether an lseek that was just called succeeded. A file that takes positions past off_t's
    // reach (/proc/PID/mem) reports them as negative numbers without failing; errno, cleared
    // here for the next call, tells the two apart.
    static bool Moved(off_t AResult)
    {
        const bool moved = AResult >= 0 || errno == 0;
        if (moved)
            errno = 0;
        return moved;
    }

    void Close()
    {
        if (!FStdin && FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

    bool FStdin;
    std::string FName;
    int FFd;
    uint64_t FStart = 0;
    std::optional<uint64_t> FSize;
};

// Sets the encoding the options ask for; raises EUsageError when the machine has no such one.
void SetEncoding(TCharEncoder& AEncoder, const TDumpOptions& AOptions)
{
    switch (AOptions.EncodeType) {
    case TCharEncoderType::cetCodePage:
        AEncoder.SetCodePage(AOptions.CodePage);
        AEncoder.SetEncodeType(AOptions.EncodeType);
        if (AEncoder.CodePage() != AOptions.CodePage || AEncoder.EncodeType() != AOptions.EncodeType) {
            const std::string number = std::to_string(AOptions.CodePage);
            if (ProbeCodePage(AOptions.CodePage).Layout == TCodePageLayout::cplStateful)
                throw EUsageError("--encoding: code page " + number
                    + " switches character sets with shift sequences; its bytes cannot be shown one per column");
            throw EUsageError("--encoding: unsupported code page " + number);
        }
        break;
    case TCharEncoderType::cetEncodingName: {
        const std::u16string name = FromUtf8(AOptions.EncodingName);
        AEncoder.SetEncodingName(name);
        AEncoder.SetEncodeType(AOptions.EncodeType);
        if (AEncoder.EncodingName() != name || AEncoder.EncodeType() != AOptions.EncodeType)
            throw EUsageError("--encoding: unsupported encoding name '" + Printable(AOptions.EncodingName) + "'");
        break;
    }
    default:
        AEncoder.SetEncodeType(AOptions.EncodeType);
        break;
    }
}

// Reads the input to its end or to the end of the range asked for, feeding the rows whatever each
// read brings. A read that fails still leaves every row read before it printed.
uint64_t DumpRange(TInput& AInput, TDumpWriter& AWriter, uint64_t AEnd, uint8_t* AChunk, size_t AChunkSize)
{
    for (uint64_t at = AWriter.Position(); at < AEnd;) {
        size_t n = 0;
        try {
            n = AInput.Read(AChunk, size_t(std::min<uint64_t>(AEnd - at, AChunkSize)), at);
        } catch (const std::runtime_error&) {
            AWriter.Finish();
            throw;
        }
        if (n == 0)
            break;
        AWriter.Write(AChunk, n);
        at += n;
    }
    AWriter.Finish();
    return AWriter.Position();
}

void Dump(const TDumpOptions& AOptions)
{
    TCharEncoder encoder(nullptr);
    SetEncoding(encoder, AOptions);

    TInput input(AOptions.FileName);
    const std::optional<uint64_t> size = input.Size();
    const int32_t addressBits = AOptions.AddressBits ? AOptions.AddressBits
        : size                                       ? 8 << int(AddressModeForSize(int64_t(*size)))
                                                     : 32;
    ::posix_fadvise(input.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    if (size && AOptions.Offset >= *size)
        return;

    // Not zeroed: a short dump touches only the pages it reads into.
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[ChunkTarget]);
    input.SkipTo(AOptions.Offset, chunk.get(), ChunkTarget);
    TDumpOutput out(STDOUT_FILENO);
    TRowFormatter rows(AOptions.Mode, AOptions.BytesPerRow, addressBits, encoder);
    TDumpWriter writer(rows, out, AOptions.Offset);
    // Without a length the dump runs to the end of the input, which 64-bit offsets bound too.
    const uint64_t end = AOptions.Length ? AOptions.Offset + *AOptions.Length : UINT64_MAX;
    const uint64_t reached = DumpRange(input, writer, end, chunk.get(), ChunkTarget);
    // A file that ends before the size it had when the dump began was cut while we read it: the
    // rows printed are true, but a script must not take them for the whole file.
    const uint64_t expected = size ? std::min(*size, end) : 0;
    if (reached < expected)
        throw std::runtime_error(input.Name() + " ended at offset " + HexOffset(reached) + " instead of "
            + HexOffset(expected) + ": it shrank while it was read");
}

} // namespace

int main(int argc, char** argv)
{
    // Float texts use the user's decimal separator and "ansi" the user's code page, as in the editor.
    std::setlocale(LC_ALL, "");
    // Status 2 is for a command line that asks for something impossible; 1 for a dump that failed
    // on the way, after printing what it could.
    try {
        TDumpOptions options = ParseDumpOptions(argc, argv);
        if (options.Help) {
            std::fputs(DumpUsage, stdout);
            return 0;
        }
        Dump(options);
        return 0;
    } catch (const EUsageError& e) {
        std::fprintf(stderr, "quillon-dump: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillon-dump: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "quillon-dump: unexpected failure\n");
    }
    return 1;
}
