#include "engine/net/net.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/net/net_sockets.h"
#include "engine/os/os_environment.h"
#include "tests/support/loopback.h"

namespace {

// Counts the sleeps instead of sleeping, so the receive waits cost no time;
// the clock moves by the sleeps alone (and by Advance).
class CountingOs : public OSEnvironment {
 public:
  uint32_t OsClock() override { return slept + advanced; }
  void OsSleep(uint32_t milliseconds) override {
    ++sleeps;
    slept += milliseconds;
  }
  void Advance(uint32_t milliseconds) { advanced += milliseconds; }
  int sleeps = 0;
  uint32_t slept = 0;
  uint32_t advanced = 0;
};

// Bytes waiting to be read on a socket.
int Queued(int fd) {
  int count = 0;
  return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

// Writes one line without end into fd until its socket holds no more; the
// count written.
size_t FillWithoutLineEnd(int fd) {
  const std::string piece(4096, 'x');
  size_t written = 0;
  ssize_t n;
  while ((n = send(fd, piece.data(), piece.size(), MSG_DONTWAIT | MSG_NOSIGNAL)) > 0) written += size_t(n);
  return written;
}

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OsInstall(&os_);
    ASSERT_TRUE(NetStart());
  }
  void TearDown() override {
    NetStop();
    OsInstall(nullptr);
    for (int fd : peers_) close(fd);
  }
  // A client handle and the peer's descriptor of one loopback connection.
  NetHandle Open(int* peer) {
    NetHandle handle = NetConnect("127.0.0.1", listener_.port());
    *peer = listener_.Accept();
    if (*peer >= 0) peers_.push_back(*peer);
    return handle;
  }

  CountingOs os_;
  Listener listener_;
  std::vector<int> peers_;
};

}  // namespace

TEST_F(NetTest, ReceiveLineCases) {
  struct Case {
    const char* name;
    std::string bytes;
    bool peerCloses;
    int32_t maximum;
    std::vector<std::pair<int32_t, std::string>> lines;  // then -1
  };
  static const Case cases[] = {
      {"long line cut, rest consumed", "ABCDEFGHIJ\r\nK\r\n", false, 4, {{4, "ABCD"}, {1, "K"}}},
      {"CR LF gives one line per call", "one\r\ntwo\r\n", false, 50, {{3, "one"}, {3, "two"}}},
      {"blank line after a skipped line end", "a\r\n\r\nb\r\n", false, 50, {{1, "a"}, {0, ""}, {1, "b"}}},
      {"LF alone ends lines", "x\ny\n", false, 50, {{1, "x"}, {1, "y"}}},
      {"maximum zero stores nothing", "abc\r\n", false, 0, {{0, ""}}},
      {"unterminated line before close", "HTTP/1.0 200 OK\r\ntail", true, 50, {{15, "HTTP/1.0 200 OK"}, {4, "tail"}}},
      {"exactly the maximum", "12345\r\n", false, 5, {{5, "12345"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int peer;
    NetHandle handle = Open(&peer);
    ASSERT_NE(handle, 0);
    ASSERT_GE(peer, 0);
    SendAll(peer, c.bytes);
    if (c.peerCloses) shutdown(peer, SHUT_WR);
    ASSERT_TRUE(WaitReadable(handle));
    std::vector<char> line(size_t(c.maximum) + 1, 'z');
    for (const auto& expected : c.lines) {
      EXPECT_EQ(NetReceiveLine(handle, line.data(), c.maximum), expected.first);
      EXPECT_EQ(std::string(line.data()), expected.second);
    }
    EXPECT_EQ(NetReceiveLine(handle, line.data(), c.maximum), -1);
    EXPECT_EQ(line[0], 0);
    NetClose(handle);
  }
}

TEST_F(NetTest, ReceiveLineDoesNotWaitWhenNothingArrived) {
  int peer;
  NetHandle handle = Open(&peer);
  ASSERT_NE(handle, 0);
  char line[16] = "stale";
  EXPECT_EQ(NetReceiveLine(handle, line, 15), -1);
  EXPECT_EQ(line[0], 0);
  EXPECT_EQ(os_.sleeps, 0);
}

TEST_F(NetTest, ReceiveLineWaitsTenStepsForAnUnfinishedLine) {
  int peer;
  NetHandle handle = Open(&peer);
  SendAll(peer, "par");
  ASSERT_TRUE(WaitReadable(handle));
  char line[16];
  EXPECT_EQ(NetReceiveLine(handle, line, 15), 3);
  EXPECT_STREQ(line, "par");
  EXPECT_EQ(os_.sleeps, NET_WAIT_STEPS);
  EXPECT_EQ(os_.slept, NET_WAIT_STEPS * NET_WAIT_STEP_MS);
  // The rest of the line arrives later and reads as a line of its own.
  SendAll(peer, "t two\r\n");
  ASSERT_TRUE(WaitReadable(handle));
  EXPECT_EQ(NetReceiveLine(handle, line, 15), 5);
  EXPECT_STREQ(line, "t two");
}

// A peer sending one line without end: a call reads the line's maximum and
// NET_LINE_DROP_BYTES more, then gives what it stored, without waiting.
TEST_F(NetTest, ReceiveLineReadsABoundedPartOfALineThatNeverEnds) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  peers_.push_back(pair[1]);
  NetHandle handle = NetAdopt(pair[0]);
  ASSERT_EQ(handle, pair[0]);
  const size_t written = FillWithoutLineEnd(pair[1]);
  ASSERT_GT(written, size_t(15 + NET_LINE_DROP_BYTES + 4096));
  char line[16];
  EXPECT_EQ(NetReceiveLine(handle, line, 15), 15);
  EXPECT_STREQ(line, "xxxxxxxxxxxxxxx");
  EXPECT_EQ(os_.sleeps, 0);
  EXPECT_EQ(Queued(handle), int(written) - 15 - NET_LINE_DROP_BYTES);
}

TEST_F(NetTest, OnlyALeftoverLineEndWaitingGivesNoLine) {
  int peer;
  NetHandle handle = Open(&peer);
  SendAll(peer, "\n");
  ASSERT_TRUE(WaitReadable(handle));
  char line[8];
  EXPECT_EQ(NetReceiveLine(handle, line, 7), -1);
  EXPECT_EQ(os_.sleeps, NET_WAIT_STEPS);
}

TEST_F(NetTest, TableHoldsThirtyTwoConnections) {
  std::vector<NetHandle> handles;
  for (int i = 0; i < NET_MAX_CONNECTIONS; ++i) {
    int peer;
    NetHandle handle = Open(&peer);
    ASSERT_GT(handle, 0) << "connection " << i;
    handles.push_back(handle);
  }
  EXPECT_EQ(NetOpenCount(), NET_MAX_CONNECTIONS);
  EXPECT_EQ(NetConnect("127.0.0.1", listener_.port()), 0);
  NetClose(handles[5]);
  EXPECT_EQ(NetOpenCount(), NET_MAX_CONNECTIONS - 1);
  int peer;
  EXPECT_GT(Open(&peer), 0);
  NetStop();
  EXPECT_EQ(NetOpenCount(), 0);
  EXPECT_FALSE(NetStarted());
}

TEST_F(NetTest, NothingWorksBeforeStart) {
  NetStop();
  EXPECT_EQ(NetConnect("127.0.0.1", listener_.port()), 0);
  NetStop();  // a second stop does nothing
  EXPECT_FALSE(NetStarted());
  EXPECT_EQ(NetOpenCount(), 0);
}

TEST_F(NetTest, FailedConnectionsLeaveTheSlotFree) {
  uint16_t unused;
  {
    Listener gone;
    unused = gone.port();
  }  // nobody listens there any more
  EXPECT_EQ(NetConnect("127.0.0.1", unused), 0);
  EXPECT_EQ(NetConnect("", 80), 0);
  EXPECT_EQ(NetConnect(nullptr, 80), 0);
  EXPECT_EQ(NetOpenCount(), 0);
}

TEST_F(NetTest, ConnectingWithoutWaiting) {
  NetHandle handle = NetConnectStart("127.0.0.1", listener_.port());
  ASSERT_GT(handle, 0);
  EXPECT_EQ(NetConnectWait(handle, 2000), NET_CONNECT_READY);
  EXPECT_EQ(NetConnectWait(handle, 0), NET_CONNECT_READY);  // and stays so
  EXPECT_EQ(fcntl(handle, F_GETFL) & O_NONBLOCK, 0);        // a plain blocking connection from then on
  int peer = listener_.Accept();
  EXPECT_GE(peer, 0);
  peers_.push_back(peer);
  NetClose(handle);

  // A name; where "localhost" names ::1 first, nobody listens there and the
  // next address takes over on the same handle.
  handle = NetConnectStart("localhost", listener_.port());
  ASSERT_GT(handle, 0);
  int state = NET_CONNECT_PENDING;
  for (int i = 0; i < 20 && state == NET_CONNECT_PENDING; ++i) state = NetConnectWait(handle, 100);
  EXPECT_EQ(state, NET_CONNECT_READY);
  peer = listener_.Accept();
  EXPECT_GE(peer, 0);
  peers_.push_back(peer);
  EXPECT_EQ(NetSendText(handle, "hi"), 0);
  ASSERT_TRUE(WaitReadable(peer));
  char got[2];
  EXPECT_EQ(recv(peer, got, 2, 0), 2);
  NetClose(handle);

  // Nobody listens: refused at once or at the first wait, the slot freed.
  uint16_t unused;
  {
    Listener gone;
    unused = gone.port();
  }
  handle = NetConnectStart("127.0.0.1", unused);
  if (handle != 0) {
    EXPECT_EQ(NetConnectWait(handle, 2000), NET_CONNECT_FAILED);
  }
  EXPECT_EQ(NetOpenCount(), 0);
  EXPECT_EQ(NetConnectWait(4242, 0), NET_CONNECT_FAILED);  // not in the table
}

TEST_F(NetTest, AServerThatNeverAnswersIsGivenUpOn) {
  DeafServer deaf;
  ASSERT_TRUE(deaf.ready());
  NetHandle handle = NetConnectStart("127.0.0.1", deaf.port());
  ASSERT_GT(handle, 0);
  EXPECT_EQ(NetConnectWait(handle, 100), NET_CONNECT_PENDING);
  NetClose(handle);  // an attempt still under way closes like a connection
  EXPECT_EQ(NetOpenCount(), 0);
  // The blocking form gives up after its own waits, long before the
  // system's two minutes of retries.
  EXPECT_EQ(NetConnect("127.0.0.1", deaf.port()), 0);
  EXPECT_EQ(NetOpenCount(), 0);
}

TEST_F(NetTest, HandlesNotInTheTableFail) {
  static const NetHandle handles[] = {0, -1, 9999};
  for (NetHandle handle : handles) {
    SCOPED_TRACE(handle);
    char line[4] = "abc";
    EXPECT_EQ(NetSend(handle, "x", 1), NET_ERROR_NOT_OPEN);
    EXPECT_EQ(NetSendText(handle, "x"), NET_ERROR_NOT_OPEN);
    EXPECT_EQ(NetSendSome(handle, "x", 1, 0), -1);
    EXPECT_EQ(NetReceiveLine(handle, line, 3), -1);
    EXPECT_EQ(line[0], 0);
    EXPECT_FALSE(NetIsConnected(handle));
    NetSetBlocking(handle, false);
    NetClose(handle);
  }
}

TEST_F(NetTest, SendTextSendsTheBytesWithoutTerminator) {
  int peer;
  NetHandle handle = Open(&peer);
  EXPECT_EQ(NetSendText(handle, "GET / HTTP/1.0\r\n"), 0);
  EXPECT_EQ(NetSendText(handle, ""), 0);
  NetClose(handle);
  std::string got;
  char buffer[64];
  ssize_t n;
  while (WaitReadable(peer) && (n = recv(peer, buffer, sizeof buffer, 0)) > 0) got.append(buffer, size_t(n));
  EXPECT_EQ(got, "GET / HTTP/1.0\r\n");
}

// A peer that reads nothing: the socket's buffers fill, and then a send
// gives 0 after its wait instead of blocking; once the peer reads, the
// rest goes, byte for byte.
TEST_F(NetTest, SendSomeNeverBlocksOnAPeerThatDoesNotRead) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  peers_.push_back(pair[1]);
  NetHandle handle = NetAdopt(pair[0]);
  ASSERT_EQ(handle, pair[0]);
  std::vector<uint8_t> body(1 << 20);  // as large as a replay may be
  for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i * 7 + i / 4096);
  size_t sent = 0;
  int64_t n;
  while ((n = NetSendSome(handle, body.data() + sent, body.size() - sent, 10)) > 0) sent += size_t(n);
  ASSERT_EQ(n, 0);
  ASSERT_LT(sent, body.size());  // a socket pair holds a few hundred KB
  EXPECT_EQ(NetSendSome(handle, body.data(), 0, 10), 0);

  std::vector<uint8_t> got;
  uint8_t buffer[65536];
  while (got.size() < body.size()) {
    ssize_t r = recv(pair[1], buffer, sizeof buffer, MSG_DONTWAIT);
    if (r > 0) got.insert(got.end(), buffer, buffer + r);
    if (sent < body.size()) {
      n = NetSendSome(handle, body.data() + sent, body.size() - sent, 10);
      ASSERT_GE(n, 0);
      sent += size_t(n);
    } else if (r <= 0) {
      ASSERT_TRUE(WaitReadable(pair[1]));
    }
  }
  EXPECT_TRUE(got == body);

  close(pair[1]);
  peers_.clear();
  n = 0;
  for (int i = 0; i < 50 && n >= 0; ++i) n = NetSendSome(handle, "x", 1, 10);
  EXPECT_EQ(n, -1);  // the peer is gone: a failure, not a wait
}

TEST_F(NetTest, WritingToAClosedPeerFailsWithoutEndingTheProcess) {
  int peer;
  NetHandle handle = Open(&peer);
  close(peer);
  peers_.clear();
  int32_t result = 0;
  for (int i = 0; i < 50 && result == 0; ++i) result = NetSendText(handle, "data after the peer left\r\n");
  EXPECT_NE(result, 0);
}

TEST_F(NetTest, ResetConnectionIsFoundLostAndFreed) {
  int peer;
  NetHandle handle = Open(&peer);
  EXPECT_TRUE(NetIsConnected(handle));  // idle, nothing sent: still connected
  linger abort = {1, 0};                // close with a reset
  setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(peer);
  peers_.clear();
  ASSERT_TRUE(WaitReadable(handle));
  EXPECT_FALSE(NetIsConnected(handle));
  EXPECT_EQ(NetOpenCount(), 0);
}

TEST_F(NetTest, ConnectionTestDoesNotBlockOnABlockingSocket) {
  int peer;
  NetHandle handle = Open(&peer);
  NetSetBlocking(handle, true);
  EXPECT_TRUE(NetIsConnected(handle));  // returns at once with an idle peer
  NetClose(handle);
  EXPECT_EQ(NetOpenCount(), 0);
}

TEST_F(NetTest, AdoptedSocketPairReadsLikeAConnection) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  peers_.push_back(pair[1]);
  NetHandle handle = NetAdopt(pair[0]);
  ASSERT_EQ(handle, pair[0]);
  EXPECT_EQ(NetAdopt(pair[0]), 0);  // already held
  EXPECT_EQ(NetAdopt(0), 0);
  SendAll(pair[1], "[OK]\r\n");
  char line[8];
  EXPECT_EQ(NetReceiveLine(handle, line, 7), 4);
  EXPECT_STREQ(line, "[OK]");
  NetStop();
  EXPECT_EQ(NetAdopt(pair[1]), 0);  // not started
}

// --- the reply reader ----------------------------------------------------------------

namespace {

// The back end's table with its receive calls counted.
int g_receives = 0;
NetSockets g_backend;
NetSockets CountingReceives() {
  g_backend = NetSocketsBackend();
  NetSockets t = g_backend;
  t.receive = [](int s, void* b, size_t n, bool p) {
    ++g_receives;
    return g_backend.receive(s, b, n, p);
  };
  return t;
}

const char* StepName(int step) {
  switch (step) {
    case NET_REPLY_LINE: return "line";
    case NET_REPLY_WAITING: return "waiting";
    case NET_REPLY_ENDED: return "ended";
    case NET_REPLY_LOST: return "lost";
    case NET_REPLY_TOO_LONG: return "too long";
    case NET_REPLY_TIMED_OUT: return "timed out";
  }
  return "?";
}

// The reader's steps up to the first that is not a line: each line as its
// text, then the step's name.
std::vector<std::string> Steps(NetReplyReader* reader) {
  std::vector<std::string> steps;
  int step;
  while ((step = NetReplyNext(reader)) == NET_REPLY_LINE) {
    EXPECT_EQ(int32_t(std::string(reader->line).size()), reader->length);
    steps.push_back(reader->line);
  }
  steps.push_back(StepName(step));
  return steps;
}

}  // namespace

TEST_F(NetTest, ReplyReaderCases) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    bool peerCloses;
    int32_t maximum;
    uint32_t byteLimit;
    Lines steps;  // every line that has come, then how the reader stands
  };
  const Case cases[] = {
      {"status, headers and a marker", "HTTP/1.0 200 OK\r\nA: b\r\n\r\n[OK] stored\r\n", true, 50, 1000,
       {"HTTP/1.0 200 OK", "A: b", "", "[OK] stored", "ended"}},
      {"LF, CR alone and CR LF end lines", "a\nb\rc\r\n\n", false, 50, 1000, {"a", "b", "c", "", "waiting"}},
      {"a long line cut, its rest dropped", "ABCDEFGHIJ\r\nK\r\n", false, 4, 1000, {"ABCD", "K", "waiting"}},
      {"an unended line goes at the close", "one\r\ntail", true, 50, 1000, {"one", "tail", "ended"}},
      {"an unended line waits while the peer is there", "one\r\ntail", false, 50, 1000, {"one", "waiting"}},
      {"exactly the limit, then the close", "[OK]\r\n", true, 50, 6, {"[OK]", "ended"}},
      {"past the limit", "ab\r\ncdefghij\r\n", false, 50, 8, {"ab", "cdef", "too long"}},
      {"past the limit with the close behind", "ab\r\ncdefghij\r\n", true, 50, 8, {"ab", "cdef", "too long"}},
      {"maximum zero", "abc\r\n", true, 0, 1000, {"", "ended"}},
      {"nothing yet", "", false, 50, 1000, {"waiting"}},
      {"closed without a byte", "", true, 50, 1000, {"ended"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    NetHandle handle = NetAdopt(pair[0]);
    ASSERT_EQ(handle, pair[0]);
    SendAll(pair[1], c.bytes);
    if (c.peerCloses)
      close(pair[1]);
    else
      peers_.push_back(pair[1]);
    std::vector<char> line(size_t(c.maximum) + 1, 'z');
    NetReplyReader reader;
    NetReplyStart(&reader, handle, line.data(), c.maximum, c.byteLimit, 1000);
    EXPECT_EQ(Steps(&reader), c.steps);
    const int end = NetReplyNext(&reader);
    EXPECT_EQ(StepName(end), c.steps.back());  // an end stays
    EXPECT_LE(reader.bytesRead, c.byteLimit);
    NetClose(handle);
  }
  EXPECT_EQ(os_.sleeps, 0);  // it never waits
}

// A reply of a few hundred bytes comes off the socket in one piece, not a
// byte a call.
TEST_F(NetTest, ReplyReaderTakesTheReplyInPieces) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  std::string reply = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < 12; ++i) reply += "X-Header-" + std::to_string(i) + ": some value of a header\r\n";
  reply += "\r\n[OK] score stored\n";
  ASSERT_LT(reply.size(), size_t(NET_REPLY_CHUNK));
  SendAll(pair[1], reply);
  close(pair[1]);
  g_receives = 0;
  NetSocketsTable() = CountingReceives();
  NetHandle handle = NetAdopt(pair[0]);
  char line[64];
  NetReplyReader reader;
  NetReplyStart(&reader, handle, line, 63, 65536, 1000);
  const std::vector<std::string> steps = Steps(&reader);
  ASSERT_EQ(steps.size(), 16u);
  EXPECT_EQ(steps[14], "[OK] score stored");
  EXPECT_EQ(steps[15], "ended");
  EXPECT_EQ(g_receives, 2);  // the reply, then its end
  NetClose(handle);
  NetSocketsResetForTest();
}

// Time on the engine clock: a begun line that stands still is handed over
// after the line wait; the whole reply is given up at its time, however
// steadily bytes trickle in.
TEST_F(NetTest, ReplyReaderKeepsItsTime) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  peers_.push_back(pair[1]);
  NetHandle handle = NetAdopt(pair[0]);
  char line[16];
  NetReplyReader reader;
  NetReplyStart(&reader, handle, line, 15, 65536, 12000);
  SendAll(pair[1], "par");
  EXPECT_EQ(NetReplyNext(&reader), NET_REPLY_WAITING);
  os_.Advance(NET_WAIT_STEPS * NET_WAIT_STEP_MS - 1);
  EXPECT_EQ(NetReplyNext(&reader), NET_REPLY_WAITING);
  os_.Advance(1);
  ASSERT_EQ(NetReplyNext(&reader), NET_REPLY_LINE);
  EXPECT_STREQ(line, "par");
  // A byte every 500 ms from here: never still for the line wait, and still
  // the reply ends at 12 s.
  int lines = 0, step = NET_REPLY_WAITING;
  uint32_t at = NET_WAIT_STEPS * NET_WAIT_STEP_MS;
  while (at <= 13000) {
    SendAll(pair[1], "x");
    while ((step = NetReplyNext(&reader)) == NET_REPLY_LINE) ++lines;
    if (step < 0) break;
    os_.Advance(500);
    at += 500;
  }
  EXPECT_EQ(step, NET_REPLY_TIMED_OUT);
  EXPECT_EQ(at, 12000u);
  EXPECT_EQ(lines, 1);  // the begun line, handed over at the end
  EXPECT_EQ(reader.bytesRead, 3u + 22u);  // the byte sent at 12 s came too late
  EXPECT_EQ(NetReplyNext(&reader), NET_REPLY_TIMED_OUT);
  EXPECT_EQ(os_.sleeps, 0);
}

TEST_F(NetTest, ReplyReaderFindsALostConnection) {
  int peer;
  NetHandle handle = Open(&peer);
  char line[16];
  NetReplyReader reader;
  NetReplyStart(&reader, handle, line, 15, 65536, 12000);
  EXPECT_EQ(NetReplyNext(&reader), NET_REPLY_WAITING);
  linger abort = {1, 0};  // close with a reset
  setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(peer);
  peers_.clear();
  ASSERT_TRUE(WaitReadable(handle));
  EXPECT_EQ(NetReplyNext(&reader), NET_REPLY_LOST);
  NetClose(handle);
  EXPECT_EQ(NetOpenCount(), 0);
  // A handle not (or no longer) in the table, and no line buffer.
  EXPECT_EQ(NetReplyNext(&reader), NET_REPLY_LOST);
  NetReplyStart(&reader, 4242, line, 15, 65536, 12000);
  EXPECT_EQ(NetReplyNext(&reader), NET_REPLY_LOST);
  NetReplyStart(&reader, handle, nullptr, 15, 65536, 12000);
  EXPECT_EQ(NetReplyNext(&reader), NET_REPLY_LOST);
  EXPECT_EQ(NetReplyNext(nullptr), NET_REPLY_LOST);
}

// --- the socket table ----------------------------------------------------------------

namespace {

// The back end's table with every entry counted, so a test sees which calls
// the client makes through it.
struct Calls {
  int resolve = 0, next = 0, release = 0, connect = 0, waitWritable = 0, connectResult = 0, moveTo = 0,
      setBlocking = 0, send = 0, receive = 0, shutdown = 0, close = 0;
};
Calls g_calls;
NetSockets g_real;

NetSockets CountingSockets() {
  g_real = NetSocketsBackend();
  NetSockets t;
  t.resolve = [](const char* host, uint16_t port) { ++g_calls.resolve; return g_real.resolve(host, port); };
  t.next = [](NetAddress* a) { ++g_calls.next; return g_real.next(a); };
  t.release = [](NetAddress* a) { ++g_calls.release; g_real.release(a); };
  t.connect = [](const NetAddress* a, bool* made) { ++g_calls.connect; return g_real.connect(a, made); };
  t.waitWritable = [](int s, uint32_t ms) { ++g_calls.waitWritable; return g_real.waitWritable(s, ms); };
  t.connectResult = [](int s) { ++g_calls.connectResult; return g_real.connectResult(s); };
  t.moveTo = [](int from, int to) { ++g_calls.moveTo; return g_real.moveTo(from, to); };
  t.setBlocking = [](int s, bool b) { ++g_calls.setBlocking; g_real.setBlocking(s, b); };
  t.send = [](int s, const void* b, size_t n, bool w) { ++g_calls.send; return g_real.send(s, b, n, w); };
  t.receive = [](int s, void* b, size_t n, bool p) { ++g_calls.receive; return g_real.receive(s, b, n, p); };
  t.shutdown = [](int s) { ++g_calls.shutdown; g_real.shutdown(s); };
  t.close = [](int s) { ++g_calls.close; g_real.close(s); };
  return t;
}

}  // namespace

TEST_F(NetTest, AWholeExchangeGoesThroughTheSocketTable) {
  g_calls = Calls();
  NetSocketsTable() = CountingSockets();
  NetHandle handle = NetConnect("127.0.0.1", listener_.port());
  ASSERT_GT(handle, 0);
  int peer = listener_.Accept();
  ASSERT_GE(peer, 0);
  peers_.push_back(peer);
  EXPECT_EQ(NetSendText(handle, "GET\n"), 0);
  ASSERT_TRUE(WaitReadable(peer));
  char got[4];
  EXPECT_EQ(recv(peer, got, 4, 0), 4);
  SendAll(peer, "[OK]\n");
  ASSERT_TRUE(WaitReadable(handle));
  char line[8];
  EXPECT_EQ(NetReceiveLine(handle, line, 7), 4);
  EXPECT_EQ(NetSendSome(handle, "x", 1, 1000), 1);
  NetClose(handle);
  NetSocketsResetForTest();
  EXPECT_EQ(g_calls.resolve, 1);
  EXPECT_EQ(g_calls.release, 1);  // the answer goes once connected
  EXPECT_EQ(g_calls.connect, 1);
  EXPECT_LE(g_calls.connectResult, 1);  // asked once, if the connect had to wait
  EXPECT_GE(g_calls.waitWritable, 1);   // NetSendSome's wait for room at least
  EXPECT_GE(g_calls.setBlocking, 2);   // blocking once made, then not for the line
  EXPECT_EQ(g_calls.send, 2);
  EXPECT_GE(g_calls.receive, 7);       // the peek, "[OK]" and the line end, the close's peek
  EXPECT_EQ(g_calls.shutdown, 1);
  EXPECT_EQ(g_calls.close, 1);
  EXPECT_EQ(g_calls.moveTo, 0);        // the first address took it
}

TEST_F(NetTest, TheNullSocketsHaveNoNetwork) {
  NetSocketsTable() = NetSocketsNull();
  EXPECT_EQ(NetConnect("127.0.0.1", listener_.port()), 0);
  EXPECT_EQ(NetConnectStart("localhost", listener_.port()), 0);
  EXPECT_EQ(listener_.Waiting(), 0);  // nothing reached the real network
  // A socket adopted by other means reads as lost at once.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  peers_.push_back(pair[0]);
  peers_.push_back(pair[1]);
  NetHandle handle = NetAdopt(pair[0]);
  ASSERT_EQ(handle, pair[0]);
  SendAll(pair[1], "[OK]\n");
  char line[8];
  EXPECT_EQ(NetReceiveLine(handle, line, 7), -1);
  EXPECT_FALSE(NetIsConnected(handle));
  EXPECT_EQ(NetOpenCount(), 0);
  EXPECT_EQ(NetSend(handle, "x", 1), NET_ERROR_NOT_OPEN);
  NetSocketsResetForTest();
  EXPECT_GT(NetConnect("127.0.0.1", listener_.port()), 0);  // the back end's again
}
