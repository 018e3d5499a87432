/*
 * Checks where the settings folder lies and how it is prepared on first start. CfgFolderFor picks
 * the folder from a layout and an environment holding the executable path, configuration home and
 * home folder. PrepareCfgFolder creates a per-user folder and seeds it from the installed
 * define.ecf. The FirstStart fixture works under a temporary folder.
 */
#include "settings/CfgFolder.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace nelumo {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// With the beside-program layout the environment is ignored. Per user, an absolute configuration
// home is used with any trailing slash dropped, and otherwise home/.config; nelumo/cfg is appended
// in both cases.
TEST(CfgFolder, TheLayoutAndTheEnvironmentDecideTheFolder) {
    struct Case {
        CfgLayout layout;
        CfgEnvironment environment;
        const char* folder;
    } cases[] = {
        // The build tree and a portable unpacked folder: beside the executable, whatever
        // the environment says.
        {CfgLayout::BesideProgram,
         {"/opt/nelumo/nelumo", "/home/ana/.cfg", "/home/ana"},
         "/opt/nelumo/cfg"},
        {CfgLayout::BesideProgram, {"/work/build/bin/nelumo", "", ""}, "/work/build/bin/cfg"},
        {CfgLayout::BesideProgram, {"", "", "/home/ana"}, "./cfg"},
        // Installed: the operator's own configuration folder.
        {CfgLayout::PerUser, {"/usr/bin/nelumo", "", "/home/ana"}, "/home/ana/.config/nelumo/cfg"},
        {CfgLayout::PerUser, {"/usr/bin/nelumo", "", "/home/bo"}, "/home/bo/.config/nelumo/cfg"},
        {CfgLayout::PerUser,
         {"/usr/bin/nelumo", "/srv/ana/conf", "/home/ana"},
         "/srv/ana/conf/nelumo/cfg"},
        {CfgLayout::PerUser,
         {"/usr/bin/nelumo", "/srv/ana/conf/", "/home/ana"},
         "/srv/ana/conf/nelumo/cfg"},
        // A relative XDG_CONFIG_HOME is invalid and ignored.
        {CfgLayout::PerUser,
         {"/usr/bin/nelumo", "conf", "/home/ana"},
         "/home/ana/.config/nelumo/cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(CfgFolderFor(c.layout, c.environment), c.folder);
    }
}

TEST(CfgFolder, TheInstalledSettingsLieInTheSharedDataOfTheProgramsPrefix) {
    // The prefix is the folder above the program's bin folder, and the file lies in its
    // share/nelumo.
    EXPECT_EQ(InstalledSettingsOf("/usr/bin/nelumo"), "/usr/share/nelumo/define.ecf");
    EXPECT_EQ(InstalledSettingsOf("/tmp/stage/usr/bin/nelumo"),
              "/tmp/stage/usr/share/nelumo/define.ecf");
}

TEST(CfgFolder, ThisBuildKeepsItsFolderBesideTheProgram) {
    // The test binary is built beside-program, so its folder follows its own absolute executable
    // path.
    ASSERT_EQ(BuiltCfgLayout(), CfgLayout::BesideProgram);
    const CfgEnvironment own = OwnCfgEnvironment();
    EXPECT_EQ(GetCfgFolder(), CfgFolderOf(own.executablePath));
    EXPECT_EQ(GetCfgFolder().front(), '/');
}

// Returns the permission bits, including set-id and sticky, or 0 when stat fails, so 0 means the
// path is missing.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct FirstStart : ::testing::Test {
    TempFolder root;
    // root must stay declared before installed: members initialise in declaration order, and
    // installed is built from root.
    std::string installed = root.file("define.ecf");
    // CR LF and bytes above 0x7F make any text translation during the copy show.
    std::vector<uint8_t> defaults{'d', 'e', 'f', 0x0D, 0x0A, 0xFE, 0xFF};
    void SetUp() override { WriteBytes(installed, defaults); }
};

TEST_F(FirstStart, CreatesTheOperatorsFolderForHimAloneWithTheInstalledSettings) {
    const std::string folder =
        CfgFolderFor(CfgLayout::PerUser, {"/usr/bin/nelumo", "", root.file("home")});
    ASSERT_TRUE(PrepareCfgFolder(CfgLayout::PerUser, folder, installed));
    EXPECT_EQ(ReadBytes(folder + "/define.ecf"), defaults);
    // The folder and every parent created above it get mode 0700, so only the owner can enter
    // them.
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(root.file("home/.config/nelumo")), 0700u);
    EXPECT_EQ(ModeOf(root.file("home/.config")), 0700u);
}

TEST_F(FirstStart, NeverOverwritesTheOperatorsOwnSettings) {
    const std::string folder = root.file("conf/nelumo/cfg");
    ASSERT_TRUE(PrepareCfgFolder(CfgLayout::PerUser, folder, installed));
    const std::vector<uint8_t> changed{'m', 'i', 'n', 'e'};
    WriteBytes(folder + "/define.ecf", changed);
    // The second preparation finds define.ecf present and keeps the changed bytes.
    ASSERT_TRUE(PrepareCfgFolder(CfgLayout::PerUser, folder, installed));
    EXPECT_EQ(ReadBytes(folder + "/define.ecf"), changed);
}

TEST_F(FirstStart, TwoOperatorsGetTwoFolders) {
    const std::string ana =
        CfgFolderFor(CfgLayout::PerUser, {"/usr/bin/nelumo", "", root.file("ana")});
    const std::string bo =
        CfgFolderFor(CfgLayout::PerUser, {"/usr/bin/nelumo", "", root.file("bo")});
    ASSERT_TRUE(PrepareCfgFolder(CfgLayout::PerUser, ana, installed));
    ASSERT_TRUE(PrepareCfgFolder(CfgLayout::PerUser, bo, installed));
    WriteBytes(ana + "/define.ecf", {'a'});
    EXPECT_EQ(ReadBytes(bo + "/define.ecf"), defaults);
}

TEST_F(FirstStart, WithoutInstalledSettingsTheFolderIsMadeEmpty) {
    const std::string folder = root.file("conf/nelumo/cfg");
    // A missing installed file is not an error: the folder is still made, with no define.ecf in
    // it.
    ASSERT_TRUE(PrepareCfgFolder(CfgLayout::PerUser, folder, root.file("missing.ecf")));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder + "/define.ecf"), 0u);
}

TEST_F(FirstStart, AFolderThatCannotBeMadeIsReported) {
    // A regular file standing where a parent folder must go makes creation fail, so
    // PrepareCfgFolder returns false.
    WriteBytes(root.file("file"), {'x'});
    EXPECT_FALSE(PrepareCfgFolder(CfgLayout::PerUser, root.file("file/nelumo/cfg"), installed));
}

TEST_F(FirstStart, TheFolderBesideTheProgramIsLeftAsItCame) {
    const std::string folder = root.file("bin/cfg");
    // With the beside-program layout, PrepareCfgFolder succeeds without creating anything.
    EXPECT_TRUE(PrepareCfgFolder(CfgLayout::BesideProgram, folder, installed));
    EXPECT_EQ(ModeOf(folder), 0u);
}

} // namespace
} // namespace nelumo
