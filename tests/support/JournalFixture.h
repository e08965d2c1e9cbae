// Documents opened on a disk the test breaks at will, and the sealed journal a crashed in-place
// save leaves beside a file that still holds its old bytes.
#pragma once

#include "document/TDocumentFile.h"
#include "document/TSaveJournal.h"
#include "tests/support/FaultyFileStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class JournalFixture : public ::testing::Test
{
protected:
    // Opens APath into ADoc with every stream, the journal's too, on Disk.
    void Open(TDocumentFile& ADoc, const std::string& APath)
    {
        ADoc.StreamFactory = [this](const std::string& n, TFileOpenMode m, const TFileStream* own) {
            return std::make_unique<TFaultyFileStream>(n, m, own, &Disk);
        };
        Shown = ADoc.Attach(ADoc.OpenStream(APath), APath);
    }
    // Where the journal of the file at APath goes (the user's state folder, by the file's identity).
    static std::string JournalOf(const std::string& APath)
    {
        TFileStream file(APath, TFileOpenMode::fmOpenRead);
        return TSaveJournal::PathFor(file, APath);
    }
    // Saves ADoc (opened by Open, with edits) on a disk that dies when the file is flushed, so the
    // save can neither finish nor put the old bytes back; leaves its journal on purpose, closes
    // the document, and writes the file's old bytes back by hand: the sealed journal beside an
    // old file, as a crash right after the journal went out leaves them.
    void LeaveJournalBehind(TDocumentFile& ADoc)
    {
        const std::string path = ADoc.FilePath();
        const std::vector<uint8_t> old = ScratchDir::ReadAll(path);
        Disk.FlushesUntilFailure = 1;
        Disk.DiesOnFailure = true;
        EXPECT_THROW(ADoc.Save(), ESaveFailed);
        ASSERT_TRUE(ADoc.SaveUnfinished());
        Disk = {};
        ADoc.LeaveJournal();
        ADoc.Close();
        ASSERT_TRUE(std::filesystem::exists(JournalOf(path)));
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_EQ(pwrite(fd, old.data(), old.size(), 0), ssize_t(old.size()));
        ::close(fd);
    }

    TDisk Disk;
    std::unique_ptr<TBufferedStream> Shown;
};
