// The browser game's files at /play/: only regular files inside the folder,
// whatever the request's path says, with their types, gzip copies and
// cache answers; and the CORS answers.
#include "server/static_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string Header(const ScoreReply& reply, const std::string& name) {
  for (const auto& [key, value] : reply.headers)
    if (key == name) return value;
  return "";
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A folder to serve, and beside it a secret that no request may reach:
//   root/play/index.html, game.wasm (+ .gz), sub/page.js, .hidden,
//   link-out -> ../secret.txt, folder-link -> .., fifo (a FIFO)
class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ys-static-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    play_ = root_ + "/play";
    mkdir(play_.c_str(), 0755);
    mkdir((play_ + "/sub").c_str(), 0755);
    Write(root_ + "/secret.txt", "secret");
    Write(play_ + "/index.html", "<!doctype html>page");
    Write(play_ + "/game.wasm", "wasm-bytes");
    Write(play_ + "/game.wasm.gz", "gzip-bytes");
    Write(play_ + "/sub/page.js", "script");
    Write(play_ + "/.hidden", "hidden");
    Write(play_ + "/notes.xyz", "other");
    ASSERT_EQ(symlink("../secret.txt", (play_ + "/link-out").c_str()), 0);
    ASSERT_EQ(symlink("..", (play_ + "/folder-link").c_str()), 0);
    ASSERT_EQ(mkfifo((play_ + "/fifo").c_str(), 0644), 0);
    std::string error;
    files_ = StaticFiles::Open(play_, &error);
    ASSERT_TRUE(files_) << error;
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

  ScoreReply Get(const std::string& target, const std::string& acceptEncoding = "",
                 const std::string& method = "GET") {
    ScoreRequest request;
    request.method = method;
    request.target = target;
    request.acceptEncoding = acceptEncoding;
    ScoreReply reply;
    EXPECT_TRUE(files_->Serve(request, &reply)) << target;
    return reply;
  }

  std::string root_, play_;
  std::unique_ptr<StaticFiles> files_;
};

TEST_F(StaticFilesTest, ServesFilesInsideTheFolderWithTheirTypes) {
  struct Case {
    const char* name;
    const char* target;
    const char* body;
    const char* type;
  };
  const Case cases[] = {
      {"the folder is its page", "/play/", "<!doctype html>page", "text/html; charset=utf-8"},
      {"the page by name, a query ignored", "/play/index.html?replay=/replay/3.rpl", "<!doctype html>page",
       "text/html; charset=utf-8"},
      {"WebAssembly", "/play/game.wasm", "wasm-bytes", "application/wasm"},
      {"a file in a folder", "/play/sub/page.js", "script", "text/javascript; charset=utf-8"},
      {"percent-encoded names", "/play/sub/%70age.js", "script", "text/javascript; charset=utf-8"},
      {"an unknown extension", "/play/notes.xyz", "other", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScoreReply reply = Get(c.target);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, c.body);
    EXPECT_EQ(reply.contentType, c.type);
    EXPECT_EQ(Header(reply, "Cache-Control"), "no-cache");
    EXPECT_FALSE(Header(reply, "ETag").empty());
  }
  // The page gets a policy that lets its scripts and WebAssembly run.
  EXPECT_NE(Header(Get("/play/"), "Content-Security-Policy").find("'wasm-unsafe-eval'"), std::string::npos);
}

TEST_F(StaticFilesTest, NothingOutsideTheFolderNorAnythingButARegularFile) {
  const char* const refused[] = {
      "/play/../secret.txt",        "/play/%2e%2e/secret.txt",  "/play/sub/..%2f..%2fsecret.txt",
      "/play/link-out",             "/play/folder-link/secret.txt", "/play/.hidden",
      "/play/sub",                  "/play/sub//page.js",       "/play/./index.html",
      "/play/fifo",                 "/play/missing.js",         "/play/sub%5cpage.js",
      "/play/index.html%00.js",     "/play/%zz",                "/play/%2",
      "/play/sub/page.js/",
  };
  for (const char* target : refused) {
    SCOPED_TRACE(target);
    const ScoreReply reply = Get(target);
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body.find("secret"), std::string::npos);
  }
  // A name longer than the bound, and folders deeper than it.
  EXPECT_EQ(Get("/play/" + std::string(STATIC_NAME_MAX + 1, 'a')).status, 404);
  std::string deep = "/play";
  for (int i = 0; i <= STATIC_DEPTH_MAX + 1; ++i) deep += "/d";
  EXPECT_EQ(Get(deep).status, 404);
}

TEST_F(StaticFilesTest, GzipCopiesGoToBrowsersThatTakeThem) {
  struct Case {
    const char* name;
    const char* acceptEncoding;
    bool gzip;
  };
  const Case cases[] = {
      {"none said", "", false},
      {"gzip", "gzip, deflate, br", true},
      {"any", "*", true},
      {"upper case", "GZIP", true},
      {"gzip refused by q=0", "gzip;q=0, br", false},
      {"gzip with a weight", "br;q=1.0, gzip;q=0.5", true},
      {"another only", "br", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScoreReply reply = Get("/play/game.wasm", c.acceptEncoding);
    EXPECT_EQ(reply.body, c.gzip ? "gzip-bytes" : "wasm-bytes");
    EXPECT_EQ(Header(reply, "Content-Encoding"), c.gzip ? "gzip" : "");
    EXPECT_EQ(reply.contentType, "application/wasm");
    EXPECT_EQ(Header(reply, "Vary"), "Accept-Encoding");
  }
  // A file without a copy is sent as it is.
  EXPECT_EQ(Get("/play/sub/page.js", "gzip").body, "script");
  // The tags of the two forms differ, so a cache never mixes them up.
  EXPECT_NE(Header(Get("/play/game.wasm", "gzip"), "ETag"), Header(Get("/play/game.wasm"), "ETag"));
}

TEST_F(StaticFilesTest, AnUnchangedFileIsNotSentAgain) {
  const std::string tag = Header(Get("/play/game.wasm"), "ETag");
  struct Case {
    const char* name;
    std::string ifNoneMatch;
    int status;
  };
  const Case cases[] = {
      {"the same tag", tag, 304},
      {"in a list, weak", "\"x\", W/" + tag, 304},
      {"any", "*", 304},
      {"another tag", "\"0-0\"", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreRequest request;
    request.method = "GET";
    request.target = "/play/game.wasm";
    request.ifNoneMatch = c.ifNoneMatch;
    ScoreReply reply;
    ASSERT_TRUE(files_->Serve(request, &reply));
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body.empty(), c.status == 304);
  }
}

TEST_F(StaticFilesTest, OtherPathsAndMethods) {
  ScoreRequest request;
  request.method = "GET";
  ScoreReply reply;
  for (const char* other : {"/", "/scores.json", "/replay/1.rpl", "/player/", "/playground"}) {
    SCOPED_TRACE(other);
    request.target = other;
    EXPECT_FALSE(files_->Serve(request, &reply));
  }
  const ScoreReply moved = Get("/play?replay=/replay/2.rpl");
  EXPECT_EQ(moved.status, 301);
  EXPECT_EQ(Header(moved, "Location"), "/play/?replay=/replay/2.rpl");
  EXPECT_EQ(Get("/play/index.html", "", "HEAD").status, 200);
  const ScoreReply posted = Get("/play/index.html", "", "POST");
  EXPECT_EQ(posted.status, 405);
  EXPECT_EQ(Header(posted, "Allow"), "GET, HEAD");
}

TEST(StaticFilesOpen, RefusesWhatIsNoFolder) {
  std::string error;
  EXPECT_FALSE(StaticFiles::Open("/nonexistent/play", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(StaticFiles::Open("/etc/hostname", &error));
}

TEST(StaticFilesCors, OriginsAndPreflights) {
  struct OriginCase {
    const char* origin;
    bool valid;
  };
  const OriginCase origins[] = {
      {"*", true},
      {"https://games.example.org", true},
      {"http://127.0.0.1:8080", true},
      {"https://[::1]:8443", true},
      {"", false},
      {"games.example.org", false},
      {"https://games.example.org/play/", false},
      {"https://a.org\r\nSet-Cookie: x=1", false},
      {"https://", false},
      {"ftp://a.org", false},
  };
  for (const OriginCase& c : origins) {
    SCOPED_TRACE(c.origin);
    EXPECT_EQ(ValidCorsOrigin(c.origin), c.valid);
  }

  ScoreRequest preflight;
  preflight.method = "OPTIONS";
  preflight.target = "/sendreplay.php?g=Yolkshaper";
  preflight.accessControlRequestMethod = "POST";
  ScoreReply reply;
  EXPECT_FALSE(CorsPreflight("", preflight, &reply));
  ASSERT_TRUE(CorsPreflight("https://games.example.org", preflight, &reply));
  EXPECT_EQ(reply.status, 204);
  EXPECT_EQ(Header(reply, "Access-Control-Allow-Origin"), "https://games.example.org");
  EXPECT_EQ(Header(reply, "Access-Control-Allow-Headers"), "Content-Type");
  ScoreRequest plainOptions = preflight;
  plainOptions.accessControlRequestMethod.clear();
  EXPECT_FALSE(CorsPreflight("*", plainOptions, &reply));

  ScoreReply page;
  CorsAllow("", &page);
  EXPECT_TRUE(page.headers.empty());
  CorsAllow("*", &page);
  EXPECT_EQ(Header(page, "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(Header(page, "Vary"), "");
}

}  // namespace
