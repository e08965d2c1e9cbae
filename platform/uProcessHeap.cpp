// The heap on huge pages. A fault of a fresh 4 KiB page costs about 10 µs on the virtual machines
// many users run on (less on bare metal), and a launch used to take some 1,300 of them after the
// libraries were loaded: the widgets' memory and, the largest part, the window's backing store,
// which the C library maps anew page by page. On huge pages the same memory costs a handful of
// faults of about 150 µs each.
#include "platform/uProcessHeap.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

constexpr std::size_t MiB = std::size_t(1) << 20;
constexpr std::size_t HugePage = 2 * MiB;
// The heap grows by this much once. The window's widgets take about 1.5 MiB and its backing store
// 2.4 MB at the first size; only what is touched becomes resident.
constexpr std::size_t Reserve = 16 * MiB;
// The least the heap is grown for: more than a fresh process's heap has free.
constexpr std::size_t MinProbe = 256 * 1024;
// Blocks up to this size come from the heap rather than a mapping of their own: a backing store
// of a window of full-HD size takes 8 MB.
constexpr int LargestHeapBlock = int(9 * MiB);
// Free memory at the top of the heap is kept up to this much instead of being handed back at each
// free: a window that is resized frees its backing store and at once takes one of about its size.
constexpr int KeptFree = int(32 * MiB);
// The C library's own top pad, back in force once the reserve is taken.
constexpr int DefaultTopPad = 128 * 1024;

THugeHeapRange Placed;
void* Head = nullptr;

std::uintptr_t RoundUp(std::uintptr_t AValue, std::size_t AUnit)
{
    return (AValue + AUnit - 1) / AUnit * AUnit;
}

} // namespace

void PlaceHeapOnHugePages()
{
    if (Placed.End != 0 || ::mallopt(M_TOP_PAD, int(Reserve)) == 0)
        return;
    ::mallopt(M_MMAP_THRESHOLD, LargestHeapBlock);
    ::mallopt(M_TRIM_THRESHOLD, KeptFree);
    // More than all the free memory the heap has, so that it must grow for the probe.
    const std::size_t probeSize = ::mallinfo2().fordblks + MinProbe;
    void* probe = std::malloc(probeSize);
    ::mallopt(M_TOP_PAD, DefaultTopPad);
    if (!probe)
        return;
    // Freed, the probe becomes the start of the heap's free top: where the next blocks come from.
    const auto start = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0)) / HugePage * HugePage;
    const std::uintptr_t from = RoundUp(start, HugePage);
    // An allocator that does not take its memory from this heap leaves the probe elsewhere.
    if (end < from + HugePage || end - start > Reserve + probeSize + HugePage)
        return;
    // The bytes up to the first huge page boundary go to a block that is never freed: they would
    // be faulted in 4 KiB at a time, and only its header ever is. A block takes its size and one
    // word and begins where the probe began, so the next block's header falls on the boundary.
    if (from > start) {
        Head = std::malloc(from - start + sizeof(std::size_t));
        if (!Head)
            return;
    }
    if (::madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE) == 0)
        Placed = { std::size_t(from), std::size_t(end) };
}

THugeHeapRange HugeHeapRange()
{
    return Placed;
}
