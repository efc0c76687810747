#include "server/scored_http.h"

#include <microhttpd.h>

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "protocol/score_check.h"
#include "server/replay_check.h"
#include "server/scored_log.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often the deadlines are looked at: a connection is dropped at most
// this long after its deadline.
constexpr auto REAP_EVERY = std::chrono::milliseconds(100);

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// One TCP connection, from the library's start notice to its close notice.
struct Connection {
  int fd = -1;
  std::string address;                // numeric
  std::atomic<int64_t> deadlineMs{0}; // steady clock; the running request's end at the latest
  bool cut = false;                   // shut down by the deadline (under the server's lock)
  int requests = 0;                   // served so far; only its own request thread touches it
};

// One request, from its request line to its completion notice.
struct Request {
  std::string target;  // path and query as received, undecoded
  std::string body;
  bool headersIn = false;
  bool tooLarge = false;
  std::string method, version;
  Clock::time_point start = Clock::now();
  int status = 0;  // 0 until a reply is queued
  uint64_t bytes = 0;
};

}  // namespace

struct ScoredHttpServer {
  ScoredHttpLimits limits;
  ScoredHandler handler;
  int logFd = -1;
  MHD_Daemon* daemon = nullptr;

  std::mutex lock;  // guards connections, cut and stopping
  std::unordered_set<Connection*> connections;
  bool stopping = false;
  std::condition_variable wake;
  std::thread reaper;
};

namespace {

std::string Address(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  char host[NI_MAXHOST] = "-";
  if (info != nullptr && info->client_addr != nullptr) {
    const socklen_t size =
        info->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (getnameinfo(info->client_addr, size, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
      host[0] = '-', host[1] = '\0';
  }
  return host;
}

Connection* ConnectionOf(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info != nullptr ? static_cast<Connection*>(info->socket_context) : nullptr;
}

void OnConnection(void* cls, MHD_Connection* c, void** context, MHD_ConnectionNotificationCode code) {
  auto* server = static_cast<ScoredHttpServer*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* connection = new Connection;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
    connection->fd = info != nullptr ? info->connect_fd : -1;
    connection->address = Address(c);
    connection->deadlineMs = NowMs() + int64_t(server->limits.requestSeconds) * 1000;
    std::lock_guard<std::mutex> hold(server->lock);
    server->connections.insert(connection);
    *context = connection;
  } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    // The library closes the socket after this notice, so the reaper never
    // shuts down a descriptor that another connection reuses.
    auto* connection = static_cast<Connection*>(*context);
    if (connection == nullptr) return;
    {
      std::lock_guard<std::mutex> hold(server->lock);
      server->connections.erase(connection);
    }
    delete connection;
    *context = nullptr;
  }
}

// Called with the request line's target before the headers are read: the
// only place the library gives the query undecoded.
void* OnRequestLine(void*, const char* uri, MHD_Connection*) {
  auto* request = new Request;
  request->target = uri != nullptr ? uri : "";
  return request;
}

MHD_Result Queue(ScoredHttpServer* server, MHD_Connection* c, Request* request, const ScoreReply& reply) {
  MHD_Response* response = MHD_create_response_from_buffer(
      reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  if (!reply.contentType.empty()) MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
  MHD_add_response_header(response, "Cache-Control", "no-store");
  for (const auto& [name, value] : reply.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
  Connection* connection = ConnectionOf(c);
  if (connection != nullptr && ++connection->requests >= SCORED_KEEP_ALIVE_REQUESTS)
    MHD_add_response_header(response, "Connection", "close");
  const MHD_Result queued = MHD_queue_response(c, unsigned(reply.status), response);
  MHD_destroy_response(response);
  request->status = reply.status;
  request->bytes = request->method == "HEAD" ? 0 : reply.body.size();
  (void)server;
  return queued;
}

ScoreReply TooLarge() {
  ScoreReply reply;
  reply.status = 413;
  reply.contentType = "text/plain; charset=us-ascii";
  reply.body = std::string(SCORE_MARKER_BAD) + " the body is over the limit of " + std::to_string(SCORED_REPLAY_MAX) +
               " bytes\n";
  return reply;
}

// Called once the headers are in, once per piece of body, and once more
// when the whole request is in.
MHD_Result OnRequest(void* cls, MHD_Connection* c, const char*, const char* method, const char* version,
                     const char* upload, size_t* uploadSize, void** context) {
  auto* server = static_cast<ScoredHttpServer*>(cls);
  auto* request = static_cast<Request*>(*context);
  if (request == nullptr) return MHD_NO;
  if (!request->headersIn) {
    request->headersIn = true;
    request->method = method;
    request->version = version;
    // A body announced over the limit is refused before it is read (the
    // library closes the connection after the reply).
    const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (length != nullptr && std::strtoull(length, nullptr, 10) > SCORED_REPLAY_MAX)
      return Queue(server, c, request, TooLarge());
    return MHD_YES;  // the body, if any, comes next ("100 Continue" is the library's)
  }
  if (*uploadSize > 0) {
    if (request->body.size() + *uploadSize > SCORED_REPLAY_MAX) request->tooLarge = true;
    else request->body.append(upload, *uploadSize);
    *uploadSize = 0;
    return MHD_YES;
  }
  if (request->tooLarge) return Queue(server, c, request, TooLarge());
  ScoreRequest in;
  in.method = request->method;
  in.target = request->target;
  in.body = std::move(request->body);
  in.now = int64_t(std::time(nullptr));
  return Queue(server, c, request, server->handler(in));
}

void OnCompleted(void* cls, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
  auto* server = static_cast<ScoredHttpServer*>(cls);
  auto* request = static_cast<Request*>(*context);
  *context = nullptr;
  Connection* connection = ConnectionOf(c);
  // The next request on a kept-alive connection gets a deadline of its own.
  if (connection != nullptr) connection->deadlineMs = NowMs() + int64_t(server->limits.requestSeconds) * 1000;
  if (request == nullptr) return;
  if (request->status != 0 && server->logFd >= 0) {
    ScoredLogEntry entry;
    entry.address = connection != nullptr ? connection->address : "-";
    entry.time = int64_t(std::time(nullptr));
    entry.method = request->method;
    entry.target = request->target;
    entry.version = request->version;
    entry.status = request->status;
    entry.bytes = request->bytes;
    entry.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - request->start).count();
    const std::string line = ScoredLogLine(entry);
    // One write per line: lines of several threads never interleave.
    (void)!write(server->logFd, line.data(), line.size());
  }
  delete request;
}

// Shuts down every connection past its deadline; the library then sees it
// end and closes it on its own thread.
void Reap(ScoredHttpServer* server) {
  std::unique_lock<std::mutex> hold(server->lock);
  while (!server->stopping) {
    server->wake.wait_for(hold, REAP_EVERY);
    const int64_t now = NowMs();
    for (Connection* connection : server->connections) {
      if (connection->cut || connection->fd < 0 || now < connection->deadlineMs) continue;
      shutdown(connection->fd, SHUT_RDWR);
      connection->cut = true;
    }
  }
}

}  // namespace

int ScoredDefaultWorkers() { return std::clamp(int(std::thread::hardware_concurrency()) / 4, 2, 4); }

ScoredHttpServer* ScoredHttpStart(int listenFd, const ScoredHttpLimits& limits, ScoredHandler handler, int logFd,
                                  std::string* error) {
  auto* server = new ScoredHttpServer;
  server->limits = limits;
  server->handler = std::move(handler);
  server->logFd = logFd;
  fcntl(listenFd, F_SETFL, fcntl(listenFd, F_GETFL) | O_NONBLOCK);
  const unsigned workers =
      unsigned(limits.workers > 0 ? std::min(limits.workers, SCORED_WORKERS_MAX) : ScoredDefaultWorkers());
  // The library splits the connection cap over its threads; each gets one at least.
  const unsigned connections = std::max(unsigned(limits.maxConnections), workers);
  server->daemon = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL, 0, nullptr, nullptr, OnRequest, server,
      MHD_OPTION_LISTEN_SOCKET, listenFd,
      MHD_OPTION_THREAD_POOL_SIZE, workers,
      MHD_OPTION_CONNECTION_LIMIT, connections,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, unsigned(std::max(0, limits.maxPerAddress)),
      MHD_OPTION_CONNECTION_TIMEOUT, unsigned(limits.requestSeconds),
      MHD_OPTION_NOTIFY_CONNECTION, OnConnection, server,
      MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, server,
      MHD_OPTION_URI_LOG_CALLBACK, OnRequestLine, server,
      MHD_OPTION_END);
  if (server->daemon == nullptr) {
    *error = "the HTTP library did not start";
    close(listenFd);
    delete server;
    return nullptr;
  }
  server->reaper = std::thread(Reap, server);
  return server;
}

void ScoredHttpStop(ScoredHttpServer* server) {
  if (server == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(server->lock);
    server->stopping = true;
  }
  server->wake.notify_all();
  server->reaper.join();
  MHD_stop_daemon(server->daemon);
  delete server;
}
