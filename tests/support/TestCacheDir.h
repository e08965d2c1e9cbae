// The user's cache, state and config folders of a test run: fresh temporary ones, so that no test
// writes undo data into the real cache, journals into the real state folder or settings into the
// user's own, removed when the run ends.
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
            const std::string config = FPath + "/config";
            std::filesystem::create_directory(config);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            setenv("XDG_STATE_HOME", (FPath + "/state").c_str(), 1);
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
