/*
 * Runs the form compiler binary named by FORM_COMPILER through the shell, each test in its own
 * temporary directory, and checks its exit status, its printed output and the files it leaves.
 * Good text must become the same bytes as WriteFormStream(ParseFormText(text)). An error must name
 * the file and line and leave no output file.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "classes/form_stream.h"
#include "classes/form_text.h"

namespace vendrisk {
namespace {

namespace fs = std::filesystem;

class FormCompiler : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test's name make the directory distinct per test. Removing it
        // first clears anything left by an earlier run with the same seed.
        dir_ = fs::temp_directory_path() /
               ("form_compiler_test_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Runs the tool; returns its exit status, with what it printed in `output`.
    int Run(const std::string& args, std::string& output) {
        fs::path log = dir_ / "log.txt";
        std::string command =
            std::string(FORM_COMPILER) + " " + args + " >" + log.string() + " 2>&1";
        int status = std::system(command.c_str());
        output = Read(log);
        // A tool killed by a signal reports -1 rather than an exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST_F(FormCompiler, WritesTheStreamOfTheText) {
    const std::string text = "object Form1: TForm1\n  Caption = 'Vendrisk'\nend\n";
    fs::path in = Write("form.txt", text);
    std::string output;
    ASSERT_EQ(Run(in.string() + " " + (dir_ / "form.bin").string(), output), 0) << output;
    EXPECT_EQ(Read(dir_ / "form.bin"), WriteFormStream(ParseFormText(text)));
}

TEST_F(FormCompiler, ReportsTheFileAndLineAndWritesNothing) {
    fs::path in = Write("bad.txt", "object Form1: TForm1\n  Left 3\nend\n");
    std::string output;
    EXPECT_EQ(Run(in.string() + " " + (dir_ / "bad.bin").string(), output), 1);
    EXPECT_NE(output.find("bad.txt: Form text, line 2: expected '=' after Left"), std::string::npos)
        << output;
    EXPECT_FALSE(fs::exists(dir_ / "bad.bin"));
}

TEST_F(FormCompiler, RefusesASymbolThatIsNotAnIdentifier) {
    fs::path in = Write("form.txt", "object Form1: TForm1\nend\n");
    std::string output;
    // The single quotes keep "not valid" as one shell argument for --cpp. The input, .cpp and
    // header paths follow it.
    EXPECT_EQ(Run("--cpp 'not valid' " + in.string() + " " + (dir_ / "f.cpp").string() + " " +
                      (dir_ / "f.h").string(),
                  output),
              1);
    EXPECT_NE(output.find("is not a C++ identifier"), std::string::npos) << output;
    EXPECT_NE(Run("", output), 0);  // usage
}

}  // namespace
}  // namespace vendrisk
