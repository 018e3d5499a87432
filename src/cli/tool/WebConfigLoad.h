#pragma once

#include "exporter/WebConfig.h"

#include <chrono>
#include <string>

namespace nelumo::cli {

// The watcher's web configuration read and checked, its TLS files too, in the watcher's words.
struct WebConfigLoad {
    bool ok = false;
    exporter::WebConfig config;
    std::string problem; // why it was not taken, one line without the final stop
    std::string warning; // a certificate outside its validity, which is still served
};

// An empty path is the configuration of no file: plain HTTP for anyone.
WebConfigLoad LoadWebConfig(const std::string& path, std::chrono::system_clock::time_point now);

} // namespace nelumo::cli
