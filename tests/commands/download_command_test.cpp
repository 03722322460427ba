// The download command against a real server on the loopback interface, into temp directories.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <QCoreApplication>

#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/dialogs.h"
#include "tests/commands/temp_dir.h"
#include "tests/support/loopback_server.h"
#include "tests/window/main_window_fixture.h"
#include "window/progress_text.h"

namespace vendrisk {
namespace {

namespace fs = std::filesystem;
using loopback::LoopbackServer;
using loopback::RawStep;
using loopback::Response;
using testing::Entries;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using Names = std::set<std::string>;
using Strings = std::vector<std::string>;

// Each test fills the list through SetList, runs the download menu command, and then inspects the
// server's requests, the files in the temporary directory and the form's state.
class DownloadCommandTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Stands in for the directory dialog: records each title and initial directory it is asked
        // with and answers chosenDirectory, where an empty optional acts as a cancel.
        SetDirectoryDialogHook([this](const std::string& title, const std::string& initialDir) {
            dialogs.emplace_back(title, initialDir);
            return chosenDirectory;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is cleared before teardown; otherwise a later
        // dialog would call into a destroyed object.
        SetDirectoryDialogHook(nullptr);
        MainWindowTest::TearDown();
    }

    // MenuItem1 is the download command. The tests check results right after Click returns, so the
    // whole walk, transfers included, runs inside it.
    void Download() { form().MenuItem1->Click(); }

    // Lists the request targets in the order the server received them, showing which entries were
    // fetched and in what order.
    Strings RequestedTargets() const {
        Strings targets;
        for (const auto& request : server.Requests()) {
            targets.push_back(request.target);
        }
        return targets;
    }

    LoopbackServer server;
    TempDir dir;
    // Members are initialised in declaration order, so dir already exists when its path is taken
    // here.
    std::optional<std::string> chosenDirectory = dir.Path().string();
    std::vector<std::pair<std::string, std::string>> dialogs;
};

// With no entries, the command stops before asking for a directory.
TEST_F(DownloadCommandTest, AnEmptyListOpensNoDialog) {
    Download();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(form().Panel1->Visible());
}

TEST_F(DownloadCommandTest, ACancelledDialogDoesNothingFurther) {
    chosenDirectory.reset();
    SetList({server.Url("/a.txt")}, {0});
    Download();
    ASSERT_EQ(dialogs.size(), 1u);
    // The dialog is asked once, titled "Select a directory" with no initial directory, and its
    // cancel leads to no request.
    EXPECT_EQ(dialogs[0], (std::pair<std::string, std::string>{"Select a directory", ""}));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(form().Panel1->Caption(), "Downloading");
}

// When the list has entries but none is selected, the dialog still opens; nothing is fetched and
// CurrentFileName keeps its earlier value.
TEST_F(DownloadCommandTest, NothingSelectedFetchesNothing) {
    CurrentFileName = "earlier.zip";
    SetList({server.Url("/a.txt"), server.Url("/b.txt")}, {});
    Download();
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(Entries(dir.Path()).empty());
    EXPECT_EQ(CurrentFileName, "earlier.zip");
    EXPECT_FALSE(form().Panel1->Visible());
}

TEST_F(DownloadCommandTest, SavesEachSelectedEntryInListOrderAndLeavesTheListAsItWas) {
    std::string allBytes;
    // All 256 byte values, so any line-end translation, or a stop at a zero byte, would change the
    // saved file.
    for (int i = 0; i < 256; ++i) {
        allBytes += static_cast<char>(i);
    }
    // CR LF and a lone LF in a text body must arrive unchanged.
    server.Route("/a.txt", Response::Ok("first\r\nline\n", "text/plain"));
    server.Route("/b.bin", Response::Ok(allBytes, "application/octet-stream"));
    server.Route("/c/d.bin", Response::Ok(allBytes + allBytes, "application/octet-stream"));
    const Strings items{server.Url("/a.txt"), server.Url("/skipped.txt"), server.Url("/b.bin"),
                        server.Url("/c/d.bin")};
    // Indices 0, 2 and 3 are selected, so /skipped.txt must never be requested.
    SetList(items, {0, 2, 3});

    Download();

    EXPECT_EQ(RequestedTargets(), (Strings{"/a.txt", "/b.bin", "/c/d.bin"}));
    // Only the part after the last slash names the file, so /c/d.bin is saved as d.bin directly in
    // the chosen directory.
    EXPECT_EQ(Entries(dir.Path()), (Names{"a.txt", "b.bin", "d.bin"}));
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "first\r\nline\n");
    EXPECT_EQ(ReadFile(dir.Path() / "b.bin"), allBytes);
    EXPECT_EQ(ReadFile(dir.Path() / "d.bin"), allBytes + allBytes);
    // CurrentFileName ends as the name of the last entry fetched.
    EXPECT_EQ(CurrentFileName, "d.bin");
    EXPECT_EQ(ListItems(), items);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{0, 2, 3}));
    EXPECT_FALSE(form().Panel1->Visible());
    EXPECT_TRUE(messages.empty());
}

// One list entry, the file name it should produce, and the file that should end up in the
// directory, if any.
struct NameCase {
    std::string path;      // appended to the server's base address; "!" marks a whole entry
    std::string fileName;  // expected CurrentFileName ("<base>" stands for the host part)
    std::optional<std::string> saved;  // the file expected in the directory, if any
};

TEST_F(DownloadCommandTest, TheFileNameIsWhatFollowsTheLastSlash) {
    server.Route("/docs/report.pdf", Response::Ok("pdf"));
    server.Route("/view.php", Response::Ok("php"));
    server.Route("/page.html", Response::Ok("html"));
    server.Route("/docs/", Response::Ok("index"));
    server.Route("/", Response::Ok("root"));
    // The base address without its scheme: with no path, the text after the last slash is the host
    // and port.
    const std::string host = server.BaseUrl().substr(std::string("http://").size());
    // A query stays in the name and is sent to the server; a fragment stays in the name but is not
    // sent, as the targets below show. A name ending in a slash is empty, so the request is made
    // but nothing is saved.
    const std::vector<NameCase> cases{
        {server.Url("/docs/report.pdf"), "report.pdf", "report.pdf"},
        {server.Url("/view.php?id=7"), "view.php?id=7", "view.php?id=7"},
        {server.Url("/page.html#top"), "page.html#top", "page.html#top"},
        {server.Url("/docs/"), "", std::nullopt},  // fetched, but names the directory itself
        {server.BaseUrl(), host, host},
        {"report.pdf", "report.pdf", std::nullopt},  // no "/": the whole entry; cannot be fetched
        {"", "", std::nullopt},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case gets a fresh directory, so its Entries check sees only its own file.
        TempDir target;
        chosenDirectory = target.Path().string();
        SetList({c.path}, {0});
        Download();
        EXPECT_EQ(CurrentFileName, c.fileName);
        EXPECT_EQ(Entries(target.Path()), c.saved ? Names{*c.saved} : Names{});
    }
    // Seven cases give five requests, because the two entries without an address are never sent.
    EXPECT_EQ(RequestedTargets(),
              (Strings{"/docs/report.pdf", "/view.php?id=7", "/page.html", "/docs/", "/"}));
}

TEST_F(DownloadCommandTest, TwoEntriesOfOneNameLeaveTheLaterOnesContent) {
    server.Route("/one/x.txt", Response::Ok("first, and longer"));
    server.Route("/two/x.txt", Response::Ok("second"));
    // Both entries are named x.txt; the later, shorter content must replace the longer one
    // completely, leaving none of its tail.
    SetList({server.Url("/one/x.txt"), server.Url("/two/x.txt")}, {0, 1});
    Download();
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(ReadFile(dir.Path() / "x.txt"), "second");
    EXPECT_EQ(Entries(dir.Path()), Names{"x.txt"});
}

TEST_F(DownloadCommandTest, AnExistingFileIsReplacedAndAnEmptyResponseLeavesAnEmptyFile) {
    WriteFile(dir.Path() / "full.txt", "old");
    WriteFile(dir.Path() / "empty.txt", "old content");
    server.Route("/full.txt", Response::Ok("new content"));
    // An empty body must still replace the old file with an empty one rather than leave the old
    // content.
    server.Route("/empty.txt", Response::Ok(""));
    SetList({server.Url("/full.txt"), server.Url("/empty.txt")}, {0, 1});
    Download();
    EXPECT_EQ(ReadFile(dir.Path() / "full.txt"), "new content");
    EXPECT_EQ(ReadFile(dir.Path() / "empty.txt"), "");
    EXPECT_EQ(Entries(dir.Path()), (Names{"empty.txt", "full.txt"}));
}

TEST_F(DownloadCommandTest, AFailedFetchKeepsTheExistingFileAndTheNextEntryIsStillFetched) {
    // Error statuses, a redirect, a reset connection and a clean close before the stated 100 bytes
    // arrive. Each path gets an existing file that must survive untouched.
    const std::vector<std::pair<std::string, Response>> failures{
        {"/missing.txt", Response::Status(404, "Not Found", "an error page")},
        {"/broken.txt", Response::Status(500, "Internal Server Error", "oops")},
        {"/moved.txt", Response::Status(301, "Moved Permanently").Header("Location", "/x")},
        {"/cut.txt", Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"
                                                  "only part"),
                                    RawStep::Reset()})},
        {"/short.txt", Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n"
                                                    "\r\nonly part"),
                                      RawStep::Close()})},
    };
    Strings items;
    for (const auto& [path, response] : failures) {
        server.Route(path, response);
        // path.substr(1) drops the leading slash to give the file name.
        WriteFile(dir.Path() / path.substr(1), "kept " + path);
        items.push_back(server.Url(path));
    }
    server.Route("/last.txt", Response::Ok("arrived"));
    items.push_back(server.Url("/last.txt"));
    std::vector<int> all(items.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<int>(i);
    }
    SetList(items, all);

    Download();

    for (const auto& [path, response] : failures) {
        EXPECT_EQ(ReadFile(dir.Path() / path.substr(1)), "kept " + path);
    }
    EXPECT_EQ(ReadFile(dir.Path() / "last.txt"), "arrived");
    // Exactly one entry per name; a leftover temporary file from a failed fetch would raise the
    // count.
    EXPECT_EQ(Entries(dir.Path()).size(), failures.size() + 1);  // no temporary file left over
    // One request per entry: no failure is retried, and the 301's Location is not requested.
    EXPECT_EQ(server.Requests().size(), failures.size() + 1);
    // Failures are passed over without any message.
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(form().Panel1->Visible());
}

// Disconnect fails only while a transfer runs, which it never does after a fetch returned; the
// nearest real case is a server that has closed the connection by the time the command closes it.
TEST_F(DownloadCommandTest, AConnectionTheServerClosedIsStillSaved) {
    server.Route("/closed.txt", Response::Ok("body").Header("Connection", "close"));
    // CloseDelimited gives the body no stated length, so its end is known only when the connection
    // closes.
    server.Route("/delimited.txt", Response::Ok("until the end").CloseDelimited());
    SetList({server.Url("/closed.txt"), server.Url("/delimited.txt")}, {0, 1});
    Download();
    EXPECT_EQ(ReadFile(dir.Path() / "closed.txt"), "body");
    EXPECT_EQ(ReadFile(dir.Path() / "delimited.txt"), "until the end");
}

TEST_F(DownloadCommandTest, HostileNamesSaveNothingOutsideTheChosenDirectory) {
    const fs::path chosen = dir.Path() / "chosen";
    fs::create_directory(chosen);
    chosenDirectory = chosen.string();
    WriteFile(dir.Path() / "victim", "old");
    // Every route answers "evil"; none of it may reach the victim file in the parent directory.
    for (const char* path : {"/", "/dir/", "/dir/..", "/dir/.", "/victim", "/..%2Fvictim"}) {
        server.Route(path, Response::Ok("evil"));
    }
    server.Route("/..%5Cvictim", Response::Ok("odd but harmless"));
    SetList({server.Url("/dir/.."), server.Url("/dir/."), server.Url("/dir/"),
             server.Url("/..%2Fvictim"), server.Url("/..\\victim")},
            {0, 1, 2, 3, 4});

    Download();

    // The parent holds only the chosen subdirectory and the untouched victim, so nothing was
    // written beside them.
    EXPECT_EQ(Entries(dir.Path()), (Names{"chosen", "victim"}));
    EXPECT_EQ(ReadFile(dir.Path() / "victim"), "old");
    // Nothing is decoded: the escaped slash and the backslash are plain characters of a name.
    EXPECT_EQ(Entries(chosen), (Names{"..%2Fvictim", "..\\victim"}));
    // The backslash entry is requested as /..%5Cvictim and saved under its literal name.
    EXPECT_EQ(ReadFile(chosen / "..\\victim"), "odd but harmless");
    EXPECT_TRUE(messages.empty());
}

TEST_F(DownloadCommandTest, ASymbolicLinkOfTheNameIsReplacedNotWrittenThrough) {
    TempDir outside;
    WriteFile(outside.Path() / "precious", "keep me");
    // a.txt starts as a link to a file outside the chosen directory.
    fs::create_symlink(outside.Path() / "precious", dir.Path() / "a.txt");
    server.Route("/a.txt", Response::Ok("downloaded"));
    SetList({server.Url("/a.txt")}, {0});
    Download();
    // The link itself is replaced by a regular file, and the file it pointed to keeps its content.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.Path() / "a.txt")));
    EXPECT_EQ(ReadFile(dir.Path() / "a.txt"), "downloaded");
    EXPECT_EQ(ReadFile(outside.Path() / "precious"), "keep me");
}

TEST_F(DownloadCommandTest, AFailingWriteKeepsTheOldFileAndTheWalkGoesOn) {
    WriteFile(dir.Path() / "big.bin", "old content");
    // 200,000 bytes exceed the 64 * 1024 byte limit set around the command, so the write fails
    // partway through.
    server.Route("/big.bin", Response::Generated(200'000));
    server.Route("/small.txt", Response::Ok("fits"));
    SetList({server.Url("/big.bin"), server.Url("/small.txt")}, {0, 1});
    {
        const FileSizeLimit limit(64 * 1024);
        Download();
    }
    // The failed write leaves the old content and no partial file, and the next entry is still
    // fetched.
    EXPECT_EQ(ReadFile(dir.Path() / "big.bin"), "old content");
    EXPECT_EQ(ReadFile(dir.Path() / "small.txt"), "fits");
    EXPECT_EQ(Entries(dir.Path()), (Names{"big.bin", "small.txt"}));
    EXPECT_TRUE(messages.empty());
}

// `chmod 600` on a file keeps it private through a download that replaces it.
TEST_F(DownloadCommandTest, AReplacedFileKeepsWhoMayReadItAndANewOneFollowsTheUmask) {
    WriteFile(dir.Path() / "private.txt", "old");
    fs::permissions(dir.Path() / "private.txt", fs::perms::owner_read | fs::perms::owner_write);
    server.Route("/private.txt", Response::Ok("secret"));
    server.Route("/new.txt", Response::Ok("fresh"));
    SetList({server.Url("/private.txt"), server.Url("/new.txt")}, {0, 1});
    // 027 removes group write and every permission for others, so the new file is expected as
    // owner read-write plus group read, while the replaced file keeps its own owner-only
    // permissions.
    const mode_t old = ::umask(027);
    Download();
    ::umask(old);
    EXPECT_EQ(ReadFile(dir.Path() / "private.txt"), "secret");
    EXPECT_EQ(fs::status(dir.Path() / "private.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(dir.Path() / "new.txt"), "fresh");
    EXPECT_EQ(fs::status(dir.Path() / "new.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// On a file system that makes unnamed files (a tmpfs), no partial or hidden file shows in the
// chosen directory at any moment of the transfer.
TEST_F(DownloadCommandTest, NothingButTheOldFileShowsWhileTheNewOneArrives) {
    const std::optional<fs::path> tmpfs = testing::WritableTmpfs();
    if (!tmpfs) {
        GTEST_SKIP() << "no writable tmpfs at /dev/shm to make unnamed files on";
    }
    const TempDir target(*tmpfs);
    chosenDirectory = target.Path().string();
    WriteFile(target.Path() / "a.bin", "old content");
    // 3 MiB gives many work events, each one a moment to look at the directory.
    server.Route("/a.bin", Response::Generated(3 * 1024 * 1024));
    SetList({server.Url("/a.bin")}, {0});
    std::set<Names> seen;
    // The form's own handler still runs first, then the directory's names are recorded at each
    // event.
    form().IdHTTP1->OnWork = [this, &seen, &target](TObject* s, TWorkMode m, std::int64_t n) {
        form().IdHTTP1Work(s, m, n);
        seen.insert(Entries(target.Path()));
    };
    Download();
    // Only one set of names was ever seen: the old a.bin alone, never a partial or temporary
    // entry.
    EXPECT_EQ(seen, std::set<Names>{Names{"a.bin"}});
    EXPECT_EQ(fs::file_size(target.Path() / "a.bin"), 3u * 1024 * 1024);
    EXPECT_EQ(Entries(target.Path()), Names{"a.bin"});
}

TEST_F(DownloadCommandTest, AVanishedDirectoryIsPassedOverSilently) {
    // The chosen directory does not exist; the entry is still requested, yet nothing is written
    // and no message appears.
    chosenDirectory = (dir.Path() / "gone").string();
    server.Route("/a.txt", Response::Ok("a"));
    SetList({server.Url("/a.txt")}, {0});
    Download();
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(Entries(dir.Path()).empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(form().Panel1->Visible());
}

// What the panel shows while one entry is fetched: its name before the transfer, then the
// progress of each block, whatever the response's framing.
class DownloadProgressTest : public DownloadCommandTest {
protected:
    // Runs the command on one entry and returns the panel's caption at the begin event and after
    // each work event, with the panel's visibility at each.
    Strings CaptionsWhileDownloading(const std::string& path) {
        // The begin caption is taken before the form's begin handler runs, so it shows what the
        // panel said before the transfer. Each work caption is taken after the form's work handler
        // has updated the panel.
        Strings captions;
        form().IdHTTP1->OnWorkBegin = [this, &captions](TObject* s, TWorkMode m, std::int64_t n) {
            captions.push_back("begin: " + form().Panel1->Caption());
            form().IdHTTP1WorkBegin(s, m, n);
        };
        form().IdHTTP1->OnWork = [this, &captions](TObject* s, TWorkMode m, std::int64_t n) {
            form().IdHTTP1Work(s, m, n);
            EXPECT_TRUE(form().Panel1->Visible());
            captions.push_back(form().Panel1->Caption());
        };
        SetList({server.Url(path)}, {0});
        Download();
        EXPECT_FALSE(form().Panel1->Visible());
        return captions;
    }

    // The whole number followed by two zero decimals in the user's separator; with a dot, "100"
    // becomes "100.00 %".
    static std::string Percent(const std::string& whole) {
        return whole + UserDecimalSeparator() + "00 %";
    }
};

TEST_F(DownloadProgressTest, AStatedLengthClimbsToAHundredPercent) {
    server.Route("/a.zip", Response::Generated(3 * 1024 * 1024));
    const Strings captions = CaptionsWhileDownloading("/a.zip");
    ASSERT_GE(captions.size(), 2u);
    EXPECT_EQ(captions.front(), "begin: Downloading a.zip");
    // 3 MiB is 3072 KB in the caption's units, so the last caption shows the whole transfer at
    // 100.
    EXPECT_EQ(captions.back(), "a.zip 3072KB of 3072KB  " + Percent("100"));
    // TotalWorkCount holds the size of the last transfer begun, here the stated length.
    EXPECT_EQ(TotalWorkCount, 3 * 1024 * 1024);
    EXPECT_EQ(fs::file_size(dir.Path() / "a.zip"), 3u * 1024 * 1024);
}

TEST_F(DownloadProgressTest, ChunkedContentClimbsToAHundredPercentPerChunk) {
    // Four chunks of 8192 bytes: each chunk is its own transfer, giving four begin events and four
    // captions reading 8KB of 8KB.
    server.Route("/c.bin", Response::Generated(4 * 8192).Chunked(8192));
    const Strings captions = CaptionsWhileDownloading("/c.bin");
    int begins = 0;
    int full = 0;
    for (const std::string& caption : captions) {
        begins += caption.starts_with("begin: ") ? 1 : 0;
        full += caption == "c.bin 8KB of 8KB  " + Percent("100") ? 1 : 0;
    }
    EXPECT_EQ(begins, 4);
    EXPECT_EQ(full, 4);
    // The size of the last chunk, not of the whole file.
    EXPECT_EQ(TotalWorkCount, 8192);
    EXPECT_EQ(fs::file_size(dir.Path() / "c.bin"), 4u * 8192);
}

TEST_F(DownloadProgressTest, AnUnknownSizeShowsTheCountAlone) {
    server.Route("/u.bin", Response::Generated(5 * 1024).CloseDelimited());
    const Strings captions = CaptionsWhileDownloading("/u.bin");
    ASSERT_GE(captions.size(), 2u);
    EXPECT_EQ(captions.front(), "begin: Downloading u.bin");
    // With no length, the transfer size is 0, so the caption gives the name and count without a
    // total or percent.
    EXPECT_EQ(captions.back(), "u.bin 5KB");
    EXPECT_EQ(TotalWorkCount, 0);
    EXPECT_EQ(fs::file_size(dir.Path() / "u.bin"), 5u * 1024);
}

// Messages are pumped during the transfer, so another command can be chosen meanwhile.
TEST_F(DownloadCommandTest, ASecondDownloadDuringATransferIsRefusedWithOneMessage) {
    server.Route("/a.bin", Response::Generated(256 * 1024));
    server.Route("/b.bin", Response::Generated(1024));
    SetList({server.Url("/a.bin"), server.Url("/b.bin")}, {0, 1});
    bool triedAgain = false;
    // Calls the command again from inside the first transfer, once only.
    form().IdHTTP1->OnWork = [this, &triedAgain](TObject* s, TWorkMode m, std::int64_t n) {
        form().IdHTTP1Work(s, m, n);
        if (!triedAgain) {
            triedAgain = true;
            Download();
        }
    };
    Download();
    // The nested call is refused with one message and asks for no directory, while the outer walk
    // still fetches both entries.
    EXPECT_EQ(messages, Strings{"A transfer is already in progress."});
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(Entries(dir.Path()), (Names{"a.bin", "b.bin"}));
}

// Before each entry the messages are pumped while IdHTTP1 is idle: a command chosen then is
// refused all the same, and the walk goes on.
TEST_F(DownloadCommandTest, ACommandChosenBetweenTwoEntriesIsRefused) {
    server.Route("/a.bin", Response::Generated(1024));
    server.Route("/b.bin", Response::Generated(1024));
    SetList({server.Url("/a.bin"), server.Url("/b.bin")}, {0, 1});
    // Replaces the fixture's hook; it queues a click on Button1 that runs the next time messages
    // are pumped.
    SetDirectoryDialogHook([this](const std::string&, const std::string&) {
        // Runs at the first pumping of messages, before the first fetch.
        QMetaObject::invokeMethod(
            qApp, [this] { form().Button1->Click(); }, Qt::QueuedConnection);
        return chosenDirectory;
    });
    Download();
    EXPECT_EQ(messages, Strings{"A transfer is already in progress."});
    EXPECT_EQ(RequestedTargets(), (Strings{"/a.bin", "/b.bin"}));
    EXPECT_EQ(Entries(dir.Path()), (Names{"a.bin", "b.bin"}));

    messages.clear();
    form().Button1->Click();  // after the walk, a scan runs again
    // Once the walk has ended, the same button is no longer refused.
    EXPECT_NE(messages, Strings{"A transfer is already in progress."});
}

TEST_F(DownloadCommandTest, ClosingTheWindowEndsTheTransferAndTheWalk) {
    WriteFile(dir.Path() / "a.bin", "old content");
    server.Route("/a.bin", Response::Generated(4 * 1024 * 1024));
    server.Route("/b.bin", Response::Generated(1024));
    SetList({server.Url("/a.bin"), server.Url("/b.bin")}, {0, 1});
    bool closed = false;
    // Closing from the first work event stops that transfer partway.
    form().IdHTTP1->OnWork = [this, &closed](TObject* s, TWorkMode m, std::int64_t n) {
        form().IdHTTP1Work(s, m, n);
        if (!closed) {
            closed = true;
            form().Close();  // as the user closes the window while the messages are pumped
        }
    };
    Download();
    EXPECT_TRUE(closed);
    EXPECT_EQ(RequestedTargets(), Strings{"/a.bin"});
    // The interrupted fetch leaves the old content and no partial file, and b.bin is never
    // requested.
    EXPECT_EQ(ReadFile(dir.Path() / "a.bin"), "old content");
    EXPECT_EQ(Entries(dir.Path()), Names{"a.bin"});
    EXPECT_FALSE(form().Panel1->Visible());
}

TEST_F(DownloadCommandTest, AListClearedDuringTheWalkEndsItCleanly) {
    server.Route("/a.bin", Response::Generated(64 * 1024));
    server.Route("/b.bin", Response::Generated(1024));
    SetList({server.Url("/a.bin"), server.Url("/b.bin")}, {0, 1});
    form().IdHTTP1->OnWork = [this](TObject* s, TWorkMode m, std::int64_t n) {
        form().IdHTTP1Work(s, m, n);
        // Clearing the list on every work event ends the walk, so b.bin is not requested although
        // it was selected.
        form().MenuItem4->Click();  // "C&lear" chosen while the first entry arrives
    };
    Download();
    EXPECT_EQ(RequestedTargets(), Strings{"/a.bin"});
    EXPECT_EQ(Entries(dir.Path()), Names{"a.bin"});
    EXPECT_FALSE(form().Panel1->Visible());
}

}  // namespace
}  // namespace vendrisk
