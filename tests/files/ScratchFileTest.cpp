// Scratch files: private and nameless, bytes read back where they were written, a short file
// or a missing folder reported rather than read as zeros.
#include "files/TScratchFile.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ScratchFileTest, KeepsBytesWithoutANameInItsFolder)
{
    ScratchDir dir;
    std::string problem;
    auto file = TScratchFile::Create(dir.Path(), problem);
    ASSERT_TRUE(file) << problem;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));

    const std::vector<uint8_t> first { 1, 2, 3, 4 }, later { 9, 8 };
    ASSERT_TRUE(file->Write(0, first.data(), 4));
    ASSERT_TRUE(file->Write(6, later.data(), 2)); // past the end: the gap reads as zeros
    std::vector<uint8_t> back(8, 0xEE);
    ASSERT_TRUE(file->Read(0, back.data(), 8));
    EXPECT_EQ(back, std::vector<uint8_t>({ 1, 2, 3, 4, 0, 0, 9, 8 }));
    EXPECT_FALSE(file->Read(4, back.data(), 8));
}

TEST(ScratchFileTest, AFolderThatIsNotThereIsReportedInWords)
{
    std::string problem;
    EXPECT_FALSE(TScratchFile::Create("/nonexistent-folder/quillon", problem));
    EXPECT_NE(problem.find("No such file or directory"), std::string::npos) << problem;
}
