#pragma once

#include <memory>
#include <string>

namespace prometheus {
class Exposer;
} // namespace prometheus

namespace nelumo::exporter {

// prometheus-cpp's HTTP server listening on "ADDRESS:PORT", set up so that clients which
// connect and send nothing do not keep Prometheus out for long, and so that HEAD of the
// metrics is answered like GET. Throws what the Exposer throws when it cannot listen.
// Keeps the whole process to one malloc arena (glibc's M_ARENA_MAX), for the server's threads.
std::unique_ptr<prometheus::Exposer> StartMetricsServer(const std::string& addressPort);

} // namespace nelumo::exporter
