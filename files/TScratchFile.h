// TScratchFile: a file of the user's own that has no name, for bytes too many to keep in memory
// for long (the bytes of a large copy, kept until a paste asks for them). Nobody else can open
// it, and it vanishes with the last descriptor, also when the editor is killed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TScratchFile
{
public:
    // A new empty file in the private folder AFolder; null, with AProblem in words, when there
    // is none.
    static std::unique_ptr<TScratchFile> Create(const std::string& AFolder, std::string& AProblem);
    ~TScratchFile();
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    // Writes or reads exactly ACount bytes at AAt; false when the disk refuses (full, failing)
    // or, for a read, when the file is shorter.
    bool Write(int64_t AAt, const uint8_t* ABytes, int64_t ACount);
    bool Read(int64_t AAt, uint8_t* ABytes, int64_t ACount) const;

private:
    explicit TScratchFile(int AHandle)
        : FHandle(AHandle)
    {
    }

    int FHandle;
};
