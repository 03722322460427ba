#include "window/file_save.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/commands/temp_dir.h"

namespace vendrisk {
namespace {

namespace fs = std::filesystem;
using testing::Entries;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string AllByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

struct NameCase {
    std::string name;
    bool plain;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.name);
}

class PlainFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlainFileNameTest, OnlyNamesAnEntryDirectlyInside) {
    EXPECT_EQ(IsPlainFileName(GetParam().name), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlainFileNameTest,
    ::testing::Values(NameCase{"report.pdf", true}, NameCase{"view.php?id=7", true},
                      NameCase{"page.html#top", true}, NameCase{".hidden", true},
                      NameCase{"...", true}, NameCase{"..\\..\\evil.txt", true},
                      NameCase{"", false}, NameCase{".", false}, NameCase{"..", false},
                      NameCase{"a/b", false}, NameCase{"/", false}, NameCase{"../x", false},
                      NameCase{std::string("a\0b", 3), false}));

TEST(SaveFileReplacingTest, WritesTheBytesAndLeavesNoTemporaryFile) {
    TempDir dir;
    SaveFileReplacing(dir.Path().string(), "all.bin", AllByteValues());
    EXPECT_EQ(ReadFile(dir.Path() / "all.bin"), AllByteValues());
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"all.bin"});
}

TEST(SaveFileReplacingTest, ReplacesAnExistingFileWholeAndEmptyContentLeavesAnEmptyFile) {
    TempDir dir;
    WriteFile(dir.Path() / "a.txt", std::string(10000, 'x'));
    SaveFileReplacing(dir.Path().string(), "a.txt", "short");
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "short");
    SaveFileReplacing(dir.Path().string(), "a.txt", "");
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST(SaveFileReplacingTest, ADirectoryEndingInASeparatorWorks) {
    TempDir dir;
    SaveFileReplacing(dir.Path().string() + "/", "a.txt", "abc");
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "abc");
}

TEST(SaveFileReplacingTest, TheNewFileTakesTheUsualPermissions) {
    TempDir dir;
    const mode_t old = ::umask(022);
    SaveFileReplacing(dir.Path().string(), "a.txt", "abc");
    ::umask(old);
    EXPECT_EQ(fs::status(dir.Path() / "a.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST(SaveFileReplacingTest, ASymbolicLinkIsReplacedNotWrittenThrough) {
    TempDir outside;
    TempDir dir;
    WriteFile(outside.Path() / "precious", "keep me");
    fs::create_symlink(outside.Path() / "precious", dir.Path() / "a.txt");
    SaveFileReplacing(dir.Path().string(), "a.txt", "new");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.Path() / "a.txt")));
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "new");
    EXPECT_EQ(ReadFile(outside.Path() / "precious"), "keep me");
}

TEST(SaveFileReplacingTest, HostileNamesWriteNothingAnywhere) {
    TempDir root;
    const fs::path chosen = root.Path() / "chosen";
    fs::create_directory(chosen);
    WriteFile(root.Path() / "victim", "old");
    const std::string hostile[] = {
        "", ".", "..", "../victim", "sub/x", "/victim", std::string("victim\0x", 8)};
    for (const std::string& name : hostile) {
        EXPECT_THROW(SaveFileReplacing(chosen.string(), name, "evil"), EInOutError) << name;
    }
    EXPECT_EQ(Entries(root.Path()), (std::set<std::string>{"chosen", "victim"}));
    EXPECT_TRUE(Entries(chosen).empty());
    EXPECT_EQ(ReadFile(root.Path() / "victim"), "old");
}

TEST(SaveFileReplacingTest, ABackslashIsAnOrdinaryCharacterInsideTheDirectory) {
    TempDir root;
    const fs::path chosen = root.Path() / "chosen";
    fs::create_directory(chosen);
    SaveFileReplacing(chosen.string(), "..\\evil.txt", "x");
    EXPECT_EQ(Entries(chosen), std::set<std::string>{"..\\evil.txt"});
    EXPECT_EQ(Entries(root.Path()), std::set<std::string>{"chosen"});
}

// Makes writes to regular files fail beyond `bytes` for this process while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // fail the write instead of dying
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(SaveFileReplacingTest, AFailingWriteKeepsTheOldFileAndRemovesTheTemporaryOne) {
    TempDir dir;
    WriteFile(dir.Path() / "a.txt", "old content");
    {
        FileSizeLimit limit(4096);
        EXPECT_THROW(SaveFileReplacing(dir.Path().string(), "a.txt", std::string(100000, 'n')),
                     EInOutError);
    }
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "old content");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST(SaveFileReplacingTest, ADirectoryOfTheTargetNameStaysAndNothingIsLeft) {
    TempDir dir;
    fs::create_directory(dir.Path() / "a.txt");
    WriteFile(dir.Path() / "a.txt" / "inner", "inner");
    EXPECT_THROW(SaveFileReplacing(dir.Path().string(), "a.txt", "x"), EInOutError);
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt" / "inner"), "inner");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST(SaveFileReplacingTest, AMissingDirectoryFails) {
    TempDir dir;
    EXPECT_THROW(SaveFileReplacing((dir.Path() / "gone").string(), "a.txt", "x"), EInOutError);
    EXPECT_THROW(SaveFileReplacing("", "a.txt", "x"), EInOutError);
    EXPECT_FALSE(fs::exists(dir.Path() / "gone"));
}

}  // namespace
}  // namespace vendrisk
