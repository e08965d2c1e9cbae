// Fuzzes a document's edit history on a real file: random typed digits and characters at random
// places, fills up to the whole file, undo, redo, saves (whose overwritten bytes spill to the
// undo store), saves cancelled part-way, saves whose undo store is full, Save As (also onto the
// document's own file through a link, which must be refused), disks that fail in the middle of
// a save, saves that stop for good at any write as a crash would (the file reopened must hold
// the old or the new content), and other programs writing into the file. After every step the
// shown bytes must equal a plain byte-array model, and after every save the file must equal it too.
#include "document/TDocumentFile.h"
#include "tests/support/FaultyFileStream.h"
#include "tests/fuzz/FuzzCheck.h"
#include "view/TCharEncoder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using TBytes = std::vector<uint8_t>;

// Reads the fuzzer's bytes as choices; zeros once they run out.
class TChoices
{
public:
    TChoices(const uint8_t* AData, size_t ASize)
        : FData(AData)
        , FSize(ASize)
    {
    }
    bool Empty() const { return FPos >= FSize; }
    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    uint32_t Below(uint32_t ALimit)
    {
        uint32_t v = Byte();
        v = (v << 8) | Byte();
        return ALimit ? v % ALimit : 0;
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

// The disk of the document: the n-th write from now, or the next flush, fails as a full or
// broken disk would.
TDisk GFaults;
// The disk of the undo store, which fills up on demand.
TDisk GStoreFaults;

TBytes ReadFile(const std::string& APath)
{
    std::ifstream in(APath, std::ios::binary);
    return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& APath, const TBytes& ABytes)
{
    std::ofstream out(APath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(ABytes.data()), std::streamsize(ABytes.size()));
}

const std::string& WorkDir()
{
    static const std::string Dir = [] {
        // A memory file system where there is one: every save flushes, and a disk makes that slow.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "quillon-fuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(tmpl.data()) != nullptr, "no temporary folder: %s", std::strerror(errno));
        return tmpl;
    }();
    return Dir;
}

// One fuzzing session: a document over a fresh file and the model of what it must show.
class TSession
{
public:
    TSession(TChoices& AIn)
        : FIn(AIn)
    {
        std::filesystem::remove_all(WorkDir());
        std::filesystem::create_directory(WorkDir());
        const size_t size = FIn.Byte() % 160;
        TBytes content(size);
        uint32_t seed = FIn.Byte() * 2654435761u + 1;
        for (auto& b : content)
            b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
        WriteFile(Path(0), content);
        FStates.push_back(content);
        FDoc.StreamFactory = [](const std::string& AName, TFileOpenMode AMode, const TFileStream* AOwn) {
            return std::make_unique<TFaultyFileStream>(AName, AMode, AOwn, &GFaults);
        };
        FShown = FDoc.Attach(FDoc.OpenStream(Path(0)), Path(0));
        FDoc.History().Store().Directory = WorkDir() + "/cache";
        FDoc.History().Store().StoreFactory = [](const std::string& AName) -> std::unique_ptr<TStream> {
            return std::make_unique<TFaultyFileStream>(AName, TFileOpenMode::fmCreate, nullptr, &GStoreFaults);
        };
        FUZZ_CHECK(!FDoc.ReadOnly(), "a fresh file opened read-only");
        FEncoder.SetEncodeType(TCharEncoderType::cetUTF8);
    }
    ~TSession()
    {
        GFaults = {};
        GStoreFaults = {};
        FDoc.Close();
    }

    void Step()
    {
        const int op = FIn.Byte() % 13;
        static const bool Trace = std::getenv("QUILLON_FUZZ_TRACE") != nullptr;
        if (Trace)
            std::fprintf(stderr, "step %d: top %zu of %zu, history %d/%d saved %d\n", op, FTop, FStates.size() - 1,
                FDoc.History().TopIndex(), FDoc.History().Count(), FDoc.History().SavedIndex());
        switch (op) {
        case 0:
            TypeDigit();
            break;
        case 1:
            TypeChar();
            break;
        case 2:
            FillZeros();
            break;
        case 3:
            Undo();
            break;
        case 4:
            Redo();
            break;
        case 5:
            Save();
            break;
        case 6:
            SaveAs();
            break;
        case 7:
            SaveAsOwnFileThroughALink();
            break;
        case 8:
            CrashDuringSave();
            break;
        case 9:
            OutsideWrite();
            break;
        case 10:
            CancelledSave();
            break;
        case 11:
            SaveWithFullUndoStore();
            break;
        default:
            ArmFault();
            break;
        }
        CheckShown();
    }

private:
    std::string Path(int AIndex) const { return WorkDir() + "/doc" + std::to_string(AIndex); }
    const TBytes& Model() const { return FStates[FTop]; }
    int64_t Size() const { return int64_t(FStates[0].size()); }

    TBytes ReadShown(int64_t AAddr, int64_t ACount)
    {
        TBytes bytes(size_t(std::max<int64_t>(ACount, 0)));
        FShown->SetPosition(AAddr);
        int32_t got = FShown->Read(bytes.data(), int32_t(bytes.size()));
        bytes.resize(size_t(got));
        return bytes;
    }

    // Records an edit the way the page does, and what it shows next in the model.
    void Push(TUndoRec ARec)
    {
        TBytes next = Model();
        const int64_t end = std::min<int64_t>(ARec.End(), Size());
        for (int64_t a = ARec.AddrVA; a < end; ++a)
            next[size_t(a)] = ARec.IsFill() ? ARec.FillPattern[size_t(a - ARec.AddrVA) % ARec.FillPattern.size()]
                                            : ARec.Buff[size_t(a - ARec.AddrVA)];
        FDoc.History().PushUndo(std::move(ARec));
        FDoc.Refresh();
        FStates.resize(FTop + 1);
        FStates.push_back(std::move(next));
        ++FTop;
    }

    static TUndoRec Typed(int64_t AAddr, TBytes ABytes)
    {
        TUndoRec rec;
        rec.AddrVA = AAddr;
        rec.Buff = std::move(ABytes);
        return rec;
    }

    // A hex digit typed into one nibble of a value of 1, 2, 4 or 8 bytes; the last value of
    // the file may be cut short.
    void TypeDigit()
    {
        if (Size() == 0)
            return;
        const int64_t width = int64_t(1) << (FIn.Byte() % 4);
        const int64_t addr = int64_t(FIn.Below(uint32_t(Size()))) / width * width;
        TBytes value = ReadShown(addr, std::min(width, Size() - addr));
        const size_t nibble = FIn.Byte() % (value.size() * 2);
        const uint8_t digit = FIn.Byte() & 0x0F;
        uint8_t& b = value[nibble / 2];
        b = (nibble % 2) ? uint8_t((b & 0xF0) | digit) : uint8_t((b & 0x0F) | (digit << 4));
        Push(Typed(addr, value));
    }

    // A character typed into the text column: its UTF-8 bytes, cut at the end of the file.
    void TypeChar()
    {
        if (Size() == 0)
            return;
        const int64_t addr = FIn.Below(uint32_t(Size()));
        const char16_t c = char16_t(FIn.Below(0x10000));
        TBytes bytes = FEncoder.EncodeChar(c);
        bytes.resize(size_t(std::min<int64_t>(int64_t(bytes.size()), Size() - addr)));
        if (bytes.empty())
            return;
        Push(Typed(addr, bytes));
    }

    // A fill of the whole file, or of a selection that may run past the end or lie wholly
    // beyond it, cut at the end as the page cuts it; by zeros, by any byte, or by a pattern of 2
    // to 17 bytes made from that byte (no more input is read for it, so older inputs still take
    // the same steps), so that saves journal runs of patterns that start and end mid-pattern.
    void FillZeros()
    {
        const uint8_t how = FIn.Byte();
        int64_t lo = 0, len = Size();
        if (how & 1) {
            lo = FIn.Below(uint32_t(Size() + 8));
            len = std::min<int64_t>(1 + FIn.Below(64), Size() - lo);
        }
        if (len <= 0)
            return;
        TBytes pattern(1, (how & 2) ? FIn.Byte() : 0);
        if (how & 4)
            for (int i = 1; i < 2 + (how >> 4); ++i)
                pattern.push_back(uint8_t(pattern[0] + i * 0x35));
        Push(TUndoRec::Fill(lo, len, std::move(pattern)));
    }

    void Undo()
    {
        const bool stepped = FDoc.History().Undo() != nullptr;
        FUZZ_CHECK(stepped == (FTop > 0), "undo with %zu applied records", FTop);
        FDoc.Refresh();
        if (stepped)
            --FTop;
    }

    void Redo()
    {
        const bool stepped = FDoc.History().Redo() != nullptr;
        FUZZ_CHECK(stepped == (FTop + 1 < FStates.size()), "redo with %zu of %zu records", FTop, FStates.size() - 1);
        FDoc.Refresh();
        if (stepped)
            ++FTop;
    }

    bool FaultArmed() const { return GFaults.WritesUntilFailure >= 0 || GFaults.FailFlush; }

    // A failed save leaves the history as it was and says so: a save in place names the file and
    // the reason, a Save As gives the write error.
    void ExpectFailedSave(const EStreamError& AError, int32_t ATop, int32_t ASaved)
    {
        FUZZ_CHECK(FaultArmed(), "save failed without a fault: %s", AError.what());
        const std::string said = AError.what();
        FUZZ_CHECK(said == "Stream write error" || said.rfind("Cannot save file \"" + FDoc.FilePath() + "\".", 0) == 0,
            "failed save says '%s'", AError.what());
        FUZZ_CHECK(FDoc.History().TopIndex() == ATop && FDoc.History().SavedIndex() == ASaved,
            "failed save moved the history from %d/%d to %d/%d", ATop, ASaved, FDoc.History().TopIndex(),
            FDoc.History().SavedIndex());
    }

    // A save in place that may fail and stay unfinished: what the file held before it, and what
    // it was writing, are both states a crash before the next save settles it may leave.
    void NoteSaveStart()
    {
        if (FDoc.SaveUnfinished())
            return;
        FUnfinishedFrom = ReadFile(FDoc.FilePath());
        FUnfinishedTo = Model();
    }

    void Save()
    {
        const int32_t top = FDoc.History().TopIndex(), saved = FDoc.History().SavedIndex();
        NoteSaveStart();
        try {
            FDoc.Save();
        } catch (const EWriteError& e) {
            ExpectFailedSave(e, top, saved);
            GFaults = {};
            return;
        }
        GFaults = {};
        FUZZ_CHECK(!FDoc.Modified(), "modified after a save");
        FUZZ_CHECK(ReadFile(FDoc.FilePath()) == Model(), "the saved file differs from the shown bytes");
    }

    // Under a new name, or over a file of an earlier Save As that the document no longer holds.
    void SaveAs()
    {
        const int index = 1 + FIn.Byte() % 3;
        const std::string target = Path(index);
        if (target == FDoc.FilePath())
            return;
        const bool existed = std::filesystem::exists(target);
        const std::string source = FDoc.FilePath();
        const TBytes sourceBytes = ReadFile(source);
        const int32_t top = FDoc.History().TopIndex(), saved = FDoc.History().SavedIndex();
        const TBytes targetBytes = existed ? ReadFile(target) : TBytes {};
        try {
            FDoc.Save(target);
        } catch (const EFCreateError& e) {
            // A failed Save As names its target and leaves everything as it was.
            FUZZ_CHECK(FaultArmed(), "Save As failed without a fault: %s", e.what());
            FUZZ_CHECK(std::string(e.what()).rfind("Cannot create file \"" + target + "\". ", 0) == 0,
                "failed Save As says '%s'", e.what());
            FUZZ_CHECK(
                FDoc.FilePath() == source && FDoc.History().TopIndex() == top && FDoc.History().SavedIndex() == saved,
                "a failed Save As moved the document");
            FUZZ_CHECK(ReadFile(source) == sourceBytes, "a failed Save As changed the source file");
            FUZZ_CHECK(std::filesystem::exists(target) == existed && (!existed || ReadFile(target) == targetBytes),
                "a failed Save As changed its target");
            GFaults = {};
            return;
        }
        GFaults = {};
        FUZZ_CHECK(FDoc.FilePath() == target, "the document did not move to its new name");
        FUZZ_CHECK(ReadFile(source) == sourceBytes, "Save As changed the source file");
        FUZZ_CHECK(ReadFile(target) == Model(), "the new file differs from the shown bytes");
    }

    // The document's own file under another name must be refused before anything is written.
    void SaveAsOwnFileThroughALink()
    {
        const std::string link = WorkDir() + "/link";
        std::filesystem::remove(link);
        const bool hard = (FIn.Byte() & 1) != 0;
        const int rc
            = hard ? ::link(FDoc.FilePath().c_str(), link.c_str()) : ::symlink(FDoc.FilePath().c_str(), link.c_str());
        FUZZ_CHECK(rc == 0, "cannot make a link: %s", std::strerror(errno));
        const TBytes before = ReadFile(FDoc.FilePath());
        const std::string path = FDoc.FilePath();
        const int32_t top = FDoc.History().TopIndex(), saved = FDoc.History().SavedIndex();
        bool refused = false;
        try {
            FDoc.Save(link);
        } catch (const EFCreateError&) {
            refused = true;
        }
        FUZZ_CHECK(refused, "Save As onto the document's own file through a %s link was not refused",
            hard ? "hard" : "symbolic");
        FUZZ_CHECK(ReadFile(path) == before, "a refused Save As changed the document's file");
        FUZZ_CHECK(FDoc.FilePath() == path && FDoc.History().TopIndex() == top && FDoc.History().SavedIndex() == saved,
            "a refused Save As changed the document");
        std::filesystem::remove(link);
    }

    // Opens the document's file again as after a crash: a journal left behind is finished, and
    // the model starts over from the file.
    void Reopen()
    {
        const std::string path = FDoc.FilePath();
        FDoc.Close();
        FShown = FDoc.Attach(FDoc.OpenStream(path), path);
        FUZZ_CHECK(!FDoc.ReadOnly(), "the reopened file is read-only");
        FStates.assign(1, ReadFile(path));
        FTop = 0;
    }

    // The disk (or the process) stops for good at some write of an in-place save.
    void CrashDuringSave()
    {
        const TBytes before = ReadFile(FDoc.FilePath());
        const TBytes after = Model();
        // An earlier save that could not finish is put back first; a crash during that leaves its
        // journal, which finishes it at the next opening, and a crash after it leaves the file as
        // it was before that earlier save.
        const bool unfinished = FDoc.SaveUnfinished();
        GFaults = {};
        GFaults.WritesUntilFailure = FIn.Byte() % 8;
        GFaults.DiesOnFailure = true;
        try {
            FDoc.Save();
        } catch (const EWriteError&) {
        }
        GFaults = {};
        Reopen();
        const TBytes now = ReadFile(FDoc.FilePath());
        FUZZ_CHECK(now == before || now == after || (unfinished && (now == FUnfinishedFrom || now == FUnfinishedTo)),
            "after a crash the file is neither the old nor the new content");
    }

    static bool InRanges(const TEditHistory::TRanges& ARanges, int64_t AFrom, int64_t ATo)
    {
        for (const auto& [addr, len] : ARanges)
            if (addr < ATo && AFrom < addr + len)
                return true;
        return false;
    }

    // Another program writes a byte without changing the size. What the user did not type is
    // never marked as changed, and saving over the file writes only the user's spans.
    void OutsideWrite()
    {
        if (Size() == 0)
            return;
        GFaults = {};
        const int64_t addr = FIn.Below(uint32_t(Size()));
        const uint8_t byte = FIn.Byte();
        const int fd = ::open(FDoc.FilePath().c_str(), O_WRONLY);
        FUZZ_CHECK(fd >= 0 && pwrite(fd, &byte, 1, addr) == 1, "cannot write from outside");
        static time_t later = 2000000000;
        const timespec times[2] = { { 0, UTIME_OMIT }, { ++later, 0 } };
        futimens(fd, times);
        ::close(fd);
        FDoc.Refresh();
        const TBytes disk = ReadFile(FDoc.FilePath());
        const TEditHistory::TRanges pending = FDoc.History().PendingRanges();
        const TBytes shown = ReadShown(0, Size());
        TBytes expected = disk;
        for (int64_t i = 0; i < Size(); ++i) {
            if (InRanges(pending, i, i + 1))
                expected[size_t(i)] = Model()[size_t(i)];
        }
        FUZZ_CHECK(shown == expected, "the shown bytes are not the file with the user's spans over it");
        for (int64_t row = 0; row < Size(); row += 16) {
            if (!FFlags.CalcRowHighlight(*FShown, *FDoc.OrigBuffer(), row, 16, 1))
                continue;
            for (int32_t k = 0; k < FFlags.Len(); ++k)
                FUZZ_CHECK(!FFlags.Flag(k) || InRanges(pending, row + k, row + k + 1),
                    "byte %lld that another program wrote is marked as changed", (long long)(row + k));
        }
        bool asked = false;
        try {
            FDoc.Save();
        } catch (const EFileChanged&) {
            asked = true;
        }
        FUZZ_CHECK(asked || !FDoc.History().Modified(), "saving over a file changed on disk did not ask");
        if (asked) {
            FDoc.AcceptDiskState();
            FDoc.Save();
        }
        FUZZ_CHECK(ReadFile(FDoc.FilePath()) == expected, "the save wrote bytes the user did not type");
        Reopen();
    }

    // A save stopped by its progress report after a few reports: the history and the shown
    // bytes stay as they were, and a later save still writes everything.
    void CancelledSave()
    {
        const int32_t top = FDoc.History().TopIndex(), saved = FDoc.History().SavedIndex();
        int reports = FIn.Byte() % 4;
        bool cancelled = false;
        NoteSaveStart();
        try {
            FDoc.Save({}, [&](int64_t, int64_t) { return reports-- > 0; });
        } catch (const EOperationCancelled&) {
            cancelled = true;
        } catch (const EWriteError& e) {
            ExpectFailedSave(e, top, saved);
        }
        GFaults = {};
        if (!cancelled)
            return;
        FUZZ_CHECK(FDoc.History().TopIndex() == top && FDoc.History().SavedIndex() == saved,
            "a cancelled save moved the history from %d/%d to %d/%d", top, saved, FDoc.History().TopIndex(),
            FDoc.History().SavedIndex());
    }

    // The undo store's disk fills up: the save is refused with nothing written; saved without
    // undo, the file holds the shown bytes and the history starts again from them.
    void SaveWithFullUndoStore()
    {
        GFaults = {};
        const TBytes before = ReadFile(FDoc.FilePath());
        GStoreFaults.WritesUntilFailure = 0;
        try {
            FDoc.Save();
        } catch (const EUndoStoreFull&) {
            FUZZ_CHECK(ReadFile(FDoc.FilePath()) == before, "a save refused by a full undo store wrote the file");
            FDoc.History().DropUndoOnSave();
            FDoc.Save();
            FUZZ_CHECK(FDoc.History().Count() == 0, "saving without undo kept %d records", FDoc.History().Count());
            FStates = { Model() };
            FTop = 0;
        }
        GStoreFaults = {};
        FUZZ_CHECK(!FDoc.Modified(), "modified after a save");
        FUZZ_CHECK(ReadFile(FDoc.FilePath()) == Model(), "the saved file differs from the shown bytes");
    }

    void ArmFault()
    {
        const uint8_t b = FIn.Byte();
        GFaults.FailFlush = (b & 0x80) != 0;
        GFaults.WritesUntilFailure = (b & 0x80) ? -1 : b % 6;
    }

    void CheckShown()
    {
        FUZZ_CHECK(ReadShown(0, Size()) == Model(), "the shown bytes differ from the model after %zu records", FTop);
        FUZZ_CHECK(
            FDoc.History().TopIndex() == int32_t(FTop), "history at %d, model at %zu", FDoc.History().TopIndex(), FTop);
        if (!FDoc.Modified())
            FUZZ_CHECK(ReadFile(FDoc.FilePath()) == Model(), "not modified, yet the file differs from the shown bytes");
        CheckChangeFlags();
    }

    // The change marks of one row: a value is marked exactly when its shown and stored bytes differ.
    void CheckChangeFlags()
    {
        if (Size() == 0)
            return;
        const int32_t rowLen = 16, width = int32_t(1) << (FIn.Byte() % 4);
        const int64_t row = int64_t(FIn.Below(uint32_t(Size()))) / rowLen * rowLen;
        const TBytes disk = ReadFile(FDoc.FilePath());
        const bool any = FFlags.CalcRowHighlight(*FShown, *FDoc.OrigBuffer(), row, rowLen, width);
        bool expectAny = false;
        for (int64_t off = 0, k = 0; off < rowLen && row + off < Size(); off += width, ++k) {
            const int64_t end = std::min<int64_t>(row + off + width, Size());
            const bool changed
                = !std::equal(Model().begin() + row + off, Model().begin() + end, disk.begin() + row + off);
            expectAny = expectAny || changed;
            if (any)
                FUZZ_CHECK(FFlags.Flag(int32_t(k)) == changed, "row %lld value %lld marked %d", (long long)row,
                    (long long)k, int(FFlags.Flag(int32_t(k))));
        }
        FUZZ_CHECK(any == expectAny, "row %lld marked %d, expected %d", (long long)row, int(any), int(expectAny));
    }

    TChoices& FIn;
    TDocumentFile FDoc;
    std::unique_ptr<TBufferedStream> FShown;
    TCharEncoder FEncoder { nullptr };
    TRowChangeFlags FFlags;
    // The shown bytes after 0, 1, 2, ... records; FTop of them are applied.
    std::vector<TBytes> FStates;
    size_t FTop = 0;
    // The file before the last save in place began, and the bytes that save was writing.
    TBytes FUnfinishedFrom, FUnfinishedTo;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    TChoices in(AData, ASize);
    TSession session(in);
    for (int steps = 0; !in.Empty() && steps < 64; ++steps)
        session.Step();
    return 0;
}
