#include "server/scored_http.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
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
#include <unordered_map>
#include <unordered_set>

#include "protocol/daily_entry.h"
#include "protocol/score_check.h"
#include "server/client_shares.h"
#include "server/connection_gate.h"
#include "server/replay_check.h"
#include "server/scored_log.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often the deadlines are looked at: a connection is dropped at most
// this long after its deadline.
constexpr auto REAP_EVERY = std::chrono::milliseconds(100);

// Reply bodies up to this size (a marker line, the page, the JSON list:
// bounded by the table's rows) are not counted in the body memory, so
// the answers that matter most never fail for it; replay downloads are.
constexpr size_t REPLY_UNCOUNTED_MAX = 64 * 1024;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// One TCP connection served by the library, from its start notice to its
// close notice.
struct Connection {
  int fd = -1;
  std::string address;                // numeric
  std::string client;                 // the address or its IPv6 /64 (ClientKeyText)
  std::atomic<int64_t> deadlineMs{0}; // steady clock; the end of its request at the latest
  bool cut = false;                   // shut down by the deadline (under the server's lock)
  ClientShares::Place* place = nullptr;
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
  int64_t held = 0;  // bytes of the body memory this request holds
  // A check: the connection is suspended from its hand-over to the pool
  // until its reply is here (written by the check thread before it
  // resumes the connection; the library's resuming orders the two).
  bool suspended = false;
  ScoreReply checkReply;
};

// The body memory: bytes every request holds, under one bound.
class BodyMemory {
 public:
  explicit BodyMemory(int64_t bound) : bound_(bound) {}
  bool Take(int64_t bytes) {
    int64_t used = used_.load();
    do {
      if (used + bytes > bound_) return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
  }
  void Give(int64_t bytes) { used_ -= bytes; }

 private:
  const int64_t bound_;
  std::atomic<int64_t> used_{0};
};

}  // namespace

struct ScoredHttpServer {
  ScoredHttpLimits limits;
  ScoredHandler handler;
  int logFd = -1;
  MHD_Daemon* daemon = nullptr;
  int privateFd = -1;  // the library's own listening socket, closed after it stops
  ClientShares shares;
  BodyMemory bodies;
  ConnectionGate* gate = nullptr;
  CheckPool checks;

  std::mutex lock;  // guards connections, arriving, cut and stopping
  std::unordered_set<Connection*> connections;
  std::unordered_map<int, GateHandoff> arriving;  // handed to the library, by descriptor, until it starts them
  bool stopping = false;
  std::condition_variable wake;
  std::thread reaper;

  ScoredHttpServer(const ScoredHttpLimits& l)
      : limits(l), shares(l.maxConnections, std::max(0, l.maxPerAddress)), bodies(l.bodyMemory), checks(l.checks) {}
};

namespace {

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
    int64_t accepted = NowMs();
    std::lock_guard<std::mutex> hold(server->lock);
    auto handed = server->arriving.find(connection->fd);
    if (handed != server->arriving.end()) {
      connection->address = std::move(handed->second.addressText);
      connection->client = ClientKeyText(ClientKeyOf(reinterpret_cast<const sockaddr*>(&handed->second.address),
                                                     handed->second.addressSize));
      connection->place = handed->second.place;
      accepted = handed->second.acceptedMs;
      server->arriving.erase(handed);
    } else {
      connection->address = "-";
      connection->client = "-";
    }
    // The deadline runs from the accept in the gate.
    connection->deadlineMs = accepted + int64_t(server->limits.requestSeconds) * 1000;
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
    server->shares.Leave(connection->place);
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

ScoreReply PlainReply(int status, const std::string& body) {
  ScoreReply reply;
  reply.status = status;
  reply.contentType = "text/plain; charset=us-ascii";
  reply.body = body;
  return reply;
}

ScoreReply TooLarge() {
  return PlainReply(413, std::string(SCORE_MARKER_BAD) + " the body is over the limit of " +
                             std::to_string(SCORED_REPLAY_MAX) + " bytes\n");
}

// No marker: the game reports it and tries again later.
ScoreReply Busy() { return PlainReply(503, "the server holds all the bodies it can, try again later\n"); }
ScoreReply ChecksBusy() { return PlainReply(503, "the server is checking all the replays it can, try again later\n"); }
ScoreReply ClientChecksBusy() {
  return PlainReply(429, "replays from this address are being checked, send this one when they are done\n");
}
ScoreReply ClientChecksSpent(int64_t retryAfterMs) {
  const int64_t seconds = (retryAfterMs + 999) / 1000;
  ScoreReply reply = PlainReply(429, "this address sent all the replays it may in a minute, send this one in " +
                                         std::to_string(seconds) + " s\n");
  reply.headers.emplace_back("Retry-After", std::to_string(seconds));
  return reply;
}
ScoreReply Stopping() { return PlainReply(503, "the server is stopping, try again later\n"); }

MHD_Result Queue(MHD_Connection* c, Request* request, const ScoreReply& reply) {
  MHD_Response* response = MHD_create_response_from_buffer(
      reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  if (!reply.contentType.empty()) MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
  MHD_add_response_header(response, "Cache-Control", "no-store");
  for (const auto& [name, value] : reply.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
  // One request per connection: every head the library reads has passed
  // the gate's check.
  MHD_add_response_header(response, "Connection", "close");
  const MHD_Result queued = MHD_queue_response(c, unsigned(reply.status), response);
  MHD_destroy_response(response);
  request->status = reply.status;
  request->bytes = request->method == "HEAD" ? 0 : reply.body.size();
  return queued;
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
    // A body announced over the limit is refused before it is read, and
    // so is one the body memory cannot hold now (the library closes the
    // connection after the reply). A chunked body, of no announced
    // length, is counted at the limit.
    int64_t announced = 0;
    const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (length != nullptr) {
      const unsigned long long value = std::strtoull(length, nullptr, 10);
      if (value > SCORED_REPLAY_MAX) return Queue(c, request, TooLarge());
      announced = int64_t(value);
    } else if (MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING) != nullptr) {
      announced = int64_t(SCORED_REPLAY_MAX);
    }
    if (announced > 0) {
      if (!server->bodies.Take(announced)) return Queue(c, request, Busy());
      request->held = announced;
      request->body.reserve(size_t(announced));
    }
    return MHD_YES;  // the body, if any, comes next ("100 Continue" is the library's)
  }
  if (*uploadSize > 0) {
    if (request->body.size() + *uploadSize > size_t(request->held)) request->tooLarge = true;
    else request->body.append(upload, *uploadSize);
    *uploadSize = 0;
    return MHD_YES;
  }
  if (request->tooLarge) return Queue(c, request, TooLarge());
  // Back from the check pool: its reply is here.
  if (request->suspended) return Queue(c, request, request->checkReply);
  ScoreRequest in;
  in.method = request->method;
  in.target = request->target;
  in.body = std::move(request->body);
  in.now = int64_t(std::time(nullptr));
  const Connection* connection = ConnectionOf(c);
  in.client = connection != nullptr ? connection->client : "-";
  if (ScoreRequestIsCheck(in)) {
    // Set aside before the job can finish: the pool's thread resumes it
    // once the reply is written, and the library calls this again.
    request->suspended = true;
    MHD_suspend_connection(c);
    const std::string client = in.client;
    const bool daily = in.target.compare(0, in.target.find('?'), DAILY_ENTRY_PATH) == 0;
    auto job = [server, c, request, in = std::move(in)](bool cancelled) {
      request->checkReply = cancelled ? Stopping() : server->handler(in);
      MHD_resume_connection(c);
    };
    int64_t retryAfterMs = 0;
    const CheckAdmit admitted = server->checks.Submit(client, std::move(job), NowMs(), &retryAfterMs);
    if (admitted != CHECK_ADMITTED) {
      request->checkReply = admitted == CHECK_CLIENT_FULL   ? ClientChecksBusy()
                            : admitted == CHECK_CLIENT_RATE ? ClientChecksSpent(retryAfterMs)
                                                            : ChecksBusy();
      // The day's entries are refused with a marker (protocol/daily_entry.h),
      // and a wait to try again after.
      if (daily && request->checkReply.status == 429) {
        request->checkReply.body = std::string(SCORE_MARKER_BAD) + " " + request->checkReply.body;
        if (request->checkReply.headers.empty()) request->checkReply.headers.emplace_back("Retry-After", "1");
      }
      MHD_resume_connection(c);
    }
    return MHD_YES;
  }
  ScoreReply reply = server->handler(in);
  in.body = std::string();  // the upload's memory goes before the reply's comes
  if (reply.body.size() > REPLY_UNCOUNTED_MAX) {
    const int64_t size = int64_t(reply.body.size());
    if (!server->bodies.Take(size)) return Queue(c, request, Busy());
    request->held += size;
  }
  return Queue(c, request, reply);
}

void OnCompleted(void* cls, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
  auto* server = static_cast<ScoredHttpServer*>(cls);
  auto* request = static_cast<Request*>(*context);
  *context = nullptr;
  if (request == nullptr) return;
  server->bodies.Give(request->held);
  Connection* connection = ConnectionOf(c);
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
    // A connection the library took and never started (it failed on its
    // own) gives its place back once its deadline is long past.
    const int64_t stale = int64_t(server->limits.requestSeconds) * 2000;
    for (auto at = server->arriving.begin(); at != server->arriving.end();) {
      if (now - at->second.acceptedMs < stale) {
        ++at;
        continue;
      }
      server->shares.Leave(at->second.place);
      at = server->arriving.erase(at);
    }
  }
}

// The library insists on a listening socket of its own; it gets one on
// loopback that nobody is told of, and gives it back at once (it accepts
// nothing: connections come from the gate). It may be closed only once the
// library has stopped.
int PrivateListener() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Hands a connection from the gate to the library.
void Receive(ScoredHttpServer* server, GateHandoff&& handoff) {
  const int fd = handoff.fd;
  const sockaddr_storage address = handoff.address;
  const socklen_t size = handoff.addressSize;
  ClientShares::Place* place = handoff.place;
  {
    std::lock_guard<std::mutex> hold(server->lock);
    auto stale = server->arriving.find(fd);
    if (stale != server->arriving.end()) {  // never started; its descriptor was closed and is in use again
      server->shares.Leave(stale->second.place);
      server->arriving.erase(stale);
    }
    server->arriving.emplace(fd, std::move(handoff));
  }
  if (MHD_add_connection(server->daemon, fd, reinterpret_cast<const sockaddr*>(&address), size) == MHD_YES) return;
  // The library closed it and never started it.
  {
    std::lock_guard<std::mutex> hold(server->lock);
    server->arriving.erase(fd);
  }
  server->shares.Leave(place);
}

}  // namespace

int ScoredDefaultWorkers() { return std::clamp(int(std::thread::hardware_concurrency()) / 4, 2, 4); }

ScoredHttpServer* ScoredHttpStart(int listenFd, const ScoredHttpLimits& limits, ScoredHandler handler, int logFd,
                                  std::string* error) {
  auto* server = new ScoredHttpServer(limits);
  server->handler = std::move(handler);
  server->logFd = logFd;
  const unsigned workers =
      unsigned(limits.workers > 0 ? std::min(limits.workers, SCORED_WORKERS_MAX) : ScoredDefaultWorkers());
  // The caps are the gate's; the library's own, which it splits over its
  // threads, only has to be above them, also while closed connections
  // still count until their thread cleans up.
  const unsigned connections = unsigned(std::max(limits.maxConnections, 1)) * 2 + workers;
  const int privateFd = PrivateListener();
  if (privateFd >= 0)
    server->daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
        nullptr, OnRequest, server,
        MHD_OPTION_LISTEN_SOCKET, privateFd,
        MHD_OPTION_THREAD_POOL_SIZE, workers,
        MHD_OPTION_CONNECTION_LIMIT, connections,
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(limits.requestSeconds),
        MHD_OPTION_NOTIFY_CONNECTION, OnConnection, server,
        MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, server,
        MHD_OPTION_URI_LOG_CALLBACK, OnRequestLine, server,
        MHD_OPTION_END);
  if (server->daemon == nullptr) {
    *error = "the HTTP library did not start";
    if (privateFd >= 0) close(privateFd);
    close(listenFd);
    delete server;
    return nullptr;
  }
  server->privateFd = MHD_quiesce_daemon(server->daemon);
  server->reaper = std::thread(Reap, server);
  server->gate = ConnectionGateStart(
      listenFd, &server->shares, limits.requestSeconds,
      [server](GateHandoff&& handoff) { Receive(server, std::move(handoff)); }, logFd, error);
  if (server->gate == nullptr) {
    ScoredHttpStop(server);
    return nullptr;
  }
  return server;
}

void ScoredHttpStop(ScoredHttpServer* server) {
  if (server == nullptr) return;
  ConnectionGateStop(server->gate);
  {
    std::lock_guard<std::mutex> hold(server->lock);
    server->stopping = true;
  }
  server->wake.notify_all();
  server->reaper.join();
  // Every suspended connection is resumed (its check answered) before the
  // library stops, as it must be.
  server->checks.Stop();
  MHD_stop_daemon(server->daemon);
  if (server->privateFd >= 0) close(server->privateFd);
  // Handed over but never started: their places go with them.
  for (auto& [fd, handoff] : server->arriving) server->shares.Leave(handoff.place);
  delete server;
}
