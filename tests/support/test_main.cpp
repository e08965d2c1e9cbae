// Entry point of the Qt-free test binaries.
#include <gtest/gtest.h>

#include "tests/support/TestCacheDir.h"

int main(int argc, char** argv)
{
    TestCacheDir cache;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
