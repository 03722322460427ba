// The safe save when memory runs out at each of its allocations in turn: nothing may be left open
// or on the disk. Its own program, since it replaces the global allocation functions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "tests/commands/temp_dir.h"
#include "window/file_save.h"

namespace {

// How many more allocations succeed before one fails; negative: all succeed.
std::atomic<long> allocationsBeforeFailure{-1};

}  // namespace

void* operator new(std::size_t size) {
    if (allocationsBeforeFailure.load() >= 0 && allocationsBeforeFailure.fetch_sub(1) == 0) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace vendrisk {
namespace {

namespace fs = std::filesystem;
using testing::Entries;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

class AllocationFailureTest : public ::testing::TestWithParam<TemporaryFile> {};

TEST_P(AllocationFailureTest, EveryFailingAllocationLeavesNothingOpenAndTheTargetAsItWas) {
    TempDir dir;
    WriteFile(dir.Path() / "a.txt", "old content");
    const std::string content(3 << 20, 'n');
    const std::size_t before = OpenDescriptors();
    bool saved = false;
    for (long failing = 0; !saved && failing < 10'000; ++failing) {
        SCOPED_TRACE(failing);
        allocationsBeforeFailure = failing;
        try {
            ReplacingFileStream file(dir.Path().string(), "a.txt", GetParam());
            file.Write(content.data(), 1000);
            file.Write(content.data() + 1000, content.size() - 1000);
            file.Commit();
            saved = true;
        } catch (const std::bad_alloc&) {
        }
        allocationsBeforeFailure = -1;
        ASSERT_EQ(OpenDescriptors(), before);
        ASSERT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
        if (!saved) {
            ASSERT_EQ(ReadFile(dir.Path() / "a.txt"), "old content");
        }
    }
    ASSERT_TRUE(saved);
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), content);
}

INSTANTIATE_TEST_SUITE_P(BothWays, AllocationFailureTest,
                         ::testing::Values(TemporaryFile::UnnamedIfPossible, TemporaryFile::Named));

}  // namespace
}  // namespace vendrisk
