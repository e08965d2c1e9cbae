// The user's cache folder of a test run: a fresh temporary one, so that no test writes undo data
// into the real cache, removed with everything in it when the run ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TestCacheDir
{
public:
    TestCacheDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillon-cache-XXXXXX").string();
        if (mkdtemp(tmpl.data()) != nullptr) {
            FPath = tmpl;
            setenv("XDG_CACHE_HOME", FPath.c_str(), 1);
        }
    }
    ~TestCacheDir()
    {
        std::error_code ignored;
        if (!FPath.empty())
            std::filesystem::remove_all(FPath, ignored);
    }
    TestCacheDir(const TestCacheDir&) = delete;
    TestCacheDir& operator=(const TestCacheDir&) = delete;

private:
    std::string FPath;
};
