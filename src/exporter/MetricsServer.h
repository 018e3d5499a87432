#pragma once

#include "exporter/BasicAuth.h"
#include "exporter/TlsSetup.h"
#include "exporter/WebConfig.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace prometheus {
class Exposer;
} // namespace prometheus

namespace nelumo::exporter {

// prometheus-cpp's HTTP server listening on "ADDRESS:PORT", set up so that clients which
// connect and send nothing do not keep Prometheus out for long, and so that HEAD of the
// metrics is answered like GET. Throws what the Exposer throws when it cannot listen.
// Keeps the whole process to one malloc arena (glibc's M_ARENA_MAX), for the server's threads.
// With tls, it speaks only TLS on the port, with the certificate, key and versions given;
// when they cannot be set up, the throw comes after LastTlsSetup() tells why.
std::unique_ptr<prometheus::Exposer>
StartMetricsServer(const std::string& addressPort,
                   const std::optional<TlsServerConfig>& tls = std::nullopt);
// How the TLS of the last server started was set up; none when civetweb did not get that far
// (it loads OpenSSL itself, by the names libssl.so and libcrypto.so).
std::optional<TlsSetupOutcome> LastTlsSetup();

// The users every request must come from, as basic authentication; null or one without
// users: anyone. Swapped at any time; requests under way finish with the users they began with.
void SetServerAuth(std::shared_ptr<const BasicAuth> auth);

// What the server answers besides the metrics, as exporters do: a page at "/" that names the
// program and links the metrics, and POST /-/reload, which reloads the configuration and
// answers 200, or 500 with why it failed. One set for the process; empty: 404 for both.
struct ServerPages {
    std::string landingPage; // HTML
    // Runs the reload and gives the reason it failed, empty when it did not. Called on a
    // server thread.
    std::function<std::string()> reload;
};
void SetServerPages(ServerPages pages);

} // namespace nelumo::exporter
