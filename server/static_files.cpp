/*
 * Turns a request path into a reply holding a file's bytes, and builds the cross-origin headers.
 * Serve decodes the path into names, walks down from the folder descriptor that Open obtained,
 * picks the gzip copy or the plain file, then answers 304 from the tag or reads the body. Its
 * helpers hand over open descriptors, which Serve closes on each way out. That folder descriptor
 * is the only lasting state of a StaticFiles; CorsPreflight and CorsAllow do not use it and take
 * the origin with each call.
 */
#include "server/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* PLAY_ROOT = "/play";

struct MediaType {
  const char* extension;
  const char* type;
};
// The dot belongs to each ending, so "datajs" does not count as a script. The comparison is
// case-sensitive.
const MediaType MEDIA_TYPES[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/vnd.microsoft.icon"},
    {".txt", "text/plain; charset=utf-8"},
    {".webmanifest", "application/manifest+json"},
};

// The page's scripts, its WebAssembly (which needs 'wasm-unsafe-eval' to be
// compiled) and its own requests, from this site only.
constexpr const char* PAGE_POLICY =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; frame-ancestors 'self'";

ScoreReply Plain(int status, const char* text) {
  ScoreReply reply;
  reply.status = status;
  reply.contentType = "text/plain; charset=us-ascii";
  reply.body = text;
  return reply;
}

// The value of one hex digit in either case, or -1, which SplitNames uses to refuse a malformed
// escape.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path below /play/ as names, decoded; false for anything that is not
// a plain name of a file or folder inside the folder.
bool SplitNames(const std::string& encoded, std::vector<std::string>* names) {
  std::string decoded;
  for (size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (c == '%') {
      // Both digits must exist: "%4" at the end of the path is refused, while "%41" gives 4 * 16 +
      // 1 = 65, an "A".
      if (i + 2 >= encoded.size() || Hex(encoded[i + 1]) < 0 || Hex(encoded[i + 2]) < 0) return false;
      c = char(Hex(encoded[i + 1]) * 16 + Hex(encoded[i + 2]));
      i += 2;
    }
    // Tested after decoding, so "%00" is caught as well as a raw byte; a NUL would otherwise cut
    // the name short in openat. The cast keeps bytes from 0x80 up, as in UTF-8 names, from
    // counting as negative.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return false;
    decoded += c;
    if (decoded.size() > STATIC_NAME_MAX) return false;
  }
  // A path that is empty or ends in a slash means that folder's page: "" gives "index.html" and
  // "a/" gives "a/index.html".
  if (decoded.empty() || decoded.back() == '/') decoded += "index.html";
  size_t start = 0;
  // Splitting comes after decoding, so an encoded slash separates names too and "%2e%2e" is seen
  // as "..". For "a/b" start runs 0, 2, 4 and the loop ends past the size, 3.
  while (start <= decoded.size()) {
    size_t slash = decoded.find('/', start);
    if (slash == std::string::npos) slash = decoded.size();
    std::string name = decoded.substr(start, slash - start);
    if (name.empty() || name[0] == '.') return false;  // "", ".", "..", hidden
    names->push_back(name);
    // The one extra name is the file itself, below at most STATIC_DEPTH_MAX folders.
    if (int(names->size()) > STATIC_DEPTH_MAX + 1) return false;
    start = slash + 1;
  }
  return true;
}

// The folder holding the last name, opened one name at a time below root
// without following links; -1 when a name is missing or no folder.
int OpenParent(int root, const std::vector<std::string>& names) {
  // A duplicate of root, so that the loop can close each folder it leaves, and the caller the
  // result, while root stays open for later requests.
  int folder = fcntl(root, F_DUPFD_CLOEXEC, 0);
  for (size_t i = 0; folder >= 0 && i + 1 < names.size(); ++i) {
    const int next = openat(folder, names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(folder);
    // A failed openat leaves -1 here, which ends the loop and is returned; the folder before it is
    // already closed.
    folder = next;
  }
  return folder;
}

// A regular file name in folder, opened without following a link and
// without waiting (a FIFO there would block): its descriptor and status,
// or -1.
int OpenRegular(int folder, const std::string& name, struct stat* info) {
  const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // The check is made on the open descriptor, not on the name, so it holds for the very file that
  // will be read even if the name is replaced meanwhile.
  if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool ReadWhole(int fd, size_t size, std::string* body) {
  body->resize(size);
  size_t done = 0;
  while (done < size) {
    // pread may deliver less than asked, so each round continues at done. An empty file needs no
    // round and succeeds.
    const ssize_t n = pread(fd, &(*body)[done], size - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the file shrank while it was read
    done += size_t(n);
  }
  return true;
}

std::string EntityTag(const struct stat& info, bool gzip) {
  char tag[80];
  // Size and modification time in nanoseconds, both in hex, inside the quotes the header needs:
  // 4096 bytes give "1000-...". The "-gz" ending keeps the compressed and plain bodies of one name
  // from sharing a tag.
  std::snprintf(tag, sizeof tag, "\"%llx-%llx%s\"", static_cast<unsigned long long>(info.st_size),
                static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ull +
                    static_cast<unsigned long long>(info.st_mtim.tv_nsec),
                gzip ? "-gz" : "");
  return tag;
}

// If-None-Match: "*" or a list of tags (weak ones compare as strong here,
// as the server never changes a file's bytes under one tag).
bool TagMatches(const std::string& header, const std::string& tag) {
  size_t start = 0;
  while (start < header.size()) {
    size_t comma = header.find(',', start);
    if (comma == std::string::npos) comma = header.size();
    std::string one = header.substr(start, comma - start);
    // Blanks around a list item are dropped; an item of blanks alone becomes empty and matches
    // nothing, since a tag has at least its quotes.
    const size_t first = one.find_first_not_of(" \t");
    const size_t last = one.find_last_not_of(" \t");
    one = first == std::string::npos ? "" : one.substr(first, last - first + 1);
    if (one.rfind("W/", 0) == 0) one = one.substr(2);
    if (one == "*" || one == tag) return true;
    start = comma + 1;
  }
  return false;
}

bool EndsWith(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

}  // namespace

StaticFiles::~StaticFiles() {
  if (folder_ >= 0) close(folder_);
}

std::unique_ptr<StaticFiles> StaticFiles::Open(const std::string& folder, std::string* error) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<StaticFiles>(new StaticFiles(fd));
}

bool StaticFiles::Serve(const ScoreRequest& request, ScoreReply* reply) const {
  const std::string& target = request.target;
  // With no query queryAt is npos, and substr then takes the whole target as the path.
  const size_t queryAt = target.find_first_of("?#");
  const std::string path = target.substr(0, queryAt);
  const std::string query = queryAt == std::string::npos ? "" : target.substr(queryAt);
  if (path == PLAY_ROOT) {
    *reply = Plain(301, "moved to /play/\n");
    // The query survives the redirect: "/play?a=1" leads to "/play/?a=1". A "#" part is left out.
    reply->headers.emplace_back("Location", std::string(STATIC_PLAY_PATH) + (!query.empty() && query[0] == '?' ? query : ""));
    return true;
  }
  // False leaves reply untouched for the caller to answer otherwise; "/player" ends here, as the
  // prefix includes the slash.
  if (path.rfind(STATIC_PLAY_PATH, 0) != 0) return false;
  if (request.method != "GET" && request.method != "HEAD") {
    *reply = Plain(405, "only GET and HEAD\n");
    reply->headers.emplace_back("Allow", "GET, HEAD");
    return true;
  }
  std::vector<std::string> names;
  if (!SplitNames(path.substr(std::strlen(STATIC_PLAY_PATH)), &names)) {
    *reply = Plain(404, "no such file\n");
    return true;
  }
  const int folder = OpenParent(folder_, names);
  struct stat info = {};
  int fd = -1;
  bool gzip = false;
  if (folder >= 0) {
    if (AcceptsGzip(request.acceptEncoding)) {
      fd = OpenRegular(folder, names.back() + ".gz", &info);
      gzip = fd >= 0;
    }
    // Without a usable gzip copy the plain file is tried, and info is filled again to describe the
    // file really opened.
    if (fd < 0) fd = OpenRegular(folder, names.back(), &info);
    close(folder);
  }
  if (fd < 0 || size_t(info.st_size) > STATIC_FILE_MAX) {
    if (fd >= 0) close(fd);
    *reply = Plain(404, "no such file\n");
    return true;
  }
  // Built apart from *reply, so that a failed read below can answer 500 without the file's ETag
  // and other headers.
  ScoreReply out;
  const std::string tag = EntityTag(info, gzip);
  out.headers.emplace_back("ETag", tag);
  out.headers.emplace_back("Cache-Control", "no-cache");
  // The body depends on Accept-Encoding, so a shared cache must not hand the gzip form to a client
  // that did not ask for it.
  out.headers.emplace_back("Vary", "Accept-Encoding");
  if (EndsWith(names.back(), ".html")) out.headers.emplace_back("Content-Security-Policy", PAGE_POLICY);
  // Comes after the headers, so a 304 carries them too, and before the read, so an unchanged file
  // costs no reading.
  if (!request.ifNoneMatch.empty() && TagMatches(request.ifNoneMatch, tag)) {
    close(fd);
    out.status = 304;
    *reply = std::move(out);
    return true;
  }
  const bool read = ReadWhole(fd, size_t(info.st_size), &out.body);
  close(fd);
  if (!read) {
    *reply = Plain(500, "the file could not be read\n");
    return true;
  }
  // The type comes from the requested name, not the ".gz" one: a compressed .wasm file is still
  // application/wasm, with the compression told by Content-Encoding.
  out.contentType = StaticMediaType(names.back());
  if (gzip) out.headers.emplace_back("Content-Encoding", "gzip");
  *reply = std::move(out);
  return true;
}

const char* StaticMediaType(const std::string& name) {
  for (const MediaType& m : MEDIA_TYPES)
    if (EndsWith(name, m.extension)) return m.type;
  return "application/octet-stream";
}

bool AcceptsGzip(const std::string& acceptEncoding) {
  size_t start = 0;
  while (start < acceptEncoding.size()) {
    size_t comma = acceptEncoding.find(',', start);
    if (comma == std::string::npos) comma = acceptEncoding.size();
    std::string item = acceptEncoding.substr(start, comma - start);
    start = comma + 1;
    // The coding name without its parameters: "GZIP;q=0.5" gives "GZIP", lowered below to "gzip".
    std::string token = item.substr(0, item.find(';'));
    const size_t first = token.find_first_not_of(" \t");
    const size_t last = token.find_last_not_of(" \t");
    token = first == std::string::npos ? "" : token.substr(first, last - first + 1);
    for (char& c : token) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (token != "gzip" && token != "*") continue;
    // q=0 (or 0.0, 0.000) refuses it.
    const size_t q = item.find("q=");
    if (q != std::string::npos && std::strtod(item.c_str() + q + 2, nullptr) <= 0.0) continue;
    return true;
  }
  return false;
}

bool ValidCorsOrigin(const std::string& origin) {
  if (origin == "*") return true;
  size_t at = 0;
  if (origin.rfind("http://", 0) == 0) at = 7;
  else if (origin.rfind("https://", 0) == 0) at = 8;
  else return false;
  if (at >= origin.size() || origin.size() > 255) return false;
  for (size_t i = at; i < origin.size(); ++i) {
    const char c = origin[i];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == ':' || c == '[' || c == ']';
    if (!plain) return false;
  }
  return true;
}

bool CorsPreflight(const std::string& origin, const ScoreRequest& request, ScoreReply* reply) {
  // An OPTIONS request without Access-Control-Request-Method is no preflight and is left to the
  // caller.
  if (origin.empty() || request.method != "OPTIONS" || request.accessControlRequestMethod.empty()) return false;
  ScoreReply out;
  out.status = 204;
  out.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, HEAD");
  out.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
  // Seconds a browser may reuse this answer: one day.
  out.headers.emplace_back("Access-Control-Max-Age", "86400");
  CorsAllow(origin, &out);
  *reply = std::move(out);
  return true;
}

void CorsAllow(const std::string& origin, ScoreReply* reply) {
  if (origin.empty()) return;
  reply->headers.emplace_back("Access-Control-Allow-Origin", origin);
  // A reply naming one origin is marked as depending on it for caches; "*" is the same for
  // everyone. This adds a second Vary field beside the one from Serve, and HTTP reads the two as
  // one list.
  if (origin != "*") reply->headers.emplace_back("Vary", "Origin");
}
