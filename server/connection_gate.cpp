#include "server/connection_gate.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "server/request_head.h"
#include "server/replay_check.h"
#include "server/scored_log.h"

namespace {

// After a refusal the connection is read and dropped for this long at
// most, so the reply is not lost to a reset while the client still sends.
constexpr int64_t LINGER_MS = 1000;
constexpr size_t LINGER_BYTES_MAX = 1 << 20;
// Accepting pauses this long when the process is out of descriptors or
// memory, instead of spinning on a listening socket that stays readable.
constexpr int64_t ACCEPT_PAUSE_MS = 100;
// Connections accepted in one go before waiting ones are read again.
constexpr int ACCEPT_BATCH = 256;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One accepted connection, until it is handed over or closed.
struct Pending {
  int fd = -1;  // -1 once closed (the record lives to the end of the event batch)
  sockaddr_storage address = {};
  socklen_t addressSize = 0;
  int64_t acceptedMs = 0;
  int64_t closeAtMs = 0;  // the request deadline, or the end of a refusal's linger
  ClientShares::Place* place = nullptr;
  bool lingering = false;
  size_t discarded = 0;   // bytes read and dropped while lingering
  Pending* prev = nullptr;
  Pending* next = nullptr;
};

// Pending connections in the order of their closeAtMs (which grows with
// the order they are put in).
struct Queue {
  Pending* first = nullptr;
  Pending* last = nullptr;

  void Push(Pending* p) {
    p->prev = last;
    p->next = nullptr;
    (last != nullptr ? last->next : first) = p;
    last = p;
  }
  void Remove(Pending* p) {
    (p->prev != nullptr ? p->prev->next : first) = p->next;
    (p->next != nullptr ? p->next->prev : last) = p->prev;
    p->prev = p->next = nullptr;
  }
};

const char* ReasonPhrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
  }
}

std::string HttpDate() {
  const time_t now = time(nullptr);
  tm utc = {};
  gmtime_r(&now, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

std::string NumericAddress(const sockaddr_storage& address, socklen_t size) {
  char host[NI_MAXHOST] = "-";
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), size, host, sizeof host, nullptr, 0,
                  NI_NUMERICHOST) != 0)
    return "-";
  return host;
}

}  // namespace

struct ConnectionGate {
  int listenFd = -1;
  int epollFd = -1;
  int wakeFd = -1;  // an eventfd: written to stop the thread
  ClientShares* shares = nullptr;
  int64_t requestMs = 0;
  GateReceiver receiver;
  int logFd = -1;
  std::thread thread;

  Queue waiting;    // by accept
  Queue lingering;  // by refusal
  std::vector<Pending*> closed;  // freed at the end of each event batch
  int64_t acceptPausedUntil = 0;
  std::vector<char> peek = std::vector<char>(SCORED_HEAD_MAX + 1);

  void Run();
  void Accept(int64_t now);
  void Read(Pending* p, uint32_t events, int64_t now);
  void Refuse(Pending* p, const RequestHead& head, int64_t now);
  void HandOver(Pending* p);
  void Close(Pending* p);
  void Log(const Pending* p, const RequestHead& head, size_t bytes);
};

namespace {
// The epoll tags of the two descriptors that are no connection.
char LISTEN_TAG, WAKE_TAG;
}  // namespace

void ConnectionGate::Close(Pending* p) {
  if (p->fd < 0) return;
  (p->lingering ? lingering : waiting).Remove(p);
  shares->Leave(p->place);
  p->place = nullptr;
  close(p->fd);
  p->fd = -1;
  closed.push_back(p);
}

void ConnectionGate::Log(const Pending* p, const RequestHead& head, size_t bytes) {
  if (logFd < 0) return;
  ScoredLogEntry entry;
  entry.address = NumericAddress(p->address, p->addressSize);
  entry.time = int64_t(std::time(nullptr));
  entry.method = head.method.empty() ? "-" : head.method;
  entry.target = head.target.empty() ? "-" : head.target;
  entry.version = head.version.empty() ? "-" : head.version;
  entry.status = head.status;
  entry.bytes = bytes;
  const std::string line = ScoredLogLine(entry);
  (void)!write(logFd, line.data(), line.size());
}

// The reply is one short write into an empty socket buffer; the
// connection then only reads what the client still sends, and closes.
void ConnectionGate::Refuse(Pending* p, const RequestHead& head, int64_t now) {
  const std::string body = head.status == 413 ? std::string(SCORE_MARKER_BAD) + " the body is over the limit of " +
                                                    std::to_string(SCORED_REPLAY_MAX) + " bytes\n"
                                              : "bad request: " + head.reason + "\n";
  std::string reply = "HTTP/1.1 " + std::to_string(head.status) + " " + ReasonPhrase(head.status) +
                      "\r\nDate: " + HttpDate() +
                      "\r\nConnection: close\r\nContent-Type: text/plain; charset=us-ascii"
                      "\r\nX-Content-Type-Options: nosniff\r\nContent-Security-Policy: default-src 'none'"
                      "\r\nCache-Control: no-store\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n";
  if (head.method != "HEAD") reply += body;
  (void)!send(p->fd, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  shutdown(p->fd, SHUT_WR);
  Log(p, head, head.method == "HEAD" ? 0 : body.size());
  waiting.Remove(p);
  p->lingering = true;
  p->closeAtMs = now + LINGER_MS;
  lingering.Push(p);
  Read(p, 0, now);  // the head, still on the socket, goes at once
}

void ConnectionGate::HandOver(Pending* p) {
  epoll_ctl(epollFd, EPOLL_CTL_DEL, p->fd, nullptr);
  waiting.Remove(p);
  shares->Serve(p->place);
  GateHandoff handoff;
  handoff.fd = p->fd;
  handoff.address = p->address;
  handoff.addressSize = p->addressSize;
  handoff.addressText = NumericAddress(p->address, p->addressSize);
  handoff.acceptedMs = p->acceptedMs;
  handoff.place = p->place;
  p->fd = -1;
  p->place = nullptr;
  closed.push_back(p);
  receiver(std::move(handoff));
}

void ConnectionGate::Read(Pending* p, uint32_t events, int64_t now) {
  if (p->lingering) {
    for (;;) {
      const ssize_t n = recv(p->fd, peek.data(), peek.size(), 0);
      if (n > 0) {
        p->discarded += size_t(n);
        if (p->discarded <= LINGER_BYTES_MAX) continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      }
      Close(p);
      return;
    }
  }
  int queued = 0;
  if (ioctl(p->fd, FIONREAD, &queued) != 0) queued = 0;
  const size_t want = std::clamp(size_t(std::max(queued, 1)), size_t(1), peek.size());
  const ssize_t n = recv(p->fd, peek.data(), want, MSG_PEEK);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) {  // closed before a whole head, or failed
    Close(p);
    return;
  }
  const size_t end = FindHeadEnd(peek.data(), size_t(n));
  if (end == 0) {
    if (size_t(n) > SCORED_HEAD_MAX) {
      RequestHead head;
      head.status = 431;
      head.reason = "the request's head is over " + std::to_string(SCORED_HEAD_MAX) + " bytes";
      Refuse(p, head, now);
    } else if (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
      Close(p);  // the client sends no more, and no whole head came
    }
    return;
  }
  const RequestHead head = CheckRequestHead(peek.data(), end);
  if (head.status != 0) {
    Refuse(p, head, now);
    return;
  }
  HandOver(p);
}

void ConnectionGate::Accept(int64_t now) {
  for (int k = 0; k < ACCEPT_BATCH; ++k) {
    sockaddr_storage address = {};
    socklen_t size = sizeof address;
    const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
        acceptPausedUntil = now + ACCEPT_PAUSE_MS;
      }
      return;  // EAGAIN, or a connection that failed before it was taken
    }
    auto* p = new Pending;
    p->fd = fd;
    p->address = address;
    p->addressSize = size;
    p->acceptedMs = now;
    p->closeAtMs = now + requestMs;
    void* displaced = nullptr;
    p->place = shares->Take(ClientKeyOf(reinterpret_cast<const sockaddr*>(&address), size), p, &displaced);
    if (displaced != nullptr) {
      auto* gone = static_cast<Pending*>(displaced);
      gone->place = nullptr;  // taken over already
      Close(gone);
    }
    if (p->place == nullptr) {  // over a cap: closed at once
      close(fd);
      delete p;
      continue;
    }
    epoll_event event = {};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    event.data.ptr = p;
    if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
      shares->Leave(p->place);
      close(fd);
      delete p;
      continue;
    }
    waiting.Push(p);
  }
}

void ConnectionGate::Run() {
  std::vector<epoll_event> events(512);
  for (;;) {
    int64_t now = NowMs();
    for (Queue* queue : {&waiting, &lingering})
      while (queue->first != nullptr && queue->first->closeAtMs <= now) Close(queue->first);
    if (acceptPausedUntil != 0 && now >= acceptPausedUntil) {
      epoll_event event = {};
      event.events = EPOLLIN;
      event.data.ptr = &LISTEN_TAG;
      epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &event);
      acceptPausedUntil = 0;
    }
    for (Pending* p : closed) delete p;
    closed.clear();

    int64_t next = now + 1000;
    for (Queue* queue : {&waiting, &lingering})
      if (queue->first != nullptr) next = std::min(next, queue->first->closeAtMs);
    if (acceptPausedUntil != 0) next = std::min(next, acceptPausedUntil);
    const int n = epoll_wait(epollFd, events.data(), int(events.size()), int(std::max<int64_t>(0, next - now)));
    now = NowMs();
    for (int k = 0; k < n; ++k) {
      void* tag = events[size_t(k)].data.ptr;
      if (tag == &WAKE_TAG) return;
      if (tag == &LISTEN_TAG) {
        Accept(now);
        continue;
      }
      auto* p = static_cast<Pending*>(tag);
      if (p->fd >= 0) Read(p, events[size_t(k)].events, now);
    }
  }
}

ConnectionGate* ConnectionGateStart(int listenFd, ClientShares* shares, int requestSeconds, GateReceiver receiver,
                                    int logFd, std::string* error) {
  auto* gate = new ConnectionGate;
  gate->listenFd = listenFd;
  gate->shares = shares;
  gate->requestMs = int64_t(requestSeconds) * 1000;
  gate->receiver = std::move(receiver);
  gate->logFd = logFd;
  fcntl(listenFd, F_SETFL, fcntl(listenFd, F_GETFL) | O_NONBLOCK);
  gate->epollFd = epoll_create1(EPOLL_CLOEXEC);
  gate->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event listen = {}, wake = {};
  listen.events = EPOLLIN;
  listen.data.ptr = &LISTEN_TAG;
  wake.events = EPOLLIN;
  wake.data.ptr = &WAKE_TAG;
  if (gate->epollFd < 0 || gate->wakeFd < 0 || epoll_ctl(gate->epollFd, EPOLL_CTL_ADD, listenFd, &listen) != 0 ||
      epoll_ctl(gate->epollFd, EPOLL_CTL_ADD, gate->wakeFd, &wake) != 0) {
    *error = std::string("cannot wait for connections: ") + std::strerror(errno);
    if (gate->epollFd >= 0) close(gate->epollFd);
    if (gate->wakeFd >= 0) close(gate->wakeFd);
    close(listenFd);
    delete gate;
    return nullptr;
  }
  gate->thread = std::thread([gate] { gate->Run(); });
  return gate;
}

void ConnectionGateStop(ConnectionGate* gate) {
  if (gate == nullptr) return;
  const uint64_t one = 1;
  (void)!write(gate->wakeFd, &one, sizeof one);
  gate->thread.join();
  for (Queue* queue : {&gate->waiting, &gate->lingering})
    while (queue->first != nullptr) gate->Close(queue->first);
  for (Pending* p : gate->closed) delete p;
  close(gate->listenFd);
  close(gate->epollFd);
  close(gate->wakeFd);
  delete gate;
}
