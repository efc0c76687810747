/*
 * Finds where an HTTP/1.x request head ends in a buffer, then judges that head and takes out its
 * method, target and version. FindHeadEnd comes first, and its length is the size CheckRequestHead
 * expects. The check cuts the bytes into lines, splits the request line, gathers the framing
 * fields from the header lines, and only then weighs those fields against each other. The first
 * broken rule ends the check through Refused, so one status and one reason come back. Nothing is
 * kept between calls.
 */
#include "server/request_head.h"

#include <vector>

namespace {

// RFC 9110's tchar: the characters of a method and of a field name.
bool IsTokenChar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
    case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

// Empty text is no token, so a header line that starts with its colon is refused, as is "Host :
// a", whose name would end in a space.
bool IsToken(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!IsTokenChar(c)) return false;
  return true;
}

// What a Host value may hold: a host name, an IPv4 address or an IPv6
// one in brackets, and a port.
bool IsHostChar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=': case '%': case ':': case '[': case ']':
      return true;
    default:
      return false;
  }
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// word must be in lower case, as only text is lowered. Both must end together: neither "hos" nor
// "hosts" matches "host".
bool SameWord(const std::string& text, const char* word) {
  size_t i = 0;
  for (; i < text.size() && word[i] != '\0'; ++i)
    if (Lower(text[i]) != word[i]) return false;
  return i == text.size() && word[i] == '\0';
}

std::string Trim(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(start, end - start);
}

// Takes the head by value, so whatever was read from the request line before the refusal stays in
// the answer.
RequestHead Refused(RequestHead head, int status, const std::string& reason) {
  head.status = status;
  head.reason = reason;
  return head;
}

// "GET /path HTTP/1.1": three parts, one space apart.
bool SplitRequestLine(const std::string& line, RequestHead* head) {
  const size_t first = line.find(' ');
  if (first == std::string::npos) return false;
  const size_t second = line.find(' ', first + 1);
  if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos) return false;
  head->method = line.substr(0, first);
  head->target = line.substr(first + 1, second - first - 1);
  head->version = line.substr(second + 1);
  // The head is already filled in when this fails, so the caller clears it. "GET  HTTP/1.1", with
  // two spaces, gets here with an empty target.
  if (!IsToken(head->method) || head->target.empty()) return false;
  for (unsigned char c : head->target)
    if (c <= 0x20 || c == 0x7F) return false;
  const std::string& v = head->version;
  // The size is tested first, so v[5] to v[7] exist. "HTTP/2.0" passes here and gets 505 later,
  // while "http/1.1" counts as malformed.
  return v.size() == 8 && v.compare(0, 5, "HTTP/") == 0 && v[5] >= '0' && v[5] <= '9' && v[6] == '.' &&
         v[7] >= '0' && v[7] <= '9';
}

}  // namespace

size_t FindHeadEnd(const char* bytes, size_t size) {
  size_t lineStart = 0;
  bool requestLine = false;  // a line with something on it has come
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != '\n') continue;
    size_t end = i;
    // The first test keeps bytes[end - 1] inside this line, and inside the buffer when the very
    // first byte is LF.
    if (end > lineStart && bytes[end - 1] == '\r') --end;
    if (end == lineStart) {
      if (requestLine) return i + 1;
    } else {
      requestLine = true;
    }
    lineStart = i + 1;
  }
  return 0;
}

RequestHead CheckRequestHead(const char* bytes, size_t size) {
  RequestHead head;
  // The lines, each without its CR LF.
  std::vector<std::string> lines;
  size_t lineStart = 0;
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\r' && (i + 1 >= size || bytes[i + 1] != '\n'))
      return Refused(head, 400, "a CR that does not end a line");
    if (bytes[i] != '\n') continue;
    if (i == lineStart || bytes[i - 1] != '\r') return Refused(head, 400, "a line that does not end with CR LF");
    // Leaves out the CR: for "A: b" at the start, LF is at 5 and the length is 5 - 1 - 0 = 4.
    lines.emplace_back(bytes + lineStart, i - 1 - lineStart);
    lineStart = i + 1;
  }
  size_t at = 0;
  while (at < lines.size() && lines[at].empty()) ++at;
  if (at == lines.size()) return Refused(head, 400, "no request line");
  if (!SplitRequestLine(lines[at], &head)) {
    head.method.clear();
    head.target.clear();
    head.version.clear();
    return Refused(head, 400, "a malformed request line");
  }
  if (head.version != "HTTP/1.0" && head.version != "HTTP/1.1")
    return Refused(head, 505, "HTTP/1.0 and HTTP/1.1 are served");
  const bool http11 = head.version == "HTTP/1.1";

  // Counted apart from the values, because a field with an empty value still counts as sent.
  int hosts = 0, lengths = 0, encodingFields = 0;
  std::string host, length;
  std::vector<std::string> codings;
  for (++at; at < lines.size() && !lines[at].empty(); ++at) {
    const std::string& line = lines[at];
    if (line[0] == ' ' || line[0] == '\t') return Refused(head, 400, "a header line folded onto the next");
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return Refused(head, 400, "a header line without a colon");
    const std::string name = line.substr(0, colon);
    if (!IsToken(name)) return Refused(head, 400, "white space or a bad character in a field name");
    for (size_t k = colon + 1; k < line.size(); ++k) {
      // Unsigned, so bytes from 0x80 up pass instead of comparing as negative control characters.
      const unsigned char c = static_cast<unsigned char>(line[k]);
      if ((c < 0x20 && c != '\t') || c == 0x7F) return Refused(head, 400, "a control character in field " + name);
    }
    const std::string value = Trim(line.substr(colon + 1));
    if (SameWord(name, "host")) {
      ++hosts;
      host = value;
    } else if (SameWord(name, "content-length")) {
      ++lengths;
      length = value;
    } else if (SameWord(name, "transfer-encoding")) {
      ++encodingFields;
      size_t start = 0;
      // Codings of repeated fields join one list in order, and empty items are dropped. For "gzip,
      // chunked" (13 bytes) start goes 0, 5, 14, and 14 ends the loop.
      while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos) comma = value.size();
        std::string coding = Trim(value.substr(start, comma - start));
        for (char& c : coding) c = Lower(c);
        if (!coding.empty()) codings.push_back(coding);
        start = comma + 1;
      }
    }
  }

  if (hosts > 1) return Refused(head, 400, "more than one Host field");
  if (hosts == 0 && http11) return Refused(head, 400, "an HTTP/1.1 request without a Host field");
  for (unsigned char c : host)
    if (!IsHostChar(c)) return Refused(head, 400, "a bad Host field");

  if (encodingFields > 0) {
    if (!http11) return Refused(head, 400, "Transfer-Encoding in an HTTP/1.0 request");
    if (lengths > 0) return Refused(head, 400, "both Content-Length and Transfer-Encoding");
    // The order of these two tests picks the status: "chunked, gzip" gets 400 here, while "gzip,
    // chunked" has a findable end and gets 501 below.
    if (codings.empty() || codings.back() != "chunked")
      return Refused(head, 400, "the body's end cannot be found: chunked is not the last transfer coding");
    if (codings.size() > 1) return Refused(head, 501, "only the chunked transfer coding is understood");
  }
  if (lengths > 1) return Refused(head, 400, "more than one Content-Length field");
  if (lengths == 1) {
    if (length.empty()) return Refused(head, 400, "a bad Content-Length field");
    for (char c : length)
      if (c < '0' || c > '9') return Refused(head, 400, "a bad Content-Length field");
    // Leading zeros aside, more than 18 digits is far past any body served.
    size_t digits = length.size(), zeros = 0;
    while (zeros + 1 < digits && length[zeros] == '0') ++zeros;
    // The loop above leaves at least one digit, so "000" counts as one. Eighteen digits always fit
    // a signed 64-bit integer.
    if (digits - zeros > 18) return Refused(head, 413, "the body is over the limit");
  }
  return head;
}
