// The TCP client's socket calls in a browser page, over fetch.
//
// A page cannot open TCP connections, but everything the client sends is
// one HTTP/1.0 request per connection and everything it reads is the reply,
// so a "socket" here collects the request's bytes, hands the whole request
// to fetch once its head and its Content-Length body are in, and gives the
// reply back as the bytes an HTTP/1.0 server would have sent: the status
// line, an empty line (the reply's headers are not needed and not passed
// on) and at most REPLY_LIMIT bytes of the body, then an orderly end.
//
// Connecting is a HEAD request to the server's root with no-cors (its
// answer is opaque, and needs no CORS header): an answer of any kind is a
// connection made, a network error a refusal, so an unreachable server
// fails within the client's own connection wait, as on the desktop. The
// client's bounded waits stay its own: waitWritable sleeps (and so yields
// to the browser) at most the time it is given, reads never wait, and
// closing a socket aborts what it still has in flight.
//
// Addresses are host and port as the game has them; the scheme is the
// page's own, and port 80 under https is the https port (a page served over
// https cannot reach a plain http server).
#include <emscripten.h>
#include <errno.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/net/net_sockets.h"

// One "answer" of the resolver: the host and the port, nothing looked up.
struct NetAddress {
  char host[256];
  uint16_t port;
};

namespace {

constexpr int SOCKET_CAPACITY = 32;
constexpr int FIRST_DESCRIPTOR = 100;
constexpr size_t REQUEST_LIMIT = 2u << 20;  // head and body, bytes
constexpr int REPLY_LIMIT = 64 << 10;       // body bytes passed on
constexpr uint32_t WAIT_STEP_MS = 5;

// The page's side: one record per socket in Module.vantorNet, keyed by
// descriptor. probe: 0 pending, 1 answered, -1 failed; reply: 0 none or
// pending, 1 complete, -1 failed; bytes and at: the reply as an HTTP/1.0
// server sends it, and how much of it was read.
EM_JS(void, WebNetOpen, (int fd, const char* hostText, int port), {
  var nets = Module.vantorNet || (Module.vantorNet = {});
  var host = UTF8ToString(hostText);
  var https = location.protocol === "https:";
  var named = host.indexOf(":") >= 0 ? "[" + host + "]" : host;
  var plain = port === 80 || port === (https ? 443 : 80);
  var base = (https ? "https://" : "http://") + named + (plain ? "" : ":" + port);
  var s = {base : base, probe : 0, reply : 0, bytes : null, at : 0, control : new AbortController()};
  nets[fd] = s;
  fetch(base + "/", {method : "HEAD", mode : "no-cors", cache : "no-store", credentials : "omit",
                     signal : s.control.signal})
      .then(function() { s.probe = 1; }, function() { s.probe = -1; });
});

EM_JS(int, WebNetProbe, (int fd), {
  var s = Module.vantorNet && Module.vantorNet[fd];
  return s ? s.probe : -1;
});

EM_JS(void, WebNetRequest, (int fd, const char* methodText, const char* pathText, const char* typeText,
                            const uint8_t* body, int bodyBytes, int limit), {
  var s = Module.vantorNet && Module.vantorNet[fd];
  if (!s) return;
  var method = UTF8ToString(methodText);
  var init = {method : method, cache : "no-store", credentials : "omit", signal : s.control.signal,
              headers : {}};
  var type = UTF8ToString(typeText);
  if (type) init.headers["Content-Type"] = type;
  if (method !== "GET" && method !== "HEAD") init.body = HEAPU8.slice(body, body + bodyBytes);
  var head = null;
  var parts = [];
  var kept = 0;
  function finish(state) {
    if (state > 0) {
      var all = new Uint8Array(head.length + kept);
      all.set(head, 0);
      var at = head.length;
      for (var i = 0; i < parts.length; i++) {
        all.set(parts[i], at);
        at += parts[i].length;
      }
      s.bytes = all;
    }
    s.reply = state;
  }
  fetch(s.base + UTF8ToString(pathText), init)
      .then(function(response) {
        var status = "HTTP/1.0 " + response.status + " " + (response.statusText || "") + String.fromCharCode(13, 10, 13, 10);
        head = new TextEncoder().encode(status);
        if (!response.body) return finish(1);
        var reader = response.body.getReader();
        function more() {
          return reader.read().then(function(chunk) {
            if (chunk.done) return finish(1);
            var room = limit - kept;
            var piece = chunk.value.length > room ? chunk.value.subarray(0, room) : chunk.value;
            parts.push(piece);
            kept += piece.length;
            if (kept >= limit) {
              reader.cancel();
              return finish(1);
            }
            return more();
          });
        }
        return more();
      })
      .catch(function() { finish(-1); });
});

// Bytes read (at most count), 0 at the reply's end, -2 while it is still
// coming, -1 when it failed.
EM_JS(int, WebNetTake, (int fd, uint8_t* into, int count, int peek), {
  var s = Module.vantorNet && Module.vantorNet[fd];
  if (!s || s.reply < 0) return -1;
  if (s.reply === 0) return -2;
  var n = Math.min(count, s.bytes.length - s.at);
  if (n <= 0) return 0;
  HEAPU8.set(s.bytes.subarray(s.at, s.at + n), into);
  if (!peek) s.at += n;
  return n;
});

EM_JS(void, WebNetClose, (int fd), {
  var s = Module.vantorNet && Module.vantorNet[fd];
  if (!s) return;
  s.control.abort();
  delete Module.vantorNet[fd];
});

EM_JS(void, WebNetFail, (int fd), {
  var s = Module.vantorNet && Module.vantorNet[fd];
  if (s) s.reply = -1;
});

EM_JS(void, WebNetMove, (int from, int to), {
  var nets = Module.vantorNet || {};
  if (nets[to]) nets[to].control.abort();
  nets[to] = nets[from];
  delete nets[from];
});

// The program's side of a socket: the request as it is being written.
struct Socket {
  bool used = false;
  bool sent = false;  // the request went to fetch; nothing more is taken
  std::vector<uint8_t> request;
};

Socket g_sockets[SOCKET_CAPACITY];

Socket* Find(int fd) {
  const int i = fd - FIRST_DESCRIPTOR;
  if (i < 0 || i >= SOCKET_CAPACITY || !g_sockets[i].used) return nullptr;
  return &g_sockets[i];
}

// The value of header name (lower case, with its colon) in head, into out.
bool HeaderValue(const char* head, const char* name, char* out, size_t capacity) {
  const size_t n = strlen(name);
  for (const char* line = strstr(head, "\r\n"); line && line[2] != '\r'; line = strstr(line + 2, "\r\n")) {
    const char* p = line + 2;
    if (strncasecmp(p, name, n) != 0) continue;
    p += n;
    while (*p == ' ' || *p == '\t') ++p;
    size_t length = 0;
    while (p[length] != '\r' && p[length] != 0) ++length;
    if (length >= capacity) return false;
    memcpy(out, p, length);
    out[length] = 0;
    return true;
  }
  return false;
}

// Once the head and its body are in, the request goes out. A head that is
// no request line of ours fails the socket's reads.
void SendWhenComplete(int fd, Socket& s) {
  const std::vector<uint8_t>& r = s.request;
  const char END[] = "\r\n\r\n";
  size_t headBytes = 0;
  for (size_t i = 0; i + 4 <= r.size(); ++i)
    if (memcmp(&r[i], END, 4) == 0) {
      headBytes = i + 4;
      break;
    }
  if (headBytes == 0) return;
  std::vector<char> head(r.begin(), r.begin() + long(headBytes));
  head.push_back(0);
  char length[16] = "0";
  HeaderValue(head.data(), "content-length:", length, sizeof length);
  const long bodyBytes = strtol(length, nullptr, 10);
  if (bodyBytes < 0 || size_t(bodyBytes) > REQUEST_LIMIT) {
    s.sent = true;
    WebNetFail(fd);
    return;
  }
  if (r.size() < headBytes + size_t(bodyBytes)) return;
  // "METHOD PATH HTTP/1.x"
  char method[16] = {}, path[4096] = {};
  const char* line = head.data();
  const char* space = strchr(line, ' ');
  const char* second = space ? strchr(space + 1, ' ') : nullptr;
  const char* lineEnd = strstr(line, "\r\n");
  s.sent = true;
  if (!space || !second || second > lineEnd || size_t(space - line) >= sizeof method ||
      size_t(second - space - 1) >= sizeof path || space[1] != '/') {
    WebNetFail(fd);
    return;
  }
  memcpy(method, line, size_t(space - line));
  memcpy(path, space + 1, size_t(second - space - 1));
  char type[128] = "";
  HeaderValue(head.data(), "content-type:", type, sizeof type);
  WebNetRequest(fd, method, path, type, r.data() + headBytes, int(bodyBytes), REPLY_LIMIT);
}

NetAddress* Resolve(const char* host, uint16_t port) {
  if (!host || !host[0] || strlen(host) >= sizeof(NetAddress::host) || port == 0) return nullptr;
  auto* a = new NetAddress();
  memcpy(a->host, host, strlen(host) + 1);
  a->port = port;
  return a;
}

NetAddress* Next(NetAddress*) { return nullptr; }
void Release(NetAddress* first) { delete first; }

int Connect(const NetAddress* address, bool* connected) {
  for (int i = 0; i < SOCKET_CAPACITY; ++i) {
    if (g_sockets[i].used) continue;
    g_sockets[i] = Socket();
    g_sockets[i].used = true;
    const int fd = FIRST_DESCRIPTOR + i;
    WebNetOpen(fd, address->host, address->port);
    *connected = false;
    return fd;
  }
  errno = EMFILE;
  return -1;
}

int WaitWritable(int socket, uint32_t milliseconds) {
  if (!Find(socket)) {
    errno = EBADF;
    return -1;
  }
  uint32_t waited = 0;
  while (WebNetProbe(socket) == 0) {
    if (waited >= milliseconds) return 0;
    const uint32_t step = milliseconds - waited < WAIT_STEP_MS ? milliseconds - waited : WAIT_STEP_MS;
    emscripten_sleep(step);
    waited += step;
  }
  return 1;
}

int ConnectResult(int socket) {
  if (!Find(socket)) return -1;
  const int probe = WebNetProbe(socket);
  return probe > 0 ? 0 : probe < 0 ? ECONNREFUSED : -1;
}

bool MoveTo(int from, int to) {
  Socket* source = Find(from);
  const int i = to - FIRST_DESCRIPTOR;
  if (!source || i < 0 || i >= SOCKET_CAPACITY || from == to) return false;
  g_sockets[i] = *source;
  *source = Socket();
  source->used = true;  // the caller still closes from
  WebNetMove(from, to);
  return true;
}

void SetBlocking(int, bool) {}

int64_t Send(int socket, const void* bytes, size_t count, bool) {
  Socket* s = Find(socket);
  if (!s) {
    errno = EBADF;
    return -1;
  }
  if (s->sent) {
    errno = EPIPE;
    return -1;
  }
  if (count > REQUEST_LIMIT - s->request.size()) {
    errno = EMSGSIZE;
    return -1;
  }
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  s->request.insert(s->request.end(), b, b + count);
  SendWhenComplete(socket, *s);
  return int64_t(count);
}

int64_t Receive(int socket, void* bytes, size_t count, bool peek) {
  if (!Find(socket)) {
    errno = EBADF;
    return -1;
  }
  const int got = WebNetTake(socket, static_cast<uint8_t*>(bytes), count > 65536 ? 65536 : int(count), peek);
  if (got >= 0) return got;
  errno = got == -2 ? EAGAIN : ECONNRESET;
  return -1;
}

void Shutdown(int) {}

void Close(int socket) {
  Socket* s = Find(socket);
  if (!s) return;
  WebNetClose(socket);
  *s = Socket();
}

}  // namespace

NetSockets NetSocketsBackend() {
  return {Resolve, Next, Release, Connect, WaitWritable, ConnectResult, MoveTo, SetBlocking, Send, Receive,
          Shutdown, Close};
}
