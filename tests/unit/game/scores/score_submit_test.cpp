#include "game/scores/score_submit.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app_main.h"
#include "engine/app/main_loop.h"
#include "engine/core/clock.h"
#include "engine/graphics/sprite.h"
#include "engine/storage/settings_store.h"
#include "protocol/score_check.h"
#include "tests/unit/game/scores/loopback.h"

namespace {

int g_presents = 0;
void CountPresent() { ++g_presents; }

// What each presented frame showed at the animation's place; the place is
// cleared again for the next frame.
std::vector<uint16_t> g_shown;
void RecordPresent() {
  g_shown.push_back(GetPixel(10, 20));
  PutPixel(10, 20, 0);
}

const ScoreSubmission PLAYER_ENTRY = {{"A&B C", "Medium", "111", "", ""}, {1250, 7, 0, 12, 2147483647}, 4321};

std::string Expected(const ScoreSubmission& e, const std::string& name, int32_t extraInCheck) {
  return "GET /sendscores.php?g=Yolkshaper&s=" + std::to_string(e.values[0]) + "&n=" + name +
         "&l=" + std::to_string(e.values[1]) + "&t=" + std::to_string(e.values[4]) + "&p=Linux&x=" +
         std::to_string(ScoreCheckValue(e.id, e.values[1], e.values[0], extraInCheck)) +
         "&i=" + std::to_string(e.id) + "&x2=" + std::to_string(e.values[2]) +
         "&x3=" + std::to_string(e.values[3]) + "&d=" + e.texts[1] + "&d2=&v=111 HTTP/1.0\r\n";
}

// A reply as a server gives it: status line, a header, the marker line.
std::string Ok(const std::string& line) { return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + line + "\r\n"; }

class SubmitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetStart();
    SettingsClear();
    g_presents = 0;
    Subsystems().present = CountPresent;
    SetShareAnimation(135, -1, 0, 3);
  }
  void TearDown() override {
    NetStop();
    SettingsClear();
    SubsystemsResetForTest();
    OsInstall(nullptr);
  }
  // Sleeps are counted instead of slept from here to the end of the test.
  CountingOs& CountSleeps() {
    OsInstall(&os_);
    return os_;
  }
  // How the test's server leaves a connection once its reply is sent.
  enum PeerEnd { PEER_CLOSES, PEER_RESETS, PEER_STAYS };
  // The status AwaitScoreReply gives for a reply that has fully arrived,
  // its sender then gone as end says.
  int32_t StatusFor(const std::string& reply, PeerEnd end = PEER_CLOSES) {
    Listener listener;
    NetHandle handle = NetConnect("127.0.0.1", listener.port());
    int peer = listener.Accept();
    EXPECT_GE(peer, 0);
    SendAll(peer, reply);
    if (end == PEER_RESETS) {
      linger abort = {1, 0};
      setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    if (end != PEER_STAYS) close(peer);
    if (end != PEER_STAYS || !reply.empty()) EXPECT_TRUE(WaitReadable(handle));
    int32_t status = AwaitScoreReply(handle);
    NetClose(handle);
    if (end == PEER_STAYS) close(peer);
    return status;
  }

  CountingOs os_;
};

}  // namespace

TEST(ScoreEncoding, QueryValuesArePercentEncoded) {
  struct Case {
    const char* name;
    const char* text;
    const char* encoded;
  };
  static const Case cases[] = {
      {"ampersand and space", "A&B C", "A%26B%20C"},
      {"characters of the query", "=?@/", "%3D%3F%40%2F"},
      {"percent, plus and hash", "100%+#", "100%25%2B%23"},
      {"Latin-1 byte", "Ren\xE9", "Ren%E9"},
      {"line end cannot add a header", "x\r\nHost: evil", "x%0D%0AHost%3A%20evil"},
      {"unreserved stay", "az-AZ_09.~", "az-AZ_09.~"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[64];
    EXPECT_TRUE(PercentEncodeValue(out, sizeof out, c.text));
    EXPECT_STREQ(out, c.encoded);
  }
  char small[6];
  EXPECT_FALSE(PercentEncodeValue(small, sizeof small, "a b c"));  // "a%20b%20c" needs 10
  EXPECT_STREQ(small, "a%20b");
}

TEST(ScoreEncoding, RequestLineCarriesEveryFieldInOrder) {
  char line[SCORE_REQUEST_CHARS];
  ASSERT_TRUE(BuildScoreRequestLine(line, sizeof line, PLAYER_ENTRY, "Yolkshaper"));
  EXPECT_EQ(std::string(line), Expected(PLAYER_ENTRY, "A%26B%20C", 0));

  // A fifth value above 10000 counts as 0 in the check value but goes as stored.
  ScoreSubmission big = PLAYER_ENTRY;
  big.values[4] = 20000;
  ASSERT_TRUE(BuildScoreRequestLine(line, sizeof line, big, "Yolkshaper"));
  EXPECT_EQ(std::string(line), Expected(big, "A%26B%20C", 0));
  big.values[4] = 10000;
  ASSERT_TRUE(BuildScoreRequestLine(line, sizeof line, big, "Yolkshaper"));
  EXPECT_EQ(std::string(line), Expected(big, "A%26B%20C", 10000));

  // The longest texts an entry can hold, every byte encoded, still fit.
  std::string longest(255, '\x01');
  ScoreSubmission full = {{longest.c_str(), longest.c_str(), longest.c_str(), longest.c_str(), ""},
                          {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
                          -2147483647 - 1};
  EXPECT_TRUE(BuildScoreRequestLine(line, sizeof line, full, longest.c_str()));
  EXPECT_FALSE(BuildScoreRequestLine(line, 100, PLAYER_ENTRY, "Yolkshaper"));
  EXPECT_STREQ(line, "");
}

TEST(ScoreEncoding, ServerSettingForms) {
  struct Case {
    const char* text;
    bool valid;
    const char* host;
    uint16_t port;
    const char* header;
  };
  static const Case cases[] = {
      {"scores.example.org", true, "scores.example.org", 80, "scores.example.org"},
      {"127.0.0.1:8080", true, "127.0.0.1", 8080, "127.0.0.1:8080"},
      {"[::1]:8080", true, "::1", 8080, "[::1]:8080"},
      {"[::1]", true, "::1", 80, "[::1]"},
      {"  my-host_1  ", true, "my-host_1", 80, "my-host_1"},
      {"host:65535", true, "host", 65535, "host:65535"},
      {"", false, "", 0, ""},
      {"   ", false, "", 0, ""},
      {"host:0", false, "", 0, ""},
      {"host:65536", false, "", 0, ""},
      {"host:", false, "", 0, ""},
      {"host:80a", false, "", 0, ""},
      {":80", false, "", 0, ""},
      {"bad host", false, "", 0, ""},
      {"host\r\nX-Evil: 1", false, "", 0, ""},
      {"host/path", false, "", 0, ""},
      {"[::1", false, "", 0, ""},
      {"[::1]x", false, "", 0, ""},
      {"[]", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScoreServerAddress address = {};
    ASSERT_EQ(ParseScoreServer(c.text, &address), c.valid);
    if (!c.valid) continue;
    EXPECT_STREQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
    EXPECT_STREQ(address.hostHeader, c.header);
  }
  ScoreServerAddress address = {};
  EXPECT_FALSE(ParseScoreServer(nullptr, &address));
  EXPECT_FALSE(ParseScoreServer(std::string(300, 'a').c_str(), &address));
}

// Every reply here has come whole before the wait begins: the wait takes
// all its lines in its first look, before any frame or sleep.
TEST_F(SubmitTest, ReplyMarkers) {
  CountingOs& os = CountSleeps();
  struct Case {
    const char* name;
    std::string reply;
    int32_t status;
  };
  static const Case cases[] = {
      {"accepted after status and headers", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n[OK] stored\r\n", 1},
      {"refused", "HTTP/1.0 400 Bad Request\r\n\r\n[BAD] check value\r\n", 2},
      {"known, with more words", "HTTP/1.0 200 OK\r\n\r\n[BAD_GOT] more words\r\n", 3},
      {"marker inside a line", "<p>result: [OK]</p>\r\n", 1},
      {"first marker in the line wins by order", "[BAD_GOT] [OK]\r\n", 1},
      {"markers are case-sensitive", "HTTP/1.0 200 OK\r\n\r\n[ok]\r\n[Bad]\r\n", 5},
      {"no line end before close", "[OK]", 1},
      {"yolkshaper-scored's reply to a new score",
       "HTTP/1.1 200 OK\r\nDate: Sat, 02 Jan 2027 13:36:11 GMT\r\nConnection: close\r\n"
       "Content-Type: text/plain; charset=us-ascii\r\nX-Content-Type-Options: nosniff\r\n"
       "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\nCache-Control: no-store\r\n"
       "Content-Length: 18\r\n\r\n[OK] score stored\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_presents = 0;
    os.slept = 0;
    EXPECT_EQ(StatusFor(c.reply), c.status);
    EXPECT_EQ(g_presents, 0);
    EXPECT_EQ(os.slept, 0u);
  }
}

// A server that closes or resets the connection before a marker has given
// its answer: the row fails there and then, not after the wait's time.
TEST_F(SubmitTest, ServerClosingOrResettingWithoutMarkerFailsAtOnce) {
  CountingOs& os = CountSleeps();
  struct Case {
    const char* name;
    std::string reply;
    PeerEnd end;
  };
  const Case cases[] = {
      {"closes after a reply without a marker", "HTTP/1.0 500 Oops\r\nServer: test\r\n\r\nnothing here\r\n",
       PEER_CLOSES},
      {"closes without a byte", "", PEER_CLOSES},
      {"resets without a byte", "", PEER_RESETS},
      {"resets after its status line", "HTTP/1.0 200 OK\r\n", PEER_RESETS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_presents = 0;
    os.slept = 0;
    EXPECT_EQ(StatusFor(c.reply, c.end), SHARE_FAILED);
    EXPECT_LE(g_presents, 1);
    EXPECT_LE(os.slept, SHARE_POLL_MS);
  }
}

TEST_F(SubmitTest, SendsTheRequestAndReadsTheReply) {
  Listener listener;
  std::string setting = "127.0.0.1:" + std::to_string(listener.port());
  SettingSet(SCORE_SERVER_SETTING, setting.c_str());
  std::string head;
  std::thread server([&] {
    int peer = listener.Accept();
    if (peer < 0) return;
    head = ReadRequestHead(peer);
    SendAll(peer, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n[BAD_GOT] already stored\r\n");
    close(peer);
  });
  int32_t status = SubmitScoreEntry(PLAYER_ENTRY, "Yolkshaper");
  server.join();
  EXPECT_EQ(status, SHARE_KNOWN);
  EXPECT_EQ(head, Expected(PLAYER_ENTRY, "A%26B%20C", 0) + "Host: " + setting +
                      "\r\nUser-Agent: Vantor/1.0\r\n\r\n");
  EXPECT_EQ(NetOpenCount(), 0);  // the connection was closed
}

TEST_F(SubmitTest, NoServerGivesFailure) {
  CountingOs& os = CountSleeps();
  EXPECT_EQ(SubmitScoreEntry(PLAYER_ENTRY, "Yolkshaper"), SHARE_FAILED);  // no setting
  SettingSet(SCORE_SERVER_SETTING, "host name with spaces");
  EXPECT_EQ(SubmitScoreEntry(PLAYER_ENTRY, "Yolkshaper"), SHARE_FAILED);
  uint16_t unused;
  {
    Listener gone;
    unused = gone.port();
  }
  SettingSet(SCORE_SERVER_SETTING, ("127.0.0.1:" + std::to_string(unused)).c_str());
  EXPECT_EQ(SubmitScoreEntry(PLAYER_ENTRY, "Yolkshaper"), SHARE_FAILED);
  EXPECT_EQ(os.slept, 0u);  // failed at once, no waiting
  EXPECT_EQ(NetOpenCount(), 0);
}

TEST_F(SubmitTest, WaitingAnimationTurnsThroughItsFrames) {
  CountSleeps();
  ASSERT_TRUE(SpriteTableCreate(200));
  ASSERT_TRUE(SpriteCreate(0, 64, 64, 16));
  SetTarget(0);
  const uint16_t colours[3] = {MakeColour(250, 0, 0), MakeColour(0, 250, 0), MakeColour(0, 0, 250)};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(SpriteCreate(135 + i, 2, 2, 16));
    SpriteClear(135 + i, colours[i], 0);
    ScanColourKey(135 + i);
  }
  Subsystems().present = RecordPresent;
  g_shown.clear();
  SetShareAnimation(135, 10, 20, 3);
  EXPECT_EQ(StatusFor("no marker\r\n", PEER_STAYS), SHARE_FAILED);
  ASSERT_EQ(g_shown.size(), size_t(SHARE_POLLS));
  for (int poll = 0; poll < SHARE_POLLS; ++poll) ASSERT_EQ(g_shown[poll], colours[poll % 3]) << "poll " << poll;

  g_shown.clear();
  SetShareAnimation(135, -1, 20, 3);  // off
  EXPECT_EQ(StatusFor("no marker\r\n", PEER_STAYS), SHARE_FAILED);
  EXPECT_EQ(g_shown, std::vector<uint16_t>(SHARE_POLLS, 0));
  SpritesResetForTest();
}

TEST_F(SubmitTest, ADeadServerCostsOneBoundedWait) {
  // A server that never takes the connection is given up after the connect
  // polls (real waits of 60 ms each); one that takes it and never answers,
  // after the reply's time. Every poll shows a frame.
  struct Case {
    const char* name;
    bool takesConnection;
    int presents;
    uint32_t replyMs;
  } static const cases[] = {
      {"never answers the connection", false, SHARE_CONNECT_POLLS, 0},
      {"connects, never answers", true, SHARE_POLLS, SHARE_REPLY_MS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeafServer deaf;
    Listener silent;
    ASSERT_TRUE(deaf.ready());
    const uint16_t port = c.takesConnection ? silent.port() : deaf.port();
    SettingSet(SCORE_SERVER_SETTING, ("127.0.0.1:" + std::to_string(port)).c_str());
    CountingOs& os = CountSleeps();
    os.slept = 0;
    g_presents = 0;
    EXPECT_EQ(SubmitScoreEntry(PLAYER_ENTRY, "Yolkshaper"), SHARE_FAILED);
    EXPECT_EQ(g_presents, c.presents);
    EXPECT_EQ(os.slept, c.replyMs);
    EXPECT_EQ(NetOpenCount(), 0);
    if (c.takesConnection) {
      const int peer = silent.Accept();  // the request did go out
      ASSERT_GE(peer, 0);
      EXPECT_EQ(ReadRequestHead(peer).rfind("GET /sendscores.php?", 0), 0u);
      close(peer);
    }
  }
}

namespace {

// When each waiting frame was presented, on the engine clock.
std::vector<uint32_t> g_frameTimes;
void RecordFrameTime() { g_frameTimes.push_back(ElapsedMs()); }

// The longest time without a new frame from start to end, counting the
// stretch before the first frame and after the last.
uint32_t LongestGap(uint32_t start, uint32_t end) {
  uint32_t longest = 0, last = start;
  for (uint32_t at : g_frameTimes) {
    longest = std::max(longest, at - last);
    last = at;
  }
  return std::max(longest, end - last);
}

// A connection whose other end the test holds (a socket pair); the other
// end in *peer.
NetHandle PairedConnection(int* peer) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  *peer = pair[1];
  return NetAdopt(pair[0]);
}

int Queued(int fd) {
  int count = 0;
  return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

}  // namespace

// A line without end, far longer than a reply may be, waiting whole: the
// reply is given up once its bytes are read, the rest never taken.
TEST_F(SubmitTest, AReplyLineThatNeverEndsIsGivenUpAtTheReplysSize) {
  CountSleeps();
  int peer;
  NetHandle handle = PairedConnection(&peer);
  ASSERT_NE(handle, 0);
  const std::string piece(4096, 'x');
  size_t written = 0;
  ssize_t n;
  while ((n = send(peer, piece.data(), piece.size(), MSG_DONTWAIT | MSG_NOSIGNAL)) > 0) written += size_t(n);
  ASSERT_GT(written, size_t(SHARE_REPLY_BYTES) + 4096);
  EXPECT_EQ(AwaitScoreReply(handle), SHARE_FAILED);
  EXPECT_LE(g_presents, 1);
  EXPECT_EQ(Queued(handle), int(written - SHARE_REPLY_BYTES));
  NetClose(handle);
  close(peer);
}

// A server that sends without pause but never a line end, and one that
// sends its reply a byte every 500 ms: the waiting frames keep their pace
// and the reply is given up at its time.
TEST_F(SubmitTest, FramesKeepComingWhileAReplyDribbles) {
  const std::string reply = Ok("[OK] score stored");
  struct Case {
    const char* name;
    uint32_t everyMs;  // a byte this often on the engine clock
    bool lineEnds;     // the reply's bytes; else 'x' without end
  } static const cases[] = {
      {"a line that never ends", 1, false},
      {"a reply trickled a byte every 500 ms", 500, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingOs& os = CountSleeps();
    int peer;
    NetHandle handle = PairedConnection(&peer);
    ASSERT_NE(handle, 0);
    const uint32_t start = ElapsedMs();
    uint32_t nextAt = start, sent = 0;
    os.onSleep = [&] {
      for (; int32_t(ElapsedMs() - nextAt) >= 0; nextAt += c.everyMs, ++sent)
        SendAll(peer, std::string(1, c.lineEnds ? reply[sent % reply.size()] : 'x'));
    };
    g_frameTimes.clear();
    Subsystems().present = RecordFrameTime;
    EXPECT_EQ(AwaitScoreReply(handle), SHARE_FAILED);
    const uint32_t end = ElapsedMs();
    os.onSleep = nullptr;
    EXPECT_LE(end - start, SHARE_REPLY_MS + SHARE_POLL_MS);
    EXPECT_LE(LongestGap(start, end), SHARE_POLL_MS);
    EXPECT_GE(g_frameTimes.size(), size_t(SHARE_POLLS - 1));
    NetClose(handle);
    close(peer);
  }
}

// SIGTERM while a reply is awaited: the next waiting frame turns it into a
// close request, and the wait ends with the program's close.
TEST_F(SubmitTest, ACloseSignalEndsTheWait) {
  CountingOs& os = CountSleeps();
  static int closes;
  closes = 0;
  Subsystems().postClose = [] {
    ++closes;
    SetRunning(false);
  };
  InstallCloseSignals();
  int peer;
  NetHandle handle = PairedConnection(&peer);
  ASSERT_NE(handle, 0);
  const uint32_t start = ElapsedMs();
  bool signalled = false;
  os.onSleep = [&] {
    if (!signalled && ElapsedMs() - start >= 1000) {
      signalled = true;
      raise(SIGTERM);
    }
  };
  EXPECT_EQ(AwaitScoreReply(handle), SHARE_FAILED);
  os.onSleep = nullptr;
  signal(SIGTERM, SIG_DFL);
  SetRunning(true);
  EXPECT_TRUE(signalled);
  EXPECT_EQ(closes, 1);
  EXPECT_LE(ElapsedMs() - start, 1000 + SHARE_POLL_MS);
  NetClose(handle);
  close(peer);
}

TEST_F(SubmitTest, ClosingTheProgramEndsTheWait) {
  CountSleeps();
  SetRunning(false);
  EXPECT_EQ(StatusFor("HTTP/1.0 200 OK\r\n", PEER_STAYS), SHARE_FAILED);
  EXPECT_EQ(g_presents, 1);  // one frame, then the wait gave up
  SetRunning(true);
}

namespace {

// One request as a test server reads it: the head, and the body its
// Content-Length announces.
struct ReadRequest {
  std::string head;
  std::string body;
};

ReadRequest ReadWholeRequest(int fd) {
  ReadRequest request;
  std::string bytes = ReadRequestHead(fd);
  const size_t end = bytes.find("\r\n\r\n");
  if (end == std::string::npos) return request;
  request.head = bytes.substr(0, end + 4);
  request.body = bytes.substr(end + 4);
  const size_t length = request.head.find("Content-Length: ");
  const size_t want = length == std::string::npos ? 0 : size_t(std::atol(request.head.c_str() + length + 16));
  char buffer[4096];
  while (request.body.size() < want && WaitReadable(fd)) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.body.append(buffer, size_t(n));
  }
  return request;
}

// Adds up the sleeps and sleeps them while real is set: the test's server
// answers from its own thread, so those waits must give it the time; once
// it has all it wants, the rest need not pass.
class SleepingCounter : public OSEnvironment {
 public:
  void OsSleep(uint32_t milliseconds) override {
    slept += milliseconds;
    if (real) usleep(useconds_t(milliseconds) * 1000);
  }
  std::atomic<uint32_t> slept{0};  // milliseconds
  std::atomic<bool> real{true};
};

}  // namespace

// After the score, an entry's replay goes to the server when it holds the
// entry, unless it said the entry is verified already; the verify status
// comes from that second reply and the share status stays the first's.
TEST_F(SubmitTest, TheReplayFollowsAScoreTheServerHolds) {
  std::string replay(5000, '\0');
  for (size_t i = 0; i < replay.size(); ++i) replay[i] = char(i * 31 + 7);  // any bytes, line ends and zeros too
  ScoreSubmission withReplay = PLAYER_ENTRY;
  withReplay.replay = reinterpret_cast<const uint8_t*>(replay.data());
  withReplay.replaySize = uint32_t(replay.size());
  struct Case {
    const char* name;
    bool hasReplay;
    std::string scoreReply;
    std::string replayReply;  // empty: no second request expected
    int32_t share, verify;
  };
  const Case cases[] = {
      {"stored, then verified", true, Ok("[OK] score stored"), Ok("[OK] [VERIFIED] replay verified"), SHARE_ACCEPTED,
       VERIFY_OK},
      {"known, replay refused", true, Ok("[BAD_GOT] already stored"), "HTTP/1.0 422 x\r\n\r\n[BAD] another game\r\n",
       SHARE_KNOWN, VERIFY_REFUSED},
      {"known and verified: nothing more sent", true, Ok("[BAD_GOT] [VERIFIED] already stored"), "", SHARE_KNOWN,
       VERIFY_OK},
      {"verified by another copy first", true, Ok("[OK] stored"), Ok("[BAD] [VERIFIED] verified already"),
       SHARE_ACCEPTED, VERIFY_OK},
      {"a server that verifies nothing", true, Ok("[OK] stored"), "HTTP/1.1 404 Not Found\r\n\r\nnot found\r\n",
       SHARE_ACCEPTED, VERIFY_NONE},
      {"score refused: no replay sent", true, "HTTP/1.0 400 x\r\n\r\n[BAD] check value\r\n", "", SHARE_REFUSED,
       VERIFY_NONE},
      {"no replay to send", false, Ok("[OK] stored"), "", SHARE_ACCEPTED, VERIFY_NONE},
  };
  SleepingCounter os;
  OsInstall(&os);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Listener listener;
    const std::string setting = "127.0.0.1:" + std::to_string(listener.port());
    SettingSet(SCORE_SERVER_SETTING, setting.c_str());
    ReadRequest score, upload;
    std::thread server([&] {
      for (int request = 0; request < (c.replayReply.empty() ? 1 : 2); ++request) {
        const int peer = listener.Accept();
        if (peer < 0) return;
        (request == 0 ? score : upload) = ReadWholeRequest(peer);
        SendAll(peer, request == 0 ? c.scoreReply : c.replayReply);
        close(peer);
      }
    });
    os.slept = 0;
    int32_t verify = -1;
    EXPECT_EQ(SubmitScoreEntry(c.hasReplay ? withReplay : PLAYER_ENTRY, "Yolkshaper", &verify), c.share);
    server.join();
    EXPECT_EQ(verify, c.verify);
    EXPECT_EQ(listener.Waiting(), 0);  // no request beyond those expected
    EXPECT_LT(os.slept, SHARE_REPLY_MS);  // each wait ended at its marker, none ran out
    EXPECT_EQ(NetOpenCount(), 0);
    if (c.replayReply.empty()) continue;
    // The same query as the score's, the replay's bytes exactly.
    std::string query = Expected(PLAYER_ENTRY, "A%26B%20C", 0);
    query.replace(0, std::string("GET /sendscores.php").size(), "POST /sendreplay.php");
    EXPECT_EQ(upload.head, query + "Host: " + setting +
                               "\r\nUser-Agent: Vantor/1.0\r\nContent-Type: application/octet-stream\r\n"
                               "Content-Length: 5000\r\n\r\n");
    EXPECT_TRUE(upload.body == replay);
  }
  OsInstall(nullptr);
}

TEST_F(SubmitTest, AServerThatTakesTheReplayAndNeverAnswersIsGivenUpOn) {
  const std::string replay = "YSRP replay bytes";
  ScoreSubmission entry = PLAYER_ENTRY;
  entry.replay = reinterpret_cast<const uint8_t*>(replay.data());
  entry.replaySize = uint32_t(replay.size());
  Listener listener;
  SettingSet(SCORE_SERVER_SETTING, ("127.0.0.1:" + std::to_string(listener.port())).c_str());
  SleepingCounter os;
  OsInstall(&os);
  std::atomic<bool> givenUp{false};
  std::string received;
  std::thread server([&] {
    int peer = listener.Accept();
    if (peer < 0) return;
    ReadWholeRequest(peer);
    SendAll(peer, Ok("[OK] stored"));
    close(peer);
    peer = listener.Accept();
    if (peer < 0) return;
    received = ReadWholeRequest(peer).body;
    os.real = false;  // silent from here on: the client's polls need not pass in real time
    while (!givenUp) usleep(1000);
    close(peer);
  });
  int32_t verify = -1;
  EXPECT_EQ(SubmitScoreEntry(entry, "Yolkshaper", &verify), SHARE_ACCEPTED);
  givenUp = true;
  server.join();
  EXPECT_EQ(verify, VERIFY_FAILED);
  EXPECT_EQ(received, replay);  // the replay did go out, to a server that kept silent
  EXPECT_GE(os.slept, SHARE_REPLY_MS);
  EXPECT_LT(os.slept, SHARE_REPLY_MS + 2 * SHARE_POLL_MS);  // the score's wait, then all the replay's
  EXPECT_EQ(NetOpenCount(), 0);
  OsInstall(nullptr);
}
