// The heap laid on huge pages: the range asked for lies in the heap, is marked for huge pages,
// and a block the size of a window's backing store comes from it.
#include "platform/uProcessHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

constexpr std::size_t HugePage = std::size_t(2) << 20;

struct TMapping {
    std::uintptr_t Begin = 0;
    std::uintptr_t End = 0;
    std::string Name;
    std::string Flags;
};

// The mapping of /proc/self/smaps that holds AAddress, with its VmFlags.
TMapping MappingOf(std::uintptr_t AAddress)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    TMapping current;
    bool found = false;
    while (std::getline(smaps, line)) {
        unsigned long begin = 0, end = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> begin >> dash >> end && dash == '-') {
            if (found)
                break;
            std::string perms, offset, device, inode;
            current = { begin, end, {}, {} };
            fields >> perms >> offset >> device >> inode >> current.Name;
            found = AAddress >= begin && AAddress < end;
        } else if (found && line.rfind("VmFlags:", 0) == 0) {
            current.Flags = line.substr(8);
        }
    }
    return found ? current : TMapping {};
}

TEST(ProcessHeapTest, HugePagesAreAskedForInTheHeapAndLargeBlocksComeFromThere)
{
    PlaceHeapOnHugePages();
    const THugeHeapRange range = HugeHeapRange();
    if (range.End == 0)
        GTEST_SKIP() << "the allocator in use is not the C library's (a sanitizer's)";
    EXPECT_EQ(range.Begin % HugePage, 0u);
    EXPECT_EQ(range.End % HugePage, 0u);
    ASSERT_GT(range.End, range.Begin);

    const TMapping mapping = MappingOf(range.Begin);
    EXPECT_EQ(mapping.Name, "[heap]");
    EXPECT_LE(mapping.Begin, range.Begin);
    EXPECT_GE(mapping.End, range.End);
    EXPECT_NE(mapping.Flags.find(" hg"), std::string::npos) << mapping.Flags;

    // A backing store of a 960 x 640 window, which used to be a mapping of its own.
    const std::size_t size = 960 * 640 * 4;
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_GE(at, range.Begin);
    EXPECT_LE(at + size, range.End);
    std::free(block);

    // Asking again changes nothing.
    PlaceHeapOnHugePages();
    EXPECT_EQ(HugeHeapRange().Begin, range.Begin);
    EXPECT_EQ(HugeHeapRange().End, range.End);
}

} // namespace
