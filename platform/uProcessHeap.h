// The program's heap laid on huge pages at start, so that the first frame is not spent in page
// faults.
#pragma once

#include <cstddef>

// Grows the heap once by a reserve that the kernel is asked to back with huge pages, and lets
// blocks up to the size of a large window's backing store come from it. Call it first in main,
// before the heap has grown on its own. It changes nothing where the C library's allocator is
// not the one in use (a sanitizer's, say) or the system gives no huge pages; it never fails.
void PlaceHeapOnHugePages();

// Where PlaceHeapOnHugePages asked for huge pages: [Begin, End), both 0 when it did not.
struct THugeHeapRange {
    std::size_t Begin = 0;
    std::size_t End = 0;
};
THugeHeapRange HugeHeapRange();
