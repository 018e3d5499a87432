#include "exporter/MetricsServer.h"
#include "exporter/WatchMetrics.h"

#include <gtest/gtest.h>
#include <prometheus/text_serializer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace nelumo::exporter {
namespace {

// The whole answer to a request on loopback, from 127.0.0.1; the server closes after it.
// What came within 15 s, empty when nothing did.
std::string Exchange(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval wait{15, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait); // connect too
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t got;
        while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            answer.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    return answer;
}

std::string Fetch(int port, const std::string& path) {
    return Exchange(port, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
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
    // The server's own metrics (exposer_*) come first, then the watcher's, then the
    // process's, as every exporter has them.
    const std::string body = BodyOf(answer);
    EXPECT_EQ(body.rfind("# HELP exposer_", 0), 0u) << body;
    const size_t watcher = body.find(prometheus::TextSerializer().Serialize(metrics.Collect()));
    EXPECT_NE(watcher, std::string::npos) << body;
    const size_t process = body.find("\n# HELP process_cpu_seconds_total ");
    EXPECT_GT(process, watcher) << body;
    for (const char* series :
         {"\nprocess_cpu_seconds_total ", "\nprocess_open_fds ", "\nprocess_resident_memory_bytes ",
          "\nprocess_start_time_seconds "}) {
        EXPECT_NE(body.find(series, process), std::string::npos) << series;
    }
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

// An answer's header lines, the status line first; Content-Length left out when asked.
std::vector<std::string> HeaderLines(const std::string& answer, bool withLength = true) {
    std::vector<std::string> lines;
    const size_t end = answer.find("\r\n\r\n");
    for (size_t at = 0; end != std::string::npos && at < end;) {
        const size_t next = answer.find("\r\n", at);
        std::string line = answer.substr(at, next - at);
        if (withLength || !line.starts_with("Content-Length:")) {
            lines.push_back(std::move(line));
        }
        at = next + 2;
    }
    return lines;
}

// HEAD of the metrics gets what GET gets but the body, and Content-Length, which is known
// only once the body is made: on every path the metrics are served on, with gzip and without.
TEST(ServeMetrics, HeadGetsTheHeaderLinesOfGetWithoutTheBody) {
    WatchMetrics metrics("2.05", {"malformed"});
    const ServeOutcome served = metrics.Serve("127.0.0.1:0");
    ASSERT_TRUE(served.ok()) << served.error;
    for (const char* path : {"/metrics", "/metrics?name=x", "/metrics/", "/METRICS"}) {
        for (const char* encoding : {"", "Accept-Encoding: gzip, deflate\r\n"}) {
            SCOPED_TRACE(std::string(path) + " " + encoding);
            const std::string rest = std::string(path) + " HTTP/1.0\r\n" + encoding + "\r\n";
            const std::string get = Exchange(served.port, "GET " + rest);
            const std::string head = Exchange(served.port, "HEAD " + rest);
            ASSERT_EQ(get.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << get;
            EXPECT_EQ(HeaderLines(head), HeaderLines(get, false)) << head;
            EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;
            EXPECT_EQ(head.find("\r\n\r\n") + 4, head.size()) << head;
        }
    }
}

// The descriptors a test may open: the soft limit, raised to `wanted` if the hard one allows.
rlim_t RaiseDescriptorLimit(rlim_t wanted) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur;
}

// Clients that connect and send nothing each hold one of the server's threads until its
// header timeout. 300 of them from one host, all still open, leave a scrape from another
// host its whole answer, well within the 15 s the scrape waits.
TEST(ServeMetrics, IdleConnectionsFromOneHostLeaveAScrapeFromAnother) {
    constexpr int kIdle = 300;
    // The idle connections, the server's ends of those it took (a few dozen) and the rest.
    if (RaiseDescriptorLimit(1024) < kIdle + 128) {
        GTEST_SKIP() << "too few descriptors allowed";
    }
    WatchMetrics metrics("2.05", {"malformed"});
    metrics.UpdateSwitches(
        {{"198.51.100.10", "0011223344aa", "GS108", "core", "1.02", true, 0, {}}});
    const ServeOutcome served = metrics.Serve("127.0.0.1:0");
    ASSERT_TRUE(served.ok()) << served.error;

    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(0x7f000002); // 127.0.0.2
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(served.port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<pollfd> idle;
    for (int i = 0; i < kIdle; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        idle.push_back({fd, POLLOUT, 0});
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own), 0);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to); // under way
    }
    // Each is connected once writable without an error; a few seconds at most.
    int connected = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (pollfd& waiting : idle) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        int error = 0;
        socklen_t size = sizeof error;
        if (::poll(&waiting, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) == 1 &&
            ::getsockopt(waiting.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
            ++connected;
        }
    }
    EXPECT_EQ(connected, kIdle);

    const std::string answer = Fetch(served.port, "/metrics");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(BodyOf(answer).find(prometheus::TextSerializer().Serialize(metrics.Collect())),
              std::string::npos)
        << answer;
    for (const pollfd& waiting : idle) {
        ::close(waiting.fd);
    }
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
        EXPECT_NE(answer.find("nelumo_build_info{revision=\"unknown\",version=\"2.05\"} 1\n"),
                  std::string::npos);
        EXPECT_NE(answer.find("nelumo_switch_up{address=\"198.51.100.0\""), std::string::npos);
    }
    stop = true;
    changer.join();
}

// As exporters do: a page at "/" that links the metrics, and POST /-/reload, which answers
// 200 when the reload went through and 500 with its reason when it did not; other methods
// are refused, and without pages both are 404.
TEST(ServeMetrics, ALandingPageAndReloadOverHttp) {
    WatchMetrics metrics("2.05", {"malformed"});
    int reloads = 0;
    std::string failure;
    SetServerPages({"<html><a href=\"/metrics\">Metrics</a></html>\n", [&] {
                        ++reloads;
                        return failure;
                    }});
    const ServeOutcome served = metrics.Serve("127.0.0.1:0");
    ASSERT_TRUE(served.ok()) << served.error;
    const auto request = [&](const std::string& method, const std::string& path) {
        return Exchange(served.port, method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" +
                                         "Content-Length: 0\r\n\r\n");
    };
    const std::string landing = request("GET", "/");
    EXPECT_EQ(landing.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << landing;
    EXPECT_NE(landing.find("\r\nContent-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_EQ(BodyOf(landing), "<html><a href=\"/metrics\">Metrics</a></html>\n");

    const std::string refused = request("GET", "/-/reload");
    EXPECT_EQ(refused.rfind("HTTP/1.1 405 Method Not Allowed\r\n", 0), 0u) << refused;
    EXPECT_EQ(reloads, 0);
    const std::string done = request("POST", "/-/reload");
    EXPECT_EQ(done.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << done;
    failure = "m.cfg is not a file";
    const std::string failed = request("POST", "/-/reload");
    EXPECT_EQ(failed.rfind("HTTP/1.1 500 Internal Server Error\r\n", 0), 0u) << failed;
    EXPECT_EQ(BodyOf(failed), "failed to reload config: m.cfg is not a file\n");
    EXPECT_EQ(reloads, 2);

    SetServerPages({});
    for (const char* path : {"/", "/-/reload"}) {
        const std::string none = request("POST", path);
        EXPECT_EQ(none.find(" 404 Not Found\r\n"), 8u) << path << none;
    }
    EXPECT_EQ(reloads, 2);
}

// With users, every path wants their credentials, HEAD too: 401 with the challenge otherwise;
// users swapped while serving count from the next request.
TEST(ServeMetrics, UsersGuardEveryPath) {
    WatchMetrics metrics("2.05", {"malformed"});
    int reloads = 0;
    SetServerPages({"<html></html>\n", [&] {
                        ++reloads;
                        return std::string();
                    }});
    // alice / secret and bob / hunter2, at bcrypt's lowest cost.
    SetServerAuth(std::make_shared<BasicAuth>(std::map<std::string, std::string>{
        {"alice", "$2y$04$62HuHGM3aDnNbNgpNvc.Tufru12DJsUYa/Q4taW.MYvalLXo28sTy"}}));
    const ServeOutcome served = metrics.Serve("127.0.0.1:0");
    ASSERT_TRUE(served.ok()) << served.error;
    const auto request = [&](const std::string& method, const std::string& path,
                             const std::string& credentials) {
        const std::string answer = Exchange(
            served.port,
            method + " " + path + " HTTP/1.0\r\n" +
                (credentials.empty() ? "" : "Authorization: Basic " + credentials + "\r\n") +
                "Content-Length: 0\r\n\r\n");
        return answer.substr(0, answer.find("\r\n"));
    };
    const std::string alice = "YWxpY2U6c2VjcmV0"; // alice:secret
    const std::string bob = "Ym9iOmh1bnRlcjI=";   // bob:hunter2
    for (const auto& [method, path] :
         std::vector<std::pair<std::string, std::string>>{{"GET", "/metrics"},
                                                          {"HEAD", "/metrics"},
                                                          {"GET", "/"},
                                                          {"POST", "/-/reload"},
                                                          {"GET", "/nothing"}}) {
        SCOPED_TRACE(method + " " + path);
        EXPECT_EQ(request(method, path, ""), "HTTP/1.1 401 Unauthorized");
        EXPECT_EQ(request(method, path, bob), "HTTP/1.1 401 Unauthorized");
    }
    EXPECT_EQ(reloads, 0);
    const std::string refused = Exchange(served.port, "GET /metrics HTTP/1.0\r\n\r\n");
    EXPECT_NE(refused.find("\r\nWWW-Authenticate: Basic\r\n"), std::string::npos) << refused;
    EXPECT_EQ(request("GET", "/metrics", alice), "HTTP/1.1 200 OK");
    EXPECT_EQ(request("GET", "/", alice), "HTTP/1.1 200 OK");
    EXPECT_EQ(request("POST", "/-/reload", alice), "HTTP/1.1 200 OK");
    EXPECT_EQ(reloads, 1);

    SetServerAuth(std::make_shared<BasicAuth>(std::map<std::string, std::string>{
        {"bob", "$2y$04$F1x86sPA2S1Fm9acU2uPJOidLJsU4Qz5HF4DMyZDYitOovnja80ea"}}));
    EXPECT_EQ(request("GET", "/metrics", alice), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(request("GET", "/metrics", bob), "HTTP/1.1 200 OK");
    SetServerAuth(nullptr);
    EXPECT_EQ(request("GET", "/metrics", ""), "HTTP/1.1 200 OK");
    SetServerPages({});
}

} // namespace
} // namespace nelumo::exporter
