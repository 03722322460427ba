/*
 * Tests ReplacingFileStream, which is given a directory, a file name and a TemporaryFile way,
 * takes content through Write calls and replaces the target only at Commit. Most tests run once
 * for each way through ReplacingFileStreamTest's parameter. They check three things: the bytes
 * arrive whole, the old target stays as it was until Commit and after any failure, and Entries
 * shows no file left beside it. Separate suites cover IsPlainFileName, when a Named temporary file
 * grows on disk, the hidden fallback file's name and mode, unnamed files on a tmpfs, and the
 * permissions and group a replaced file keeps. A Write or Commit after Commit, and a Commit after
 * a failed Write, must all throw EInOutError.
 */
#include "window/file_save.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/commands/temp_dir.h"

namespace vendrisk {
namespace {

namespace fs = std::filesystem;
using testing::Entries;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::TempDir;
using testing::WritableTmpfs;
using testing::WriteFile;

// Builds the 256 byte values 0 to 255 in order, so a save that drops, translates or stops at any
// byte value, the zero byte included, fails the comparison.
std::string AllByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

// Saves the whole content the way a download does: written, then committed.
void Save(const std::string& directory, std::string_view name, std::string_view content,
          TemporaryFile temporary = TemporaryFile::UnnamedIfPossible) {
    // Any EInOutError from construction, Write or Commit passes to the caller, and the tests rely
    // on that to see a refused save.
    ReplacingFileStream file(directory, name, temporary);
    file.Write(content.data(), content.size());
    file.Commit();
}

// plain is the result IsPlainFileName is expected to give for name.
struct NameCase {
    std::string name;
    bool plain;
};

// Prints the name through gtest's string printer, so a case with an embedded zero byte still shows
// readably in a failure message.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.name);
}

class PlainFileNameTest : public ::testing::TestWithParam<NameCase> {};

// Per the cases, a name passes when it is one entry directly in the directory: dots, query or
// fragment characters and backslashes are allowed, while "", ".", "..", any slash and an embedded
// zero byte are refused.
TEST_P(PlainFileNameTest, OnlyNamesAnEntryDirectlyInside) {
    EXPECT_EQ(IsPlainFileName(GetParam().name), GetParam().plain);
}

// The last case uses the pointer-and-length constructor because the literal alone would stop at
// the zero byte and give the plain name "a".
INSTANTIATE_TEST_SUITE_P(
    Names, PlainFileNameTest,
    ::testing::Values(NameCase{"report.pdf", true}, NameCase{"view.php?id=7", true},
                      NameCase{"page.html#top", true}, NameCase{".hidden", true},
                      NameCase{"...", true}, NameCase{"..\\..\\evil.txt", true},
                      NameCase{"", false}, NameCase{".", false}, NameCase{"..", false},
                      NameCase{"a/b", false}, NameCase{"/", false}, NameCase{"../x", false},
                      NameCase{std::string("a\0b", 3), false}));

// Every behaviour below holds whichever way the content waits for its name.
class ReplacingFileStreamTest : public ::testing::TestWithParam<TemporaryFile> {
protected:
    // Forwards to the free Save with this run's TemporaryFile, so each test body reads the same
    // whichever way is being tested.
    void Save(const fs::path& directory, std::string_view name, std::string_view content) {
        vendrisk::Save(directory.string(), name, content, GetParam());
    }

    // gtest makes a new fixture object for every test, so each test gets its own TempDir, and
    // Entries on it sees only what that test and its stream left.
    TempDir dir;
};

// Any value other than Named is shown as "Unnamed" in the generated test names.
std::string WayName(const ::testing::TestParamInfo<TemporaryFile>& way) {
    return way.param == TemporaryFile::Named ? "Named" : "Unnamed";
}

INSTANTIATE_TEST_SUITE_P(BothWays, ReplacingFileStreamTest,
                         ::testing::Values(TemporaryFile::UnnamedIfPossible, TemporaryFile::Named),
                         WayName);

// Entries must hold the target alone, because a temporary file left behind would appear as a
// second name.
TEST_P(ReplacingFileStreamTest, WritesTheBytesAndLeavesNoTemporaryFile) {
    Save(dir.Path(), "all.bin", AllByteValues());
    EXPECT_EQ(ReadFile(dir.Path() / "all.bin"), AllByteValues());
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"all.bin"});
}

// Saving 5 bytes over 10000 must leave exactly those 5, so the target is replaced whole and not
// overwritten from its start. The empty save then shows that zero-length content still commits.
TEST_P(ReplacingFileStreamTest, ReplacesAnExistingFileWholeAndEmptyContentLeavesAnEmptyFile) {
    WriteFile(dir.Path() / "a.txt", std::string(10000, 'x'));
    Save(dir.Path(), "a.txt", "short");
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "short");
    Save(dir.Path(), "a.txt", "");
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

// The trailing separator must not change where the file lands.
TEST_P(ReplacingFileStreamTest, ADirectoryEndingInASeparatorWorks) {
    vendrisk::Save(dir.Path().string() + "/", "a.txt", "abc", GetParam());
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "abc");
}

// The target name starts as a link to a file outside. Afterwards the name must be a regular file
// with the new content, and the linked file must still read "keep me", so the stream replaces the
// entry and never writes through the link.
TEST_P(ReplacingFileStreamTest, ASymbolicLinkIsReplacedNotWrittenThrough) {
    TempDir outside;
    WriteFile(outside.Path() / "precious", "keep me");
    fs::create_symlink(outside.Path() / "precious", dir.Path() / "a.txt");
    Save(dir.Path(), "a.txt", "new");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.Path() / "a.txt")));
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "new");
    EXPECT_EQ(ReadFile(outside.Path() / "precious"), "keep me");
}

// Each refused name must throw and leave nothing new in root or chosen, with victim still reading
// "old".
TEST(ReplacingFileStreamNamesTest, HostileNamesWriteNothingAnywhere) {
    TempDir root;
    const fs::path chosen = root.Path() / "chosen";
    fs::create_directory(chosen);
    WriteFile(root.Path() / "victim", "old");
    // The explicit length 8 keeps the zero byte and the "x" in the name; built from the literal
    // alone it would be just "victim" and a valid name.
    const std::string hostile[] = {
        "", ".", "..", "../victim", "sub/x", "/victim", std::string("victim\0x", 8)};
    for (const std::string& name : hostile) {
        // Streaming name adds the failing name to the failure message.
        EXPECT_THROW(Save(chosen.string(), name, "evil"), EInOutError) << name;
    }
    // The extra parentheses stop the comma inside the braced set from splitting the macro's
    // arguments.
    EXPECT_EQ(Entries(root.Path()), (std::set<std::string>{"chosen", "victim"}));
    EXPECT_TRUE(Entries(chosen).empty());
    EXPECT_EQ(ReadFile(root.Path() / "victim"), "old");
}

// On this platform a backslash is not a separator, so "..\\evil.txt" is one entry inside chosen
// and nothing appears in its parent.
TEST_P(ReplacingFileStreamTest, ABackslashIsAnOrdinaryCharacterInsideTheDirectory) {
    const fs::path chosen = dir.Path() / "chosen";
    fs::create_directory(chosen);
    Save(chosen, "..\\evil.txt", "x");
    EXPECT_EQ(Entries(chosen), std::set<std::string>{"..\\evil.txt"});
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"chosen"});
}

// The content waits in memory for a whole block, so a full disk may show at the write of any
// later block or only at the commit.
TEST_P(ReplacingFileStreamTest, AFailingWriteKeepsTheOldFileAndRemovesTheTemporaryOne) {
    WriteFile(dir.Path() / "a.txt", "old content");
    // A fresh stream is made for each block size: 100 writes of 1000 bytes come to 100000 bytes
    // and 100 of 100000 come to 10000000. Both are far past the 4096 given to FileSizeLimit, so
    // either some Write or the Commit must throw.
    for (const std::size_t blockSize : {std::size_t{1000}, std::size_t{100'000}}) {
        SCOPED_TRACE(blockSize);
        const FileSizeLimit limit(4096);
        // Each stream is destroyed at the end of its iteration, before the next one is made.
        ReplacingFileStream file(dir.Path().string(), "a.txt", GetParam());
        const std::string block(blockSize, 'n');
        EXPECT_THROW(
            {
                for (int i = 0; i < 100; ++i) {
                    file.Write(block.data(), block.size());
                }
                file.Commit();
            },
            EInOutError);
        // After the failure the target still holds its old content and no temporary file stands
        // beside it.
        EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "old content");
        EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
        // Content with a gap can never be committed afterwards.
        EXPECT_THROW(file.Commit(), EInOutError);
        // The refused second Commit must not have touched the target either.
        EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "old content");
    }
    // Checked once both streams are destroyed, so a failed stream's destructor must leave no file
    // behind.
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST_P(ReplacingFileStreamTest, WithoutCommitTheTargetStaysAsItWas) {
    WriteFile(dir.Path() / "a.txt", "old content");
    {
        ReplacingFileStream file(dir.Path().string(), "a.txt", GetParam());
        const std::string block(3 << 20, 'p');  // enough to reach the disk
        file.Write(block.data(), block.size());
        // Bytes already written out still do not reach the target before Commit.
        EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "old content");
    }
    // The stream was destroyed without Commit: the target is unchanged and its temporary file is
    // gone.
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "old content");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST_P(ReplacingFileStreamTest, LargeContentInManyBlocksArrivesWhole) {
    std::string content;
    ReplacingFileStream file(dir.Path().string(), "big.bin", GetParam());
    for (int i = 0; i < 40; ++i) {
        // Sizes that never line up with the stream's blocks.
        const std::string block((1 << 20) - 1 + i * 4099, static_cast<char>('a' + i % 26));
        file.Write(block.data(), block.size());
        content += block;
    }
    file.Commit();
    EXPECT_EQ(ReadFile(dir.Path() / "big.bin"), content);
    // After a Commit both Write and Commit throw, and the committed file stays exactly as it was.
    EXPECT_THROW(file.Write("x", 1), EInOutError);
    EXPECT_THROW(file.Commit(), EInOutError);
    EXPECT_EQ(ReadFile(dir.Path() / "big.bin"), content);
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"big.bin"});
}

// A directory under the target name is not replaced: the save throws, the directory and its file
// remain, and no temporary file is left.
TEST_P(ReplacingFileStreamTest, ADirectoryOfTheTargetNameStaysAndNothingIsLeft) {
    fs::create_directory(dir.Path() / "a.txt");
    WriteFile(dir.Path() / "a.txt" / "inner", "inner");
    EXPECT_THROW(Save(dir.Path(), "a.txt", "x"), EInOutError);
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt" / "inner"), "inner");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

// A directory that does not exist and an empty directory string both fail, and the missing
// directory is not created along the way.
TEST(ReplacingFileStreamNamesTest, AMissingDirectoryFails) {
    TempDir dir;
    EXPECT_THROW(Save((dir.Path() / "gone").string(), "a.txt", "x"), EInOutError);
    EXPECT_THROW(Save("", "a.txt", "x"), EInOutError);
    EXPECT_FALSE(fs::exists(dir.Path() / "gone"));
}

// libcurl hands over 16 KB at a time; the disk sees whole blocks, many times larger. The named
// temporary file shows what has reached the disk so far.
TEST(ReplacingFileStreamBlocksTest, WritesReachTheDiskInWholeBlocks) {
    constexpr std::size_t kBlock = ReplacingFileStream::kBlockSize;
    constexpr std::size_t kPiece = 16 * 1024;
    // At least 16 pieces fit in one block, so the loop makes several writes that stay below each
    // block boundary.
    static_assert(kBlock >= 16 * kPiece);
    TempDir dir;
    ReplacingFileStream file(dir.Path().string(), "a.bin", TemporaryFile::Named);
    // With Named, the temporary file already exists once the stream is constructed, and it is the
    // only entry, which gives the test its name.
    const std::set<std::string> names = Entries(dir.Path());
    ASSERT_EQ(names.size(), 1u);
    const fs::path temporary = dir.Path() / *names.begin();
    std::string content;
    // Runs until three and a half blocks have been written.
    for (int i = 0; content.size() < 3 * kBlock + kBlock / 2; ++i) {
        const std::string piece(kPiece, static_cast<char>('a' + i % 26));
        file.Write(piece.data(), piece.size());
        content += piece;
        // The file on disk must hold the content rounded down to whole blocks. For example, after
        // kBlock + kPiece bytes it holds exactly kBlock, and the kPiece bytes are still waiting in
        // memory.
        ASSERT_EQ(fs::file_size(temporary), content.size() / kBlock * kBlock)
            << "after " << content.size() << " bytes";
    }
    // A piece of a block or more, with nothing waiting, goes out as it is.
    const std::string large(2 * kBlock + 5, 'L');
    // Only the committed result of this single large write is checked here.
    ReplacingFileStream direct(dir.Path().string(), "b.bin", TemporaryFile::Named);
    direct.Write(large.data(), large.size());
    direct.Commit();
    EXPECT_EQ(ReadFile(dir.Path() / "b.bin"), large);

    // The first stream commits after the second has finished. Both targets end whole, and no
    // temporary file of either remains.
    file.Commit();
    EXPECT_EQ(ReadFile(dir.Path() / "a.bin"), content);
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"a.bin", "b.bin"}));
}

// The fallback: a hidden named file stands beside the target while the content arrives, and it
// is the owner's alone whatever the umask.
TEST(ReplacingFileStreamFallbackTest, OnlyAHiddenOwnerOnlyFileStandsBesideTheTarget) {
    TempDir dir;
    WriteFile(dir.Path() / "a.txt", "old content");
    // Under umask 002 a normally created file would keep group write, yet the temporary file must
    // still come out owner read and write only.
    const mode_t old = ::umask(002);
    ReplacingFileStream file(dir.Path().string(), "a.txt", TemporaryFile::Named);
    ::umask(old);
    file.Write("partial", 7);
    const std::set<std::string> during = Entries(dir.Path());
    ASSERT_EQ(during.size(), 2u);
    // std::set orders the names, and a name starting with '.' sorts before "a.txt", so begin() is
    // the temporary file.
    const std::string temporary = *during.begin();
    EXPECT_TRUE(temporary.starts_with(".vendrisk-") && temporary.ends_with(".part")) << temporary;
    EXPECT_EQ(fs::status(dir.Path() / temporary).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // With content written but not committed, the target still reads as before.
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "old content");
    file.Commit();
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "partial");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"a.txt"});
}

// Where the file system makes unnamed files (a tmpfs does), nothing at all shows while the content
// arrives, and a program killed meanwhile leaves nothing behind.
class UnnamedTemporaryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Returns the tmpfs path when one is writable, or nothing; the skip message names
        // /dev/shm.
        const std::optional<fs::path> tmpfs = WritableTmpfs();
        if (!tmpfs) {
            GTEST_SKIP() << "no writable tmpfs at /dev/shm to make unnamed files on";
        }
        // dir is optional so a skipped test never makes a directory; here it is built from the
        // tmpfs path.
        dir.emplace(*tmpfs);
    }

    std::optional<TempDir> dir;
};

TEST_F(UnnamedTemporaryFileTest, NothingShowsWhileTheContentArrives) {
    WriteFile(dir->Path() / "a.txt", "old content");
    ReplacingFileStream file(dir->Path().string(), "a.txt");
    std::string content;
    for (int i = 0; i < 3; ++i) {
        // Three blocks of (1 << 20) + 7 bytes. After each one, the directory must still list only
        // the target, with its old content.
        const std::string block((1 << 20) + 7, static_cast<char>('a' + i));
        file.Write(block.data(), block.size());
        content += block;
        EXPECT_EQ(Entries(dir->Path()), std::set<std::string>{"a.txt"});
        EXPECT_EQ(ReadFile(dir->Path() / "a.txt"), "old content");
    }
    file.Commit();
    EXPECT_EQ(ReadFile(dir->Path() / "a.txt"), content);
    EXPECT_EQ(Entries(dir->Path()), std::set<std::string>{"a.txt"});
}

TEST_F(UnnamedTemporaryFileTest, AKilledProgramLeavesNothingBehind) {
    WriteFile(dir->Path() / "a.txt", "old content");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child writes 3 MiB and then kills itself with SIGKILL, so no destructor or cleanup runs.
    // _exit(1) is reached only if something threw or the kill failed, and the parent's SIGKILL
    // check then fails.
    if (child == 0) {
        try {
            ReplacingFileStream file(dir->Path().string(), "a.txt");
            const std::string block(3 << 20, 'k');
            file.Write(block.data(), block.size());
            ::kill(::getpid(), SIGKILL);  // as the user kills the program mid-download
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have died by SIGKILL, not exited, so the test really covers an unfinished
    // save.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // The content written before the kill had no name in the directory, so nothing is left for the
    // parent to find.
    EXPECT_EQ(Entries(dir->Path()), std::set<std::string>{"a.txt"});
    EXPECT_EQ(ReadFile(dir->Path() / "a.txt"), "old content");
}

// Who may read a file is decided by the user, not by a download that replaces it.
struct AccessCase {
    std::optional<fs::perms> existing;  // the target's mode before, or no target
    // The umask in force while the stream is made and committed.
    mode_t umask;
    // The mode the target must have after the save.
    fs::perms expected;
};

// Prints the existing mode in decimal, or -1 when there is no target, then the umask in octal;
// std::dec restores the stream's base.
void PrintTo(const AccessCase& c, std::ostream* out) {
    *out << "existing " << (c.existing ? static_cast<int>(*c.existing) : -1) << std::oct
         << ", umask 0" << c.umask << std::dec;
}

class AccessTest : public ::testing::TestWithParam<std::tuple<AccessCase, TemporaryFile>> {};

TEST_P(AccessTest, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
    const auto& [c, temporary] = GetParam();
    TempDir dir;
    const fs::path target = dir.Path() / "a.txt";
    if (c.existing) {
        WriteFile(target, "old");
        fs::permissions(target, *c.existing);
    }
    // The case's umask stays in force from construction through Commit and is restored afterwards.
    const mode_t old = ::umask(c.umask);
    ReplacingFileStream file(dir.Path().string(), "a.txt", temporary);
    file.Write("new", 3);
    file.Commit();
    ::umask(old);
    EXPECT_EQ(fs::status(target).permissions(), c.expected);
    EXPECT_EQ(ReadFile(target), "new");
}

constexpr auto kOwnerRw = fs::perms::owner_read | fs::perms::owner_write;
constexpr auto kGroupR = fs::perms::group_read;
constexpr auto kOthersR = fs::perms::others_read;

// With no target the mode is 0666 without the umask bits: 022 gives 0644, 077 gives 0600 and 002
// gives 0664. An existing target keeps its own bits whatever the umask, execute bits included,
// except set-id bits: 04000|02000|0700 comes out as 0700.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccessTest,
    ::testing::Combine(
        ::testing::Values(
            AccessCase{std::nullopt, 022, kOwnerRw | kGroupR | kOthersR},
            AccessCase{std::nullopt, 077, kOwnerRw},
            AccessCase{std::nullopt, 002, kOwnerRw | kGroupR | fs::perms::group_write | kOthersR},
            AccessCase{kOwnerRw, 022, kOwnerRw},
            AccessCase{kOwnerRw | kGroupR, 022, kOwnerRw | kGroupR},
            AccessCase{fs::perms::owner_read, 022, fs::perms::owner_read},
            AccessCase{fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec, 077,
                       fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec},
            AccessCase{kOwnerRw | kGroupR | kOthersR, 077, kOwnerRw | kGroupR | kOthersR},
            // A set-id bit does not pass to downloaded content.
            AccessCase{fs::perms::set_uid | fs::perms::set_gid | fs::perms::owner_all, 022,
                       fs::perms::owner_all}),
        ::testing::Values(TemporaryFile::UnnamedIfPossible, TemporaryFile::Named)));

// A group other than the user's own, which the user may give a file: any one for root, else one
// of the user's other groups.
std::optional<gid_t> AnotherGroupOfTheUser() {
    // Root may give any group, so either fixed id serves, whichever differs from the effective
    // group.
    if (::geteuid() == 0) {
        return ::getegid() == 4242 ? 4243 : 4242;
    }
    // getgroups(0, nullptr) returns the count, and max with 0 keeps a failing -1 from becoming a
    // huge size. The second call fills the vector, which is then cut to the count it reports.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(
        std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    // The first group other than the effective one is returned; with none the caller skips the
    // test.
    for (const gid_t group : groups) {
        if (group != ::getegid()) {
            return group;
        }
    }
    return std::nullopt;
}

TEST_P(ReplacingFileStreamTest, AReplacedFileKeepsItsGroup) {
    const std::optional<gid_t> group = AnotherGroupOfTheUser();
    if (!group) {
        GTEST_SKIP() << "the user belongs to no group but their own";
    }
    const fs::path target = dir.Path() / "a.txt";
    WriteFile(target, "old");
    // A uid of -1 leaves the owner as it is and changes only the group.
    ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), *group), 0);
    fs::permissions(target, kOwnerRw | kGroupR);
    Save(dir.Path(), "a.txt", "new");
    struct stat replaced {};
    ASSERT_EQ(::stat(target.c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_gid, *group);
    // 0640 is the owner read and write plus group read set two lines above.
    EXPECT_EQ(replaced.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFile(target), "new");
}

// A user outside the old file's group cannot give the new one that group: it is saved all the
// same, with the old permission bits and the user's own group.
TEST_P(ReplacingFileStreamTest, AGroupTheUserMayNotGiveIsLeftAndTheFileStillSaved) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of a foreign group and to become another user";
    }
    constexpr uid_t kNobody = 65534;
    const fs::path target = dir.Path() / "a.txt";
    WriteFile(target, "old");
    fs::permissions(target, kOwnerRw | kGroupR);
    // Mode 0777 on the directory lets the unprivileged child create and rename entries in it.
    fs::permissions(dir.Path(), fs::perms::all);  // the other user may replace entries here
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 2;
        // Supplementary groups and the group id are dropped before the user id, because after
        // setuid the process may no longer change them. Any failure leaves exit code 2.
        if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) {
            try {
                // Exit code 0 means saved and 1 means the save threw.
                Save(dir.Path(), "a.txt", "new");
                code = 0;
            } catch (...) {
                code = 1;
            }
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    struct stat replaced {};
    ASSERT_EQ(::stat(target.c_str(), &replaced), 0);
    // The child may not give the old file's group, so the new file carries the child's own group,
    // while its permission bits stay 0640.
    EXPECT_EQ(replaced.st_gid, kNobody);
    EXPECT_EQ(replaced.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFile(target), "new");
}

}  // namespace
}  // namespace vendrisk
