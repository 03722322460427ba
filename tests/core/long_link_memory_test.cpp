// What the scan holds in memory for one very long link: every byte that the scan path allocates
// is counted (this test program replaces the global allocation functions), and the most it holds
// at once must stay within a few times the link's length.

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/keyword_filter.h"
#include "core/large_blocks.h"
#include "core/link_list.h"
#include "core/scan_links.h"
#include "core/scan_page.h"
#include "text/icu_collation.h"

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* Counted(void* block) {
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    const std::size_t live = liveBytes += malloc_usable_size(block);
    std::size_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block;
}

void Release(void* block) {
    if (block != nullptr) {
        liveBytes -= malloc_usable_size(block);
        std::free(block);
    }
}

void* Aligned(std::size_t size, std::align_val_t align) {
    const auto alignment = static_cast<std::size_t>(align);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

}  // namespace

void* operator new(std::size_t size) {
    return Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new[](std::size_t size) {
    return Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new(std::size_t size, std::align_val_t align) {
    return Counted(Aligned(size == 0 ? 1 : size, align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return Counted(Aligned(size == 0 ? 1 : size, align));
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    Release(block);
}

namespace vendrisk {
namespace {

constexpr std::size_t kLinkLength = 8 << 20;

// The most the scan path held at once beyond what was live before it: walk, filter, list and
// read-out into the list box's text, as the scan command runs them.
std::size_t PeakOfScan(const std::string& page, const TFixedLinkFields& fields,
                       const TextCollation& collation, std::size_t& entries) {
    const std::size_t before = liveBytes.load();
    peakBytes = before;
    {
        TLinkList list(collation);
        ScanLinks(page, fields, list, nullptr);
        entries = list.TakeText().ends.size();
    }
    return peakBytes.load() - before;
}

TEST(LongLinkMemoryTest, TheScanHoldsFewCopiesOfALongLink) {
    SetLargeBlocksFromHeap(true);  // every byte through the counted heap
    const std::unique_ptr<IcuCollation> collation = IcuCollation::ForLocale("en_US");
    ASSERT_TRUE(collation->HasAsciiKeyTable());
    const std::string body(kLinkLength, 'a');
    const std::string accented = std::string(kLinkLength / 2, 'a') + "\xe9" +
                                 std::string(kLinkLength / 2, 'b');  // no table key: ICU's
    const std::string tail = "\">x</a></body></html>\n";
    std::string shortLinks;
    for (int i = 0; i < 100; ++i) {
        shortLinks += "<a href=\"/" + std::to_string(i) + "\">x</a>";
    }
    const struct Case {
        const char* what;
        std::string page;
        std::string keywords;
        std::size_t entries;
        // Copies of the link the scan may hold at once. One for the list, one for the list
        // box's string; a key needs one or two more for its weights and folded text, and
        // ICU's path a 16-bit copy besides.
        std::size_t copies;
    } cases[] = {
        {"the only link", "<a href=\"http://p/" + body + tail, "", 1, 2},
        {"the only link, relative", "<a href=\"/" + body + tail, "", 1, 2},
        {"the only link, matching a keyword at its end", "<a href=\"/" + body + "z" + tail,
         "nothing,Z", 1, 2},
        {"beside short links", "<a href=\"/x\">x</a><a href=\"/" + body + tail, "", 2, 4},
        {"beside short links, not ASCII",
         "<a href=\"/x\">x</a><a href=\"/y\">y</a><a href=\"/" + accented + tail, "", 3, 6},
        // Keys are made in an order of their own: some before the long one, some after.
        {"among many short links", shortLinks + "<a href=\"/" + body + tail + shortLinks, "", 101,
         4},
        {"among many short links, not ASCII",
         shortLinks + "<a href=\"/" + accented + tail + shortLinks, "", 101, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t entries = 0;
        const std::size_t peak =
            PeakOfScan(c.page, TFixedLinkFields(c.keywords, "http://site"), *collation, entries);
        EXPECT_EQ(entries, c.entries);
        EXPECT_LE(peak, c.copies * kLinkLength + (1 << 20))
            << "held " << static_cast<double>(peak) / kLinkLength << " link lengths";
    }
    SetLargeBlocksFromHeap(false);
}

}  // namespace
}  // namespace vendrisk
