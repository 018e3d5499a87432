// How fast device reports land in the lists, with the real Qt list views (offscreen).
//
//   QT_QPA_PLATFORM=offscreen build-bench/bin/bench_reports
#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "net/ReceiveDispatcher.h"
#include "platform/qt/QtContentList.h"
#include "protocol/Commands.h"
#include "support/Datagrams.h"
#include "support/FakeNotices.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>

#include <chrono>
#include <cstring>
#include <vector>

namespace nelumo {
namespace {

constexpr uint32_t kTag = 0x4e4c4d4f;
constexpr uint32_t kFirstSwitch = 0xC6336400 + 11; // 198.51.100.11

struct Program {
    EcfSettings settings;
    ProtocolState protocolState;
    DeviceTables tables;
    QTreeView discoveryView, monitorView;
    QtContentList discoveryList{&discoveryView}, monitorList{&monitorView};
    test::FakeNotices boxes;
    DeviceLists lists{tables, boxes, settings, protocolState};
    ReceiveDispatcher dispatcher{settings, protocolState, lists, boxes};

    Program() {
        settings.headerTag = kTag;
        settings.multicast_interface_on_off = 1;
        discoveryList.Show(lists.DiscoveryRows());
        monitorList.Show(lists.MonitorRows());
        discoveryView.resize(800, 300);
        monitorView.resize(800, 300);
        discoveryView.show();
        monitorView.show();
    }
};

// A full reply of switch i, as a switch answers a poll or a discovery.
std::vector<uint8_t> Reply(int i, uint16_t command) {
    const uint8_t low = uint8_t(i), high = uint8_t(i >> 8);
    test::Bytes b = test::ReplyHeader(command, kTag, {0x02, 0x00, 0x5e, 0x00, high, low});
    const uint32_t ip = kFirstSwitch + uint32_t(i);
    b.text(1, "GS-108 Gigabit Switch").text(2, "switch-" + std::to_string(i)).text(3, "rack 2");
    b.u16(4).u16(8).u32(ip).address(5, {255, 255, 255, 0}).address(6, {198, 51, 100, 1});
    b.address(7, {198, 51, 100, 1}).u16(10).u16(6).u16(1).u16(22).u16(8).u32(300);
    b.u16(129).u16(20).u32(0x3FF).u32(0).u32(0).u32(0);
    return b.data;
}

void FillMonitorList(Program& p, int count) {
    for (int i = 0; i < count; ++i) {
        SwitchRecord slot{};
        FormatIpText(kFirstSwitch + uint32_t(i), slot.ipText);
        slot.ipAddress = kFirstSwitch + uint32_t(i);
        slot.statusIcon = -1;
        p.lists.AppendMonitor(slot);
    }
}

// Reports from monitored switches dispatched into a Monitor List of 256 rows.
void BM_MonitorReports(benchmark::State& state) {
    Program p;
    FillMonitorList(p, 256);
    std::vector<std::vector<uint8_t>> replies;
    for (int i = 0; i < 256; ++i)
        replies.push_back(Reply(i, 6));
    size_t next = 0;
    for (auto _ : state) {
        const auto& reply = replies[next];
        p.dispatcher.DispatchDatagram(reply.data(), int(reply.size()),
                                      kFirstSwitch + uint32_t(next));
        next = (next + 1) % replies.size();
    }
    QApplication::processEvents(); // the rows are painted once the loop runs again
    state.SetItemsProcessed(state.iterations());
    if (p.monitorList.RowCount() != 256 || !p.boxes.shown.empty())
        state.SkipWithError("the Monitor List did not keep its 256 rows");
}
BENCHMARK(BM_MonitorReports)->Unit(benchmark::kMicrosecond);

// The last of 256 discovery replies: from its arrival to the 256th row on screen.
void BM_LastDiscoveryReply(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> replies;
    for (int i = 0; i < 256; ++i)
        replies.push_back(Reply(i, CMD_DISCOVER_REPLY));
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Program>();
        for (int i = 0; i < 255; ++i)
            p->dispatcher.DispatchDatagram(replies[size_t(i)].data(),
                                           int(replies[size_t(i)].size()),
                                           kFirstSwitch + uint32_t(i));
        QApplication::processEvents();
        state.ResumeTiming();
        p->dispatcher.DispatchDatagram(replies[255].data(), int(replies[255].size()),
                                       kFirstSwitch + 255);
        p->discoveryView.repaint();
        state.PauseTiming();
        if (p->discoveryList.RowCount() != 256)
            state.SkipWithError("the 256th row is missing");
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LastDiscoveryReply)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
} // namespace nelumo

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
