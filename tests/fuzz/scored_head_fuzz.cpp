// The score server's check of a request's head, on any bytes.
//
// Input: the bytes as they arrived on a connection. Whatever the check
// lets through must be framed one way only, by any reader: every line ends
// with CR LF, the head ends at its first empty line, no field name has
// white space before its colon, there is at most one Content-Length (of
// digits) and never one beside a Transfer-Encoding, and no value holds a
// control character but tab. Refusals carry a status and a printable
// reason.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/request_head.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const size_t end = FindHeadEnd(bytes, size);
  Check(end <= size);
  if (end == 0) return 0;
  Check(bytes[end - 1] == '\n');
  const RequestHead head = CheckRequestHead(bytes, end);
  if (head.status != 0) {
    Check(head.status == 400 || head.status == 413 || head.status == 501 || head.status == 505);
    Check(!head.reason.empty());
    for (unsigned char c : head.reason) Check(c >= 0x20 && c < 0x7F);
    return 0;
  }
  // A plain reader of the passed head: lines split at CR LF only.
  const std::string text(bytes, end);
  Check(text.size() >= 4 && text.compare(text.size() - 4, 4, "\r\n\r\n") == 0);
  size_t at = 0;
  while (text.compare(at, 2, "\r\n") == 0) at += 2;
  Check(text.find("\r\n\r\n", at) == text.size() - 4);
  int lengths = 0, encodings = 0;
  bool requestLine = true;
  while (at < text.size() - 2) {
    const size_t stop = text.find("\r\n", at);
    Check(stop != std::string::npos);
    const std::string line = text.substr(at, stop - at);
    at = stop + 2;
    for (unsigned char c : line) Check(c >= 0x20 || c == '\t');
    for (unsigned char c : line) Check(c != 0x7F);
    if (requestLine) {
      requestLine = false;
      continue;
    }
    const size_t colon = line.find(':');
    Check(colon != std::string::npos && colon > 0);
    const std::string name = Lower(line.substr(0, colon));
    Check(name.find(' ') == std::string::npos && name.find('\t') == std::string::npos);
    if (name == "content-length") {
      ++lengths;
      const std::string value = line.substr(colon + 1);
      Check(value.find_first_not_of(" \t0123456789") == std::string::npos);
    }
    if (name == "transfer-encoding") ++encodings;
  }
  Check(lengths <= 1);
  Check(lengths == 0 || encodings == 0);
  Check(head.version == "HTTP/1.0" || head.version == "HTTP/1.1");
  return 0;
}
