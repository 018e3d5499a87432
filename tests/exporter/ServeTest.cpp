#include "exporter/WatchMetrics.h"

#include <gtest/gtest.h>
#include <prometheus/text_serializer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace nelumo::exporter {
namespace {

// The whole answer to one HTTP/1.0 request on loopback; the server closes after it.
std::string Fetch(int port, const std::string& path) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t got;
            while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
                answer.append(buffer, static_cast<size_t>(got));
            }
        }
    }
    ::close(fd);
    return answer;
}

std::string BodyOf(const std::string& answer) {
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

TEST(ServeMetrics, AScrapeOnLoopbackGetsTheExposition) {
    WatchMetrics metrics("2.05", {"malformed"});
    metrics.UpdateSwitches(
        {{"198.51.100.10", "0011223344aa", "GS108", "core", "1.02", true, 0, {}}});
    metrics.CountTrap("198.51.100.10");
    const ServeOutcome served = metrics.Serve("127.0.0.1:0");
    ASSERT_TRUE(served.ok()) << served.error;
    ASSERT_GT(served.port, 0);

    const std::string answer = Fetch(served.port, "/metrics");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("\r\nContent-Type: text/plain; charset=utf-8\r\n"), std::string::npos);
    // The server's own metrics (exposer_*) come first, then the watcher's.
    const std::string body = BodyOf(answer);
    EXPECT_EQ(body.rfind("# HELP exposer_", 0), 0u) << body;
    EXPECT_TRUE(body.ends_with(prometheus::TextSerializer().Serialize(metrics.Collect()))) << body;
    EXPECT_NE(body.find("nelumo_traps_total{address=\"198.51.100.10\","
                        "mac=\"0011223344aa\"} 1\n"),
              std::string::npos);

    // Nothing but the metrics is served.
    const std::string other = Fetch(served.port, "/");
    EXPECT_EQ(other.substr(0, other.find("\r\n")), "HTTP/1.0 404 Not Found") << other;

    // A second server cannot take the port; the first one goes on answering.
    WatchMetrics second("2.05", {});
    const ServeOutcome taken = second.Serve("127.0.0.1:" + std::to_string(served.port));
    EXPECT_FALSE(taken.ok());
    EXPECT_EQ(taken.error, "cannot serve the metrics on 127.0.0.1:" + std::to_string(served.port) +
                               ": the address is not ADDRESS:PORT of this host, or the port "
                               "is taken");
    EXPECT_EQ(Fetch(served.port, "/metrics").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);

    // Once stopped, the port is closed.
    metrics.StopServing();
    EXPECT_EQ(Fetch(served.port, "/metrics"), "");
}

// Scrapes on the server's threads while another thread changes the list and counts: every
// scrape is whole. Run under ThreadSanitizer too (tests/ThreadTests.cmake).
TEST(ServeMetrics, ScrapesWhileTheListChanges) {
    WatchMetrics metrics("2.05", {"malformed"});
    // The first switch is in every list the other thread sets.
    metrics.UpdateSwitches({{"198.51.100.0", "001122334400", "GS108", "s0", "0", true, 0, {}}});
    const ServeOutcome served = metrics.Serve("127.0.0.1:0");
    ASSERT_TRUE(served.ok()) << served.error;
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        for (int round = 0; !stop; ++round) {
            std::vector<SwitchSample> switches;
            for (int i = 0; i < 1 + round % 8; ++i) {
                const std::string n = std::to_string(i);
                switches.push_back({"198.51.100." + n, "00112233440" + n, "GS108", "s" + n,
                                    std::to_string(round), round % 2 == 0, round % 5,
                                    std::chrono::steady_clock::now()});
            }
            metrics.UpdateSwitches(switches);
            metrics.CountTrap("198.51.100.0");
            metrics.CountDatagramReceived();
            metrics.CountDatagramDropped(round % 3 == 0 ? "malformed" : "short");
            metrics.CountPollSent();
        }
    });
    for (int scrape = 0; scrape < 20; ++scrape) {
        const std::string answer = Fetch(served.port, "/metrics");
        ASSERT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
        EXPECT_NE(answer.find("nelumo_build_info{version=\"2.05\"} 1\n"), std::string::npos);
        EXPECT_NE(answer.find("nelumo_switch_up{address=\"198.51.100.0\""), std::string::npos);
    }
    stop = true;
    changer.join();
}

} // namespace
} // namespace nelumo::exporter
