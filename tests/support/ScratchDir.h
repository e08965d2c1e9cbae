// A temporary directory for tests on real files, removed with everything in it at the end,
// with small helpers to write and read whole files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return FPath; }
    // Full path of AName inside the directory.
    std::string File(const std::string& AName) const { return FPath + "/" + AName; }
    // Writes ABytes as the whole content of AName and returns its full path.
    std::string Write(const std::string& AName, const std::vector<uint8_t>& ABytes) const;

    static std::vector<uint8_t> ReadAll(const std::string& APath);

private:
    std::string FPath;
};
