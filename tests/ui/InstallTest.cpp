// The installed tree as `cmake --install` lays it out, and the desktop's own validators on
// its desktop entry and metainfo.
#include "platform/qt/PicturePixmaps.h"
#include "ui/ControlIds.h"

#include "ecftool/EcfTool.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace nelumo {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// status is the command's exit code, or -1 when the pipe could not be opened or the command did
// not exit normally; output holds its standard output and standard error together.
struct CommandResult {
    int status = -1;
    std::string output;
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    // Redirecting with 2>&1 lets a failure be reported with the tool's own error text.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    // Reads until fread returns 0 at the end of the output, so the command has finished writing
    // before pclose waits for it.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Gives the whole file as text; an unreadable path gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One installation for every case of this file.
class Installed : public ::testing::Test {
protected:
    // Installs once, into a fresh folder, for the whole suite. prefix_ lives on the heap because
    // it must outlive each case, and it is deleted, tree and all, only in TearDownTestSuite.
    static void SetUpTestSuite() {
        prefix_ = new test::TempFolder;
        install_ = RunCommand(std::string(NELUMO_CMAKE) + " --install " + NELUMO_BUILD_DIR +
                              " --prefix " + prefix_->path());
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    // A failed install fails every case here with the tool's output, instead of letting each
    // case's checks run on a missing tree.
    void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.output; }
    static std::string Path(const std::string& relative) { return prefix_->file(relative); }

    static inline test::TempFolder* prefix_ = nullptr;
    static inline CommandResult install_;
};

// Shared by the layout case and the icon case, so each size listed must be installed and also
// checked.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

TEST_F(Installed, LaysOutTheProgramItsSettingsIconsAndDesktopFilesAndNothingElse) {
    std::vector<std::string> expected = {
        "bin/nelumo",
        "bin/nelumo-cli",
        // The libssl.so and libcrypto.so that civetweb loads for the watcher's TLS, found by
        // nelumo-cli's RPATH (src/exporter/CMakeLists.txt).
        "lib/nelumo/libcrypto.so",
        "lib/nelumo/libssl.so",
        "share/applications/org.nelumo.Nelumo.desktop",
        // The watcher's examples, packed with nelumo-cli.
        "share/doc/nelumo-cli/examples/alertmanager.example.yml",
        "share/doc/nelumo-cli/examples/nelumo-dashboard.json",
        "share/doc/nelumo-cli/examples/nelumo-rules.test.yml",
        "share/doc/nelumo-cli/examples/nelumo-rules.yml",
        "share/doc/nelumo-cli/examples/prometheus.example.yml",
        "share/man/man1/nelumo-cli.1.gz",
        "share/man/man1/nelumo.1.gz",
        // nelumo-cli's completions, where each shell looks for a package's.
        "share/bash-completion/completions/nelumo-cli",
        "share/zsh/vendor-completions/_nelumo-cli",
        "share/fish/vendor_completions.d/nelumo-cli.fish",
        "share/icons/hicolor/scalable/apps/nelumo.svg",
        "share/metainfo/org.nelumo.Nelumo.metainfo.xml",
        "share/nelumo/define.ecf",
    };
    // Size 16 adds share/icons/hicolor/16x16/apps/nelumo.png, giving six paths in all.
    for (int size : kIconSizes)
        expected.push_back("share/icons/hicolor/" + std::to_string(size) + "x" +
                           std::to_string(size) + "/apps/nelumo.png");
    // Both lists are sorted, so the order on disk does not matter, while any missing or extra file
    // still fails the comparison.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(prefix_->path()))
        if (entry.is_regular_file())
            // By the path installed: a link (libcrypto.so) is listed where it is, not where it
            // leads.
            found.push_back(entry.path().lexically_relative(prefix_->path()).string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    const fs::perms program = fs::status(Path("bin/nelumo")).permissions();
    // The program must be executable by users other than its owner.
    EXPECT_NE(program & fs::perms::others_exec, fs::perms::none);
}

TEST_F(Installed, TheDefaultSettingsAreTheShippedDefineTxtScrambled) {
    const std::vector<uint8_t> installed = ReadBytes(Path("share/nelumo/define.ecf"));
    // The installed file must match, byte for byte, what ecftool::Encode makes of the source text,
    // and it must also decode again.
    EXPECT_EQ(installed, ecftool::Encode(ReadText(NELUMO_SOURCE_DIR "/cfg/define.txt")));
    std::string plain;
    EXPECT_TRUE(ecftool::Decode(installed, plain));
}

TEST_F(Installed, TheThemeIconsAreTheProgramsIconAtEachSize) {
    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        const std::string side = std::to_string(size);
        QImage png(QString::fromStdString(
            Path("share/icons/hicolor/" + side + "x" + side + "/apps/nelumo.png")));
        // The ASSERT stops the loop at the first wrong size, and SCOPED_TRACE names the size that
        // failed.
        ASSERT_EQ(png.size(), QSize(size, size));
        // Each PNG must equal the program's icon drawn at that size, compared after conversion to
        // ARGB32.
        EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), PictureImage(ui::IDI_PROGRAM, size));
    }
    EXPECT_NE(ReadText(Path("share/icons/hicolor/scalable/apps/nelumo.svg")).find("<svg"),
              std::string::npos);
}

TEST_F(Installed, TheDesktopEntryStartsTheProgramFromTheNetworkMenuWithItsIcon) {
    const std::string entry = ReadText(Path("share/applications/org.nelumo.Nelumo.desktop"));
    // Each key is searched for with a newline on both sides, so it must stand as a whole line with
    // exactly that value.
    for (const char* line : {"\nExec=nelumo\n", "\nIcon=nelumo\n", "\nName=Nelumo\n",
                             "\nType=Application\n", "\nTerminal=false\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    // There is no trailing newline here, so further categories may follow Network.
    EXPECT_NE(entry.find("\nCategories=Network;"), std::string::npos);
    const CommandResult check =
        RunCommand("desktop-file-validate " + Path("share/applications/org.nelumo.Nelumo.desktop"));
    EXPECT_EQ(check.status, 0) << check.output;
    // Empty output means the validator gave not even a warning.
    EXPECT_EQ(check.output, "");
}

TEST_F(Installed, TheMetainfoNamesThisVersionAndPassesAppStreamValidation) {
    const std::string metainfo = ReadText(Path("share/metainfo/org.nelumo.Nelumo.metainfo.xml"));
    // NELUMO_VERSION is a string literal, joined into the searched text at compile time.
    EXPECT_NE(metainfo.find("<release version=\"" NELUMO_VERSION "\""), std::string::npos);
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">org.nelumo.Nelumo.desktop<"),
              std::string::npos);
    // --no-net: the validator must not look up the metainfo's addresses.
    const CommandResult check = RunCommand("appstreamcli validate --no-net " +
                                           Path("share/metainfo/org.nelumo.Nelumo.metainfo.xml"));
    EXPECT_EQ(check.status, 0) << check.output;
    // Both the exit status and the success message are required.
    EXPECT_NE(check.output.find("Validation was successful"), std::string::npos) << check.output;
}

} // namespace
} // namespace nelumo
