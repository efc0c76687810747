// Helpers shared by the unit tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }  // ends without "/"
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
bool WriteText(const std::string& path, const std::string& text);
std::vector<unsigned char> ReadBytes(const std::string& path);  // empty when missing
std::string ReadText(const std::string& path);

// A port on 127.0.0.1 where a server listens but never takes a connection:
// its queue of waiting connections is full, so the opening packet of a new
// one goes unanswered, as with a server that is down or cut off. ready()
// is false when the queue could not be seen to fill.
class DeafServer {
 public:
  DeafServer();
  ~DeafServer();
  DeafServer(const DeafServer&) = delete;
  DeafServer& operator=(const DeafServer&) = delete;
  uint16_t port() const { return port_; }
  bool ready() const { return ready_; }

 private:
  int listener_ = -1;
  std::vector<int> fillers_;  // the connections that fill the queue
  uint16_t port_ = 0;
  bool ready_ = false;
};
