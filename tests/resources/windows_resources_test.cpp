/*
 * Compiles the resource script once for the suite with windres and parses the .res output with
 * ReadResFile. The tests check that it holds only an icon, an icon group named MAINICON and a
 * manifest, all in US English. The icon bytes must match the icon file and the manifest bytes the
 * repository file. SetUpTestSuite fills the shared entries_, every fixture test reads it through
 * Find, and SetUp stops each test when that setup failed. The Manifest tests read the manifest
 * file directly and pull attributes out of it with a plain string scan.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "tests/resources/res_file.h"
#include "tests/resources/test_files.h"

namespace vendrisk {
namespace {

using testing::ReadFile;
using testing::ResEntry;
using testing::ResId;

// The Win32 resource type numbers for an icon, an icon group and a manifest, and the language
// identifier of US English.
constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtGroupIcon = 14;
constexpr std::uint16_t kRtManifest = 24;
constexpr std::uint16_t kEnglishUnitedStates = 0x0409;

// Compiles the resource script with the MinGW resource compiler, as a Windows build does, and
// reads the compiled resources back.
class WindowsResources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder and the .res in it are removed when this function returns, after the entries
        // have been read into memory.
        const testing::TempDir dir;
        const std::string res = (dir.Path() / "vendrisk.res").string();
        // The preprocessor only preprocesses (-E), treats the script as C (-xc) and defines
        // RC_INVOKED.
        const int status = testing::RunProgram({
            VENDRISK_WINDRES,
            "--preprocessor=" VENDRISK_RC_PREPROCESSOR,
            "--preprocessor-arg=-E",
            "--preprocessor-arg=-xc",
            "--preprocessor-arg=-DRC_INVOKED",
            "-I",
            VENDRISK_RESOURCES_SOURCE_DIR,
            "-I",
            VENDRISK_RESOURCES_BINARY_DIR,
            "-O",
            "res",
            "-i",
            VENDRISK_RESOURCES_SOURCE_DIR "/vendrisk.rc",
            "-o",
            res,
        });
        // A failed assertion here only returns from this function, so entries_ stays null and
        // SetUp fails every test.
        ASSERT_EQ(status, 0) << "the resource compiler failed";
        // The entries live on the heap so that null can mark a failed setup. TearDownTestSuite
        // frees them.
        entries_ = new std::vector<ResEntry>(testing::ReadResFile(ReadFile(res)));
    }
    static void TearDownTestSuite() {
        delete entries_;
        entries_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(entries_, nullptr); }

    static const ResEntry* Find(std::uint16_t type, const ResId& name) {
        for (const ResEntry& entry : *entries_) {
            // Variants compare equal only with the same alternative and value, so the number 1
            // never matches the text "1".
            if (entry.type == ResId{type} && entry.name == name) {
                return &entry;
            }
        }
        return nullptr;
    }

    static inline std::vector<ResEntry>* entries_ = nullptr;
};

TEST_F(WindowsResources, HoldExactlyTheIconItsGroupAndTheManifestInUsEnglish) {
    ASSERT_EQ(entries_->size(), 3u) << "no version information, string table or other extras";
    for (const ResEntry& entry : *entries_) {
        EXPECT_EQ(entry.language, kEnglishUnitedStates);
    }
    EXPECT_NE(Find(kRtIcon, std::uint16_t{1}), nullptr);
    EXPECT_NE(Find(kRtGroupIcon, std::string("MAINICON")), nullptr);
    EXPECT_NE(Find(kRtManifest, std::uint16_t{1}), nullptr);
}

TEST_F(WindowsResources, IconIsTheIconFileFromItsImageOn) {
    const ResEntry* icon = Find(kRtIcon, std::uint16_t{1});
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->data.size(), 24904u);
    // The icon resource is the ICO file minus its 6-byte header and 16-byte directory entry:
    // bitmap header, colour rows and mask.
    EXPECT_TRUE(icon->data == ReadFile(VENDRISK_MAIN_ICON_FILE).substr(22))
        << "the icon resource differs from the application icon's image";
}

TEST_F(WindowsResources, GroupHasTheOneEntryWithFifteenBitsPerPixel) {
    const ResEntry* group = Find(kRtGroupIcon, std::string("MAINICON"));
    ASSERT_NE(group, nullptr);
    // reserved, type 1 (icon), one entry; then width, height, colour count, reserved byte,
    // planes, bits per pixel, bytes in the icon resource, icon identifier.
    const std::string expected = {0,    0,    1,  0, 1, 0,  //
                                  104,  111,  0,  0,        //
                                  1,    0,    15, 0,        //
                                  0x48, 0x61, 0,  0,        // 24,904
                                  1,    0};
    // The 6-byte group header and one 14-byte entry. In place of the ICO file's offset field, the
    // entry ends in the 2-byte identifier 1 of the icon resource.
    EXPECT_EQ(group->data, expected);
    // Bytes 14 to 17 read as one little-endian value must equal the length of the icon resource.
    EXPECT_EQ(testing::ReadU32(group->data, 14), 24904u);
}

TEST_F(WindowsResources, ManifestIsTheRepositoryFileByteForByte) {
    const ResEntry* manifest = Find(kRtManifest, std::uint16_t{1});
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->data.size(), 791u);
    EXPECT_EQ(manifest->data, ReadFile(VENDRISK_RESOURCES_SOURCE_DIR "/vendrisk.manifest"));
}

// The manifest as kept in the repository.

std::string Manifest() {
    return ReadFile(VENDRISK_RESOURCES_SOURCE_DIR "/vendrisk.manifest");
}

// The attributes of the `index`-th element with this tag (0 for the first).
std::map<std::string, std::string> Attributes(std::string_view xml, std::string_view tag,
                                              int index) {
    std::size_t at = std::string_view::npos;
    std::size_t from = 0;
    // Appended rather than "<" + ...: GCC 12 reports a false -Wrestrict on that form.
    const std::string open = std::string("<").append(tag);
    for (int i = 0; i <= index; ++i) {
        at = xml.find(open, from);
        if (at == std::string_view::npos) {
            // A tag not found gives an empty map, and the .at() calls in the tests then throw.
            return {};
        }
        // The next search resumes after this match, so index 1 finds the second element.
        from = at + open.size();
    }
    // The scan stops at the element's first '>'. A trailing '/' of "/>" holds no =" and is
    // ignored.
    const std::size_t end = xml.find('>', from);
    std::string_view rest = xml.substr(from, end - from);
    std::map<std::string, std::string> attributes;
    for (;;) {
        const std::size_t equals = rest.find("=\"");
        if (equals == std::string_view::npos) {
            return attributes;
        }
        // The name starts after the last whitespace before =", and the value runs to the next
        // double quote, so type="win32" gives type and win32.
        const std::size_t name_start = rest.find_last_of(" \t\r\n", equals) + 1;
        const std::size_t close = rest.find('"', equals + 2);
        attributes[std::string(rest.substr(name_start, equals - name_start))] =
            std::string(rest.substr(equals + 2, close - equals - 2));
        // Scanning resumes after the closing quote, so each pair is taken once.
        rest = rest.substr(close + 1);
    }
}

TEST(Manifest, Is791BytesOfUtf8XmlWithCrLfLineEnds) {
    const std::string xml = Manifest();
    EXPECT_EQ(xml.size(), 791u);
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    EXPECT_TRUE(xml.ends_with("</assembly>\r\n"));
    for (std::size_t i = 0; i < xml.size(); ++i) {
        const auto byte = static_cast<unsigned char>(xml[i]);
        // Bytes below 0x80 are ASCII, which is also valid UTF-8.
        ASSERT_LT(byte, 0x80) << "non-ASCII byte at " << i;  // ASCII, hence UTF-8
        // Every LF must follow a CR, and every CR must precede an LF.
        if (xml[i] == '\n') {
            ASSERT_TRUE(i > 0 && xml[i - 1] == '\r') << "bare LF at " << i;
        }
        if (xml[i] == '\r') {
            ASSERT_TRUE(i + 1 < xml.size() && xml[i + 1] == '\n') << "bare CR at " << i;
        }
    }
}

TEST(Manifest, DeclaresIdentityCommonControlsSixAndExecutionLevel) {
    const std::string xml = Manifest();
    const auto identity = Attributes(xml, "assemblyIdentity", 0);
    EXPECT_EQ(identity.at("version"), "1.0.0.0");
    EXPECT_EQ(identity.at("processorArchitecture"), "*");
    EXPECT_EQ(identity.at("type"), "win32");
    EXPECT_FALSE(identity.at("name").empty());

    EXPECT_NE(xml.find("<description>Your application description here.</description>"),
              std::string::npos);

    // The dependency's identity is the second one, inside <dependentAssembly>.
    ASSERT_LT(xml.find("<dependentAssembly>"), xml.find("<assemblyIdentity", xml.find("/>")));
    const auto controls = Attributes(xml, "assemblyIdentity", 1);
    const std::map<std::string, std::string> expected = {
        {"type", "win32"},
        {"name", "Microsoft.Windows.Common-Controls"},
        {"version", "6.0.0.0"},
        {"processorArchitecture", "*"},
        {"publicKeyToken", "6595b64144ccf1df"},
        {"language", "*"},
    };
    // The whole map is compared, so an extra or missing attribute fails as well.
    EXPECT_EQ(controls, expected);

    const auto level = Attributes(xml, "requestedExecutionLevel", 0);
    EXPECT_EQ(level.at("level"), "asInvoker");
    EXPECT_EQ(level.at("uiAccess"), "false");
}

}  // namespace
}  // namespace vendrisk
