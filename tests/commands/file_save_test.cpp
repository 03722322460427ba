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
using testing::FileSizeLimit;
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

// Saves the whole content the way a download does: written, then committed.
void Save(const std::string& directory, std::string_view name, std::string_view content) {
    ReplacingFileStream file(directory, name);
    file.Write(content.data(), content.size());
    file.Commit();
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

TEST(ReplacingFileStreamTest, WritesTheBytesAndLeavesNoTemporaryFile) {
    TempDir dir;
    Save(dir.Path().string(), "all.bin", AllByteValues());
    EXPECT_EQ(ReadFile(dir.Path() / "all.bin"), AllByteValues());
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"all.bin"});
}

TEST(ReplacingFileStreamTest, ReplacesAnExistingFileWholeAndEmptyContentLeavesAnEmptyFile) {
    TempDir dir;
    WriteFile(dir.Path() / "a.txt", std::string(10000, 'x'));
    Save(dir.Path().string(), "a.txt", "short");
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "short");
    Save(dir.Path().string(), "a.txt", "");
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST(ReplacingFileStreamTest, ADirectoryEndingInASeparatorWorks) {
    TempDir dir;
    Save(dir.Path().string() + "/", "a.txt", "abc");
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "abc");
}

TEST(ReplacingFileStreamTest, TheNewFileTakesTheUsualPermissions) {
    TempDir dir;
    const mode_t old = ::umask(022);
    Save(dir.Path().string(), "a.txt", "abc");
    ::umask(old);
    EXPECT_EQ(fs::status(dir.Path() / "a.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST(ReplacingFileStreamTest, ASymbolicLinkIsReplacedNotWrittenThrough) {
    TempDir outside;
    TempDir dir;
    WriteFile(outside.Path() / "precious", "keep me");
    fs::create_symlink(outside.Path() / "precious", dir.Path() / "a.txt");
    Save(dir.Path().string(), "a.txt", "new");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.Path() / "a.txt")));
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "new");
    EXPECT_EQ(ReadFile(outside.Path() / "precious"), "keep me");
}

TEST(ReplacingFileStreamTest, HostileNamesWriteNothingAnywhere) {
    TempDir root;
    const fs::path chosen = root.Path() / "chosen";
    fs::create_directory(chosen);
    WriteFile(root.Path() / "victim", "old");
    const std::string hostile[] = {
        "", ".", "..", "../victim", "sub/x", "/victim", std::string("victim\0x", 8)};
    for (const std::string& name : hostile) {
        EXPECT_THROW(Save(chosen.string(), name, "evil"), EInOutError) << name;
    }
    EXPECT_EQ(Entries(root.Path()), (std::set<std::string>{"chosen", "victim"}));
    EXPECT_TRUE(Entries(chosen).empty());
    EXPECT_EQ(ReadFile(root.Path() / "victim"), "old");
}

TEST(ReplacingFileStreamTest, ABackslashIsAnOrdinaryCharacterInsideTheDirectory) {
    TempDir root;
    const fs::path chosen = root.Path() / "chosen";
    fs::create_directory(chosen);
    Save(chosen.string(), "..\\evil.txt", "x");
    EXPECT_EQ(Entries(chosen), std::set<std::string>{"..\\evil.txt"});
    EXPECT_EQ(Entries(root.Path()), std::set<std::string>{"chosen"});
}

TEST(ReplacingFileStreamTest, AFailingWriteKeepsTheOldFileAndRemovesTheTemporaryOne) {
    TempDir dir;
    WriteFile(dir.Path() / "a.txt", "old content");
    {
        FileSizeLimit limit(4096);
        ReplacingFileStream file(dir.Path().string(), "a.txt");
        const std::string block(1000, 'n');
        EXPECT_THROW(
            for (int i = 0; i < 100; ++i) { file.Write(block.data(), block.size()); }, EInOutError);
    }
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "old content");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST(ReplacingFileStreamTest, WithoutCommitTheTargetStaysAsItWas) {
    TempDir dir;
    WriteFile(dir.Path() / "a.txt", "old content");
    {
        ReplacingFileStream file(dir.Path().string(), "a.txt");
        file.Write("partial", 7);
        // Meanwhile only a hidden temporary file stands beside the target.
        const std::set<std::string> during = Entries(dir.Path());
        ASSERT_EQ(during.size(), 2u);
        const std::string temporary = *during.begin();
        EXPECT_TRUE(temporary.starts_with(".vendrisk-") && temporary.ends_with(".part"))
            << temporary;
        EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "old content");
    }
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "old content");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST(ReplacingFileStreamTest, LargeContentInManyBlocksArrivesWhole) {
    TempDir dir;
    std::string content;
    ReplacingFileStream file(dir.Path().string(), "big.bin");
    for (int i = 0; i < 40; ++i) {
        const std::string block(1 << 20, static_cast<char>('a' + i % 26));
        file.Write(block.data(), block.size());
        content += block;
    }
    file.Commit();
    EXPECT_EQ(ReadFile(dir.Path() / "big.bin"), content);
    EXPECT_THROW(file.Write("x", 1), EInOutError);
    EXPECT_THROW(file.Commit(), EInOutError);
    EXPECT_EQ(ReadFile(dir.Path() / "big.bin"), content);
}

TEST(ReplacingFileStreamTest, ADirectoryOfTheTargetNameStaysAndNothingIsLeft) {
    TempDir dir;
    fs::create_directory(dir.Path() / "a.txt");
    WriteFile(dir.Path() / "a.txt" / "inner", "inner");
    EXPECT_THROW(Save(dir.Path().string(), "a.txt", "x"), EInOutError);
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt" / "inner"), "inner");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST(ReplacingFileStreamTest, AMissingDirectoryFails) {
    TempDir dir;
    EXPECT_THROW(Save((dir.Path() / "gone").string(), "a.txt", "x"), EInOutError);
    EXPECT_THROW(Save("", "a.txt", "x"), EInOutError);
    EXPECT_FALSE(fs::exists(dir.Path() / "gone"));
}

}  // namespace
}  // namespace vendrisk
