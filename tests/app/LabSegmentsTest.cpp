// Switches on two segments of a multi-homed workstation (scripts/lab --segments 2), and the
// same switches on one segment, with the real main window.
#include "LabFixture.h"

#include "config/qt/Configuration_Set.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <sstream>

namespace nelumo {
namespace {

struct LabSegments : test::LabWindow {
    // The replies the simulated switches sent, by the kind of request they answer.
    std::map<std::string, int> Stats() {
        std::istringstream words(Control({QStringLiteral("stats")}));
        std::map<std::string, int> stats;
        std::string word;
        while (words >> word) {
            const size_t equals = word.find('=');
            if (equals != std::string::npos)
                stats[word.substr(0, equals)] = std::stoi(word.substr(equals + 1));
        }
        return stats;
    }
    bool DiscoverAndWait(int rows) {
        Discover();
        return Settle([&] { return dialog->discoveryList().RowCount() >= rows; });
    }
    static void Ip(const QStringList& arguments) {
        QProcess ip;
        ip.start(QStringLiteral("ip"), arguments);
        ip.waitForFinished(10000);
    }
};

using LabOneSegment = LabSegments;

TEST_F(LabSegments, DiscoverFindsTheSwitchesOfBothSegments) {
    ASSERT_TRUE(DiscoverAndWait(4));
    EXPECT_EQ(dialog->discoveryList().RowCount(), 4);
    for (const char* ip : {"198.51.100.11", "198.51.100.12", "203.0.113.21", "203.0.113.22"})
        EXPECT_GE(DiscoveryRow(ip), 0) << ip;
    // Each switch heard the request once by broadcast and once through the group, on its
    // own segment only.
    EXPECT_EQ(Stats()["discover"], 8);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LabSegments, ASwitchOnTheSecondSegmentIsConfiguredByMac) {
    ASSERT_TRUE(DiscoverAndWait(4));
    dialog->discoveryList().SetSelected(DiscoveryRow("203.0.113.21"), true);
    // The dialog opens modally: it is filled in and Set once it shows.
    QTimer::singleShot(100, [] {
        auto* set = dynamic_cast<CConfiguration_Set*>(QApplication::activeModalWidget());
        ASSERT_NE(set, nullptr);
        set->Get<QLineEdit>(ui::IDC_CONFIG_SYSTEM_NAME)->setText(QStringLiteral("renamed"));
        set->Get<QLineEdit>(ui::IDC_CONFIG_PASSWORD)->setText(QStringLiteral("admin"));
        set->OnSet();
    });
    Click(ui::IDC_CONFIGURE);
    ASSERT_TRUE(Settle([&] { return !boxes.shown.empty(); }));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Set successful");
    const int row = DiscoveryRow("203.0.113.21");
    ASSERT_GE(row, 0);
    EXPECT_EQ(dialog->discoveryList().Text(row, 4), "renamed");
    // The broadcast and the group copy reached it on its segment; it answered both.
    EXPECT_EQ(Stats()["set-broadcast"], 2);
}

TEST_F(LabSegments, ASegmentWhoseLinkWentDownDropsOutWithoutAMessage) {
    ASSERT_TRUE(DiscoverAndWait(4));
    Ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("nelumo1"),
        QStringLiteral("down")});
    ASSERT_TRUE(DiscoverAndWait(2));
    EXPECT_EQ(dialog->discoveryList().RowCount(), 2);
    EXPECT_GE(DiscoveryRow("198.51.100.11"), 0);
    EXPECT_GE(DiscoveryRow("198.51.100.12"), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LabOneSegment, OneInterfaceSendsOneBroadcastAndOneGroupRequest) {
    // The bridge carries both of the workstation's addresses: still one interface, so one
    // request of each kind reaches each switch, byte for byte the discovery request.
    ASSERT_TRUE(DiscoverAndWait(4));
    EXPECT_EQ(dialog->discoveryList().RowCount(), 4);
    EXPECT_EQ(Stats()["discover"], 8);
    const std::string request =
        Control({QStringLiteral("last-request"), QStringLiteral("203.0.113.22")});
    EXPECT_EQ(request.substr(0, 2), "ok");
    EXPECT_NE(request.find("00020000000000000000000000010000"
                           "4e4c4d4f"),
              std::string::npos)
        << request;
}

} // namespace
} // namespace nelumo
