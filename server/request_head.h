// The head of an HTTP/1.x request (its request line and header lines, up to
// the empty line that ends them), checked before the HTTP library reads it.
//
// A head passes only when every reader agrees on where its body ends and
// what it asks for: lines end with CR LF, field names are tokens right
// before their colon, values hold no control character but tab, there is
// at most one Content-Length (digits alone) and at most one Host (exactly
// one on HTTP/1.1), and a Transfer-Encoding, on HTTP/1.1 only and never
// beside a Content-Length, is "chunked" alone. Anything else is refused
// with its status, so no second request can hide in a body and nothing
// waits for a body whose end it cannot find.
#pragma once

#include <cstddef>
#include <string>

// Bytes a head may have, its empty line included: the HTTP library's
// buffer for one connection holds no more.
constexpr size_t SCORED_HEAD_MAX = 32768;

struct RequestHead {
  std::string method;   // as the request line gives them; empty when it is unreadable
  std::string target;
  std::string version;  // "HTTP/1.0", "HTTP/1.1"
  int status = 0;       // 0: sound; otherwise the refusal's status (400, 413, 501, 505)
  std::string reason;   // why it is refused: one line of ASCII, no marker
};

// The length of the head at the start of bytes[0, size), up to and
// including the empty line that ends it; 0 while that line has not come.
// Empty lines before the request line belong to the head. A line ends at
// LF, with or without CR before it (CheckRequestHead refuses the latter),
// so a head of bare LFs is found and refused at once.
size_t FindHeadEnd(const char* bytes, size_t size);

// Checks a whole head (FindHeadEnd's length of bytes).
RequestHead CheckRequestHead(const char* bytes, size_t size);
