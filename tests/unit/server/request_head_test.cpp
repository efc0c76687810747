// The checks of a request's head before the HTTP library reads it: where
// the head ends, and which heads are refused with which status, so that
// no two readers can disagree on where a body ends.
#include "server/request_head.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes the length along with the bytes, so a NUL inside a head reaches the check instead of
// ending the text early.
RequestHead Check(const std::string& head) { return CheckRequestHead(head.data(), head.size()); }

}  // namespace

TEST(RequestHeadTest, TheEndOfTheHeadIsFound) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t end;
  };
  // 27 bytes: 16 for the request line, 9 for the Host line and 2 for the empty line. The result is
  // the offset just past the empty line, so a body behind it leaves it unchanged and 4 bytes of
  // leading empty lines move it to 31. 0 means that the head is not complete yet.
  const std::string get = "GET / HTTP/1.0\r\nHost: a\r\n\r\n";
  const Case cases[] = {
      {"nothing yet", "", 0},
      {"the request line alone", "GET / HTTP/1.0\r\n", 0},
      {"a header without the empty line", "GET / HTTP/1.0\r\nHost: a\r\n", 0},
      {"whole", get, get.size()},
      {"whole, with a body after it", get + "body", get.size()},
      {"empty lines before the request line", "\r\n\r\n" + get, get.size() + 4},
      {"only empty lines", "\r\n\r\n\r\n", 0},
      {"bare LFs end it too", "GET / HTTP/1.0\nHost: a\n\nrest", 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the bare LF case the head ends at 15 + 8 + 1 = 24. Finding an end there lets
    // CheckRequestHead answer such a head with 400, where otherwise the reader would go on waiting
    // for a CR LF that never comes.
    EXPECT_EQ(FindHeadEnd(c.bytes.data(), c.bytes.size()), c.end);
  }
}

TEST(RequestHeadTest, HeadsThatReadersCouldDisagreeOnAreRefused) {
  // A status of 0 means the head is accepted. line stands last with a default, so that a case
  // about header fields can leave it out.
  struct Case {
    const char* name;
    std::string fields;  // the header lines after "POST /sendreplay.php?q HTTP/1.1\r\n" (or line), CR LF each
    int status;
    const char* line = "POST /sendreplay.php?q HTTP/1.1";
  };
  // The statuses separate kinds of refusal. Ambiguous or malformed framing is 400, even when a
  // length is merely repeated with the same value. A well-formed length that is too large is 413,
  // with leading zeros not counted, so 42 behind a row of zeros passes. Another coding before a
  // final chunked is 501, but 400 if chunked is not last. A well-formed version that is not served
  // is 505. The strings with a NUL give their length, 22 and 18, because the literal alone would
  // stop at the NUL.
  const Case cases[] = {
      {"a plain submission, as the game sends it", "Host: a\r\nUser-Agent: Vantor/1.0\r\n", 0,
       "GET /sendscores.php?g=Yolkshaper HTTP/1.0"},
      {"HTTP/1.0 without a Host", "", 0, "GET / HTTP/1.0"},
      {"an upload of a length", "Host: a\r\nContent-Length: 1048576\r\n", 0},
      {"a chunked upload, any case", "Host: a\r\nTransfer-Encoding: Chunked\r\n", 0},
      {"a length with leading zeros", "Host: a\r\nContent-Length: 00000000000000000000042\r\n", 0},
      {"obs-text and tabs in a value", "Host: a\r\nX-Name: \tR\xE9n\xE9\t\r\n", 0},
      {"an IPv6 Host with a port", "Host: [::1]:8080\r\n", 0},
      {"an empty Host", "Host:\r\n", 0},

      {"two different lengths", "Host: a\r\nContent-Length: 0\r\nContent-Length: 30\r\n", 400},
      {"the same length twice", "Host: a\r\nContent-Length: 3\r\nContent-Length: 3\r\n", 400},
      {"a list of lengths", "Host: a\r\nContent-Length: 3, 3\r\n", 400},
      {"a negative length", "Host: a\r\nContent-Length: -1\r\n", 400},
      {"a signed length", "Host: a\r\nContent-Length: +3\r\n", 400},
      {"an empty length", "Host: a\r\nContent-Length: \r\n", 400},
      {"a length of 23 digits", "Host: a\r\nContent-Length: 12345678901234567890123\r\n", 413},
      {"a length of 19 digits", "Host: a\r\nContent-Length: 1000000000000000000\r\n", 413},
      {"length and chunked", "Host: a\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n", 400},
      {"chunked and length", "Host: a\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n", 400},
      {"identity", "Host: a\r\nTransfer-Encoding: identity\r\n", 400},
      {"gzip before chunked", "Host: a\r\nTransfer-Encoding: gzip, chunked\r\n", 501},
      {"gzip before chunked, on two lines", "Host: a\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
       501},
      {"chunked twice", "Host: a\r\nTransfer-Encoding: chunked, chunked\r\n", 501},
      {"chunked before gzip", "Host: a\r\nTransfer-Encoding: chunked, gzip\r\n", 400},
      {"an empty coding", "Host: a\r\nTransfer-Encoding: \r\n", 400},
      {"chunked on HTTP/1.0", "Transfer-Encoding: chunked\r\n", 400, "POST /sendreplay.php?q HTTP/1.0"},
      {"HTTP/1.1 without a Host", "Content-Length: 3\r\n", 400},
      {"two Hosts", "Host: a\r\nHost: b\r\n", 400},
      {"two Hosts on HTTP/1.0", "Host: a\r\nHost: a\r\n", 400, "GET / HTTP/1.0"},
      {"a space in the Host", "Host: a b\r\n", 400},
      {"a NUL in a value", std::string("Host: a\r\nX-Note: a\0b\r\n", 22), 400},
      {"a NUL in the Host", std::string("Host: a\0.example\r\n", 18), 400},
      {"an escape in a value", "Host: a\r\nX-Note: \x1B[2J\r\n", 400},
      {"DEL in a value", "Host: a\r\nX-Note: a\x7F\r\n", 400},
      {"a space before the colon", "Host: a\r\nTransfer-Encoding : chunked\r\n", 400},
      {"a tab before the colon", "Host\t: a\r\n", 400},
      {"a folded line", "Host: a\r\nX-Note: a\r\n b\r\n", 400},
      {"a line without a colon", "Host: a\r\nfoo\r\n", 400},
      {"an empty field name", "Host: a\r\n: b\r\n", 400},
      {"a bare LF", "Host: a\nContent-Length: 3\r\n", 400},
      {"a bare CR", "Host: a\rContent-Length: 3\r\n", 400},

      {"no version", "", 400, "GET /"},
      {"two spaces", "Host: a\r\n", 400, "GET  / HTTP/1.1"},
      {"a space in the target", "Host: a\r\n", 400, "GET /a b HTTP/1.1"},
      {"a bad method", "Host: a\r\n", 400, "G(T / HTTP/1.1"},
      {"a version of words", "Host: a\r\n", 400, "GET / HTTP/one"},
      {"HTTP/2.0", "Host: a\r\n", 505, "GET / HTTP/2.0"},
      {"HTTP/0.9", "", 505, "GET / HTTP/0.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the request line, then adds the empty line after the fields. With no fields this gives
    // a request line followed directly by the empty line, which is a complete head.
    const RequestHead head = Check(std::string(c.line) + "\r\n" + c.fields + "\r\n");
    EXPECT_EQ(head.status, c.status) << head.reason;
    // A reason is given exactly when the head is refused, so neither an unexplained refusal nor a
    // reason on an accepted head passes.
    EXPECT_EQ(head.reason.empty(), c.status == 0) << head.reason;
    // A reason must be printable ASCII, so that control bytes from a bad header, such as the
    // escape case, cannot reach a log or terminal through it. Brackets are kept out because score
    // replies use them for their markers. The unsigned type keeps bytes from 0x80 up from
    // comparing as negative.
    for (unsigned char r : head.reason) EXPECT_TRUE(r >= 0x20 && r < 0x7F && r != '[' && r != ']') << head.reason;
  }
}

TEST(RequestHeadTest, TheRequestLineIsKeptForTheLog) {
  // The empty line in front is skipped and does not become part of the method.
  const RequestHead head = Check("\r\nGET /sendscores.php?n=Hen HTTP/1.0\r\nHost: a\r\n\r\n");
  EXPECT_EQ(head.status, 0);
  EXPECT_EQ(head.method, "GET");
  EXPECT_EQ(head.target, "/sendscores.php?n=Hen");
  EXPECT_EQ(head.version, "HTTP/1.0");
  // The request line is good and the second Host is what fails, so the target is still filled in
  // although the head is refused.
  const RequestHead twice = Check("GET /health HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n");
  EXPECT_EQ(twice.status, 400);
  EXPECT_EQ(twice.target, "/health");
  // A parenthesis is not allowed in a method, so the method stays empty and the malformed word is
  // not passed on.
  EXPECT_EQ(Check("G(T / HTTP/1.1\r\n\r\n").method, "");
}
