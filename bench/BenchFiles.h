// Files the benchmarks work on, kept under the temporary folder between runs: sparse files of
// any size (no disk cost) and files of pseudo-random bytes warmed into the page cache; and a
// timed run of another program, the baseline some benchmarks measure against.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace benchfiles
{

inline std::string TempPath(const std::string& AName)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/quillon_bench_" + AName;
}

// A size line of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; -1 when it is missing.
inline int64_t StatusBytes(const char* AField)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    int64_t result = -1;
    const size_t n = std::strlen(AField);
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, AField, n) == 0)
            result = std::atoll(line + n) * 1024;
    if (f)
        std::fclose(f);
    return result;
}

inline int64_t FileSize(const std::string& APath)
{
    struct stat st {
    };
    return ::stat(APath.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// A file of ASize bytes with no data blocks: reading it costs page-cache work, not disk.
inline std::string SparseFile(const std::string& AName, int64_t ASize)
{
    std::string path = TempPath(AName);
    if (FileSize(path) != ASize) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::ftruncate(fd, ASize) != 0)
            std::perror(path.c_str());
        if (fd >= 0)
            ::close(fd);
    }
    return path;
}

// Reads the whole file once so that it is in the page cache.
inline void Warm(const std::string& APath)
{
    int fd = ::open(APath.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) { }
    if (fd >= 0)
        ::close(fd);
}

// A file of ASize pseudo-random bytes, written once and reused by later runs, then warmed.
inline std::string RandomFile(const std::string& AName, int64_t ASize)
{
    std::string path = TempPath(AName);
    if (FileSize(path) != ASize) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::vector<uint64_t> block(1 << 17);
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (int64_t written = 0; f && written < ASize; written += int64_t(block.size() * 8)) {
            for (uint64_t& v : block) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                v = x;
            }
            std::fwrite(block.data(), 8, size_t(std::min<int64_t>(ASize - written, int64_t(block.size() * 8)) / 8), f);
        }
        if (f)
            std::fclose(f);
    }
    Warm(path);
    return path;
}

// Runs a program with its output thrown away; returns the seconds it took, or -1 when it failed.
inline double RunTimed(const std::vector<std::string>& AArgs)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : AArgs)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace benchfiles
