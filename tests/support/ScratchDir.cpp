// Temporary directories and whole-file helpers for tests on real files.
#include "tests/support/ScratchDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Makes a uniquely named directory under TMPDIR, or under /tmp when that is unset or empty, and
// removes it on destruction; mkdtemp writes the unique name over the six X's in place, so the
// pattern ends up as the real path.
ScratchDir::ScratchDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillon-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a scratch directory");
    FPath = pattern;
}

ScratchDir::~ScratchDir()
{
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

std::string ScratchDir::Write(const std::string& AName, const std::vector<uint8_t>& ABytes) const
{
    std::string path = File(AName);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(ABytes.data()), std::streamsize(ABytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::vector<uint8_t> ScratchDir::ReadAll(const std::string& APath)
{
    // A file that cannot be opened yields an empty vector, just as an empty file does.
    std::ifstream in(APath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
