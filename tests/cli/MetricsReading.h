#pragma once
// The watcher's Monitor List file as the window saves it, and what the watcher serves, read
// over loopback.

#include "protocol/DeviceEntry.h"
#include "support/TempFolder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace nelumo::test {

// The Monitor List file as the window saves it: one record a switch, here with its address
// alone, as a switch typed in by hand is saved.
inline void WriteMonitorFile(const std::string& path, const std::vector<std::string>& addresses) {
    std::vector<uint8_t> bytes;
    for (const std::string& address : addresses) {
        DeviceEntry entry{};
        std::snprintf(entry.ipText, sizeof entry.ipText, "%s", address.c_str());
        in_addr parsed{};
        inet_pton(AF_INET, address.c_str(), &parsed);
        entry.ipAddress = ntohl(parsed.s_addr);
        entry.headerTag = 25257376;
        const auto* raw = reinterpret_cast<const uint8_t*>(&entry);
        bytes.insert(bytes.end(), raw, raw + sizeof entry);
    }
    WriteBytes(path, bytes);
}

// One scrape of /metrics over plain HTTP; empty when nothing answered.
// The whole answer of the watcher on the port to one HTTP request: "GET /metrics" unless told.
inline std::string Scrape(int port, const std::string& requestLine = "GET /metrics") {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string request =
            requestLine +
            " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        if (write(fd, request.data(), request.size()) == ssize_t(request.size())) {
            char buffer[4096];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
                response.append(buffer, size_t(n));
        }
    }
    close(fd);
    const size_t body = response.find("\r\n\r\n");
    return body == std::string::npos ? "" : response.substr(body + 4);
}

// The value of the series of a metric with the switch's address among its labels; empty
// when there is none.
inline std::string SeriesValue(const std::string& metrics, const std::string& name,
                               const std::string& address) {
    std::istringstream lines(metrics);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(name + "{", 0) == 0 &&
            line.find("address=\"" + address + "\"") != std::string::npos) {
            return line.substr(line.rfind(' ') + 1);
        }
    }
    return "";
}

// The value of a series without labels, or of one with exactly these labels; empty when
// there is none.
inline std::string PlainValue(const std::string& metrics, const std::string& series) {
    std::istringstream lines(metrics);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(series + " ", 0) == 0) {
            return line.substr(series.size() + 1);
        }
    }
    return "";
}

} // namespace nelumo::test
