#include "exporter/MetricsServer.h"

#include <CivetServer.h>
#include <civetweb.h>
#include <prometheus/exposer.h>

#include <cstring>
#include <malloc.h>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace nelumo::exporter {
namespace {

// The path prometheus-cpp serves the metrics on. civetweb gives a request to its handler
// when the path starts with it, letters in either case ("/metrics/x" and "/METRICS" too).
constexpr char kMetricsPath[] = "/metrics";

bool IsHead(mg_connection* connection) {
    const mg_request_info* request = mg_get_request_info(connection);
    return request != nullptr && request->request_method != nullptr &&
           std::strcmp(request->request_method, "HEAD") == 0;
}

// civetweb passes HEAD to the handler's handleHead, which prometheus-cpp leaves out, so HEAD
// got a 404 with a body. A HEAD of the metrics gets here the header lines its GET sends
// (prometheus-cpp's: the status, the type and, when the client takes gzip, the encoding),
// and no body. Content-Length is left out, as HTTP allows for HEAD: it is known only once
// the body is made. Any other request goes on to civetweb (0).
int AnswerHead(mg_connection* connection) {
    const mg_request_info* request = mg_get_request_info(connection);
    if (!IsHead(connection) || request->local_uri == nullptr ||
        ::strncasecmp(request->local_uri, kMetricsPath, sizeof kMetricsPath - 1) != 0) {
        return 0;
    }
    const char* encodings = mg_get_header(connection, "Accept-Encoding");
    const bool gzip = encodings != nullptr && std::strstr(encodings, "gzip") != nullptr;
    mg_printf(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n%s\r\n",
              gzip ? "Content-Encoding: gzip\r\n" : "");
    return 200;
}

std::mutex pagesLock;
ServerPages pages;                     // guarded by pagesLock
std::shared_ptr<const BasicAuth> auth; // guarded by pagesLock

std::mutex tlsLock;
std::optional<TlsServerConfig> tlsToSetUp; // guarded by tlsLock
std::optional<TlsSetupOutcome> tlsSetUp;   // guarded by tlsLock

// A whole answer of ours, its body left out for HEAD. extraHeaders: lines, each with its CRLF.
void Answer(mg_connection* connection, int status, const char* reason, const char* type,
            const std::string& body, const char* extraHeaders = "") {
    mg_printf(connection,
              "HTTP/1.1 %d %s\r\n%sContent-Type: %s\r\nContent-Length: %zu\r\n"
              "Connection: close\r\n\r\n",
              status, reason, extraHeaders, type, body.size());
    if (!IsHead(connection)) {
        mg_write(connection, body.data(), body.size());
    }
}

// "/" and "/-/reload"; anything else goes on (0).
int AnswerPages(mg_connection* connection) {
    const mg_request_info* request = mg_get_request_info(connection);
    if (request == nullptr || request->request_method == nullptr || request->local_uri == nullptr) {
        return 0;
    }
    const std::string method = request->request_method;
    const std::string path = request->local_uri;
    if (path == "/") {
        std::string page;
        {
            const std::lock_guard lock(pagesLock);
            page = pages.landingPage;
        }
        if (page.empty() || (method != "GET" && method != "HEAD")) {
            return 0;
        }
        Answer(connection, 200, "OK", "text/html; charset=utf-8", page);
        return 200;
    }
    if (path != "/-/reload") {
        return 0;
    }
    std::function<std::string()> reload;
    {
        const std::lock_guard lock(pagesLock);
        reload = pages.reload;
    }
    if (!reload) {
        return 0;
    }
    if (method != "POST" && method != "PUT") {
        Answer(connection, 405, "Method Not Allowed", "text/plain; charset=utf-8",
               "Only POST or PUT requests allowed\n");
        return 405;
    }
    const std::string failed = reload();
    if (!failed.empty()) {
        Answer(connection, 500, "Internal Server Error", "text/plain; charset=utf-8",
               "failed to reload config: " + failed + "\n");
        return 500;
    }
    Answer(connection, 200, "OK", "text/plain; charset=utf-8", "");
    return 200;
}

// Every path needs the users' credentials when there are users: 401 with the challenge
// otherwise. Nothing of the request's Authorization header is ever logged.
int RefuseUnauthenticated(mg_connection* connection) {
    std::shared_ptr<const BasicAuth> users;
    {
        const std::lock_guard lock(pagesLock);
        users = auth;
    }
    if (users == nullptr || !users->Required() ||
        users->Check(mg_get_header(connection, "Authorization")) == BasicAuth::Verdict::Allowed) {
        return 0;
    }
    Answer(connection, 401, "Unauthorized", "text/plain; charset=utf-8", "Unauthorized\n",
           "WWW-Authenticate: Basic\r\n");
    return 401;
}

int BeginRequest(mg_connection* connection) {
    if (const int refused = RefuseUnauthenticated(connection); refused != 0) {
        return refused;
    }
    if (const int head = AnswerHead(connection); head != 0) {
        return head;
    }
    return AnswerPages(connection);
}

// civetweb hands over its server context before it would load a certificate of its own;
// 1 tells it the context is ready, -1 that TLS cannot start (and the server with it).
int InitTls(void* context, void* /*server*/) {
    const std::lock_guard lock(tlsLock);
    if (!tlsToSetUp) {
        return -1;
    }
    tlsSetUp = SetUpTls(static_cast<ssl_ctx_st*>(context), *tlsToSetUp);
    return tlsSetUp->ok() ? 1 : -1;
}

CivetCallbacks Callbacks() {
    CivetCallbacks callbacks;
    callbacks.begin_request = BeginRequest;
    callbacks.init_ssl = InitTls;
    return callbacks;
}

} // namespace

// civetweb's master thread accepts connections and queues them (20 at most, then the
// kernel's listen backlog holds the rest); each worker thread takes one connection and waits
// for its request's header lines for request_timeout_ms at most, counted from the moment it
// took it, however slowly they come. A client that connects and sends nothing so holds a
// worker for the whole timeout, and a scrape queued behind K such connections waits about
// K × timeout / workers. 16 workers at 250 ms turn 64 of them away a second: behind 300
// connections held open from one host, each opened again as soon as it is closed, a scrape
// of 256 switches took 4.5 s, within Prometheus's 10 s; with the 2 workers and 10 s of
// before, none came through (docs/performance.md).
//
// A quarter of a second is enough for a scraper's request: it is sent with the connection
// and is there by the time a worker takes it, unless a packet of it was lost. Sending the
// answer has the timeout for each stall, not in all, so a slow reader still gets all of it.
// More workers would make the wait shorter, but each one that has served a scrape keeps tens
// of kilobytes of its stack resident: 16 keep the watcher under its 8 MB (24 reached 7.96).
// The backlog of 1024 keeps a scrape's connection attempt from being dropped, and retried by
// the client only a second or more later, while hundreds wait. Keep-alive stays off
// (civetweb's default): a scraper holds a worker for one answer.
//
// glibc gives each new thread that allocates a malloc arena of its own, up to 8 a core, and
// each arena keeps what the scrapes on its threads freed (the 118 KB answer and its parts):
// once every worker had served scrapes, the watcher of 256 switches held 18 MB instead of
// 8 MB. The process keeps to the one arena it starts with; its threads allocate little, and
// seldom at the same time.
void SetServerPages(ServerPages served) {
    const std::lock_guard lock(pagesLock);
    pages = std::move(served);
}

void SetServerAuth(std::shared_ptr<const BasicAuth> users) {
    const std::lock_guard lock(pagesLock);
    auth = std::move(users);
}

std::optional<TlsSetupOutcome> LastTlsSetup() {
    const std::lock_guard lock(tlsLock);
    return tlsSetUp;
}

// civetweb's "s" after the port makes it a TLS port; it then calls InitTls as it starts.
std::unique_ptr<prometheus::Exposer> StartMetricsServer(const std::string& addressPort,
                                                        const std::optional<TlsServerConfig>& tls) {
    ::mallopt(M_ARENA_MAX, 1);
    static const CivetCallbacks callbacks = Callbacks();
    {
        const std::lock_guard lock(tlsLock);
        tlsToSetUp = tls;
        tlsSetUp.reset();
    }
    return std::make_unique<prometheus::Exposer>(
        std::vector<std::string>{"listening_ports", addressPort + (tls ? "s" : ""), "num_threads",
                                 "16", "request_timeout_ms", "250", "listen_backlog", "1024"},
        &callbacks);
}

} // namespace nelumo::exporter
