#include "ListsFixture.h"

#include "monitoring/ListSort.h"
#include "monitoring/WebAccess.h"
#include "support/FakePlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace nelumo::listtest {
namespace {

using ::testing::ElementsAreArray;

struct WebFixture : ListsFixture {
    WebFixture() {
        Monitor("00a0b1c2d3e1", "192.168.1.20");
        DeviceEntry needsFirmware = Switch("00a0b1c2d3e2", "10.0.0.2");
        needsFirmware.firmwareState = kFirmwareStateNotConfigurable;
        Monitor(needsFirmware);
        // Read from a file: the address text is not one the program would write.
        DeviceEntry malformed = Switch("00a0b1c2d3e3", "10.0.0.3");
        SetFieldText(malformed.ipText, "010.0.0.3");
        Monitor(malformed);
        Monitor("00a0b1c2d3e4", "10.0.0.10");
        Discover("00a0b1c2d3f1", "10.0.1.1");
        // Shown sorted: 010.0.0.3, 10.0.0.10, 10.0.0.2, 192.168.1.20.
        SortListByColumn(lists.MonitorRows(), kMonitorIpColumn, SortKey::Text, true);
    }
    test::FakeDesktop desktop;
    // Built last, over the fixture's lists, selections, boxes and desktop.
    WebAccess web{lists, selections, boxes, desktop};
};

TEST(WebAccessTest, OpensTheOneSelectedMonitoredSwitch) {
    enum class Via { Button, DoubleClick };
    const std::string kNotMonitored = "Error [error] Device must be in Monitor List.";
    const std::string kOnlyOne = "Error [error] Only one device can be selected";
    const std::string kSelectOne = "Error [error] Please select one device in the monitor list";
    const std::string kFirmware =
        "Error [error] Switch cannot be configured.\nPlease upload firmware and retry.";
    const std::string kNoBrowser = "Error [error] Unable to open Web browser.";
    const struct {
        const char* name;
        Via via;
        std::initializer_list<int> discoveryRows;
        std::initializer_list<int> monitorRows;
        bool browserStarts;
        std::vector<std::string> boxes;
        std::vector<std::string> urls;
    } kCases[] = {
        {"button", Via::Button, {}, {3}, true, {}, {"http://192.168.1.20"}},
        {"double click", Via::DoubleClick, {}, {1}, true, {}, {"http://10.0.0.10"}},
        {"button with a discovery row", Via::Button, {0}, {3}, true, {kNotMonitored}, {}},
        {"double click with a discovery row",
         Via::DoubleClick,
         {0},
         {3},
         true,
         {},
         {"http://192.168.1.20"}},
        {"button, two rows", Via::Button, {}, {1, 3}, true, {kOnlyOne}, {}},
        {"double click, two rows", Via::DoubleClick, {}, {1, 3}, true, {kOnlyOne}, {}},
        {"button, no row", Via::Button, {}, {}, true, {kSelectOne}, {}},
        {"double click, no row", Via::DoubleClick, {}, {}, true, {kSelectOne}, {}},
        {"needs firmware", Via::Button, {}, {2}, true, {kFirmware}, {}},
        {"no browser", Via::DoubleClick, {}, {3}, false, {kNoBrowser}, {"http://192.168.1.20"}},
        {"malformed address", Via::Button, {}, {0}, true, {kNoBrowser}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<WebFixture>();
        f->SelectOnly(f->discovery, c.discoveryRows);
        f->SelectOnly(f->monitor, c.monitorRows);
        f->desktop.starts = c.browserStarts;

        c.via == Via::Button ? f->web.OnAccessWeb() : f->web.OnMonitorDoubleClick();

        EXPECT_THAT(Shown(f->boxes), ElementsAreArray(c.boxes));
        EXPECT_THAT(f->desktop.openedUrls, ElementsAreArray(c.urls));
    }
}

TEST(WebAccessTest, OnlyPlainDottedAddressesPass) {
    const struct {
        const char* text;
        bool dotted;
    } kCases[] = {
        {"192.168.1.20", true},   {"0.0.0.0", true},      {"255.255.255.255", true},
        {"256.1.1.1", false},     {"1.2.3", false},       {"1.2.3.4.", false},
        {"1.2.3.4.5", false},     {".1.2.3", false},      {"1..3.4", false},
        {"01.2.3.4", false},      {"1.2.3.0004", false},  {"1.2.3.4 ", false},
        {" 1.2.3.4", false},      {"0x1.2.3.4", false},   {"1.2.3.4:80", false},
        {"1.2.3.4/admin", false}, {"-new-window", false}, {"", false},
        {"1.2.3.4\n", false},     {"1.2.3.+4", false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(IsDottedIpv4(c.text), c.dotted) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace nelumo::listtest
