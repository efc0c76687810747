// The operating-system services object.
//
// The engine reaches the OS only through this one object. OSGeneric holds
// portable versions (C heap, C streams) and harmless defaults for everything
// platform-specific; OSEnvironment is the Linux implementation. Exactly one
// OSEnvironment exists, constructed at program load and reached with Os().
// Tests and the driver may install their own subclass (a stepped clock, a
// recording shell) with OsInstall.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Stream open flags, shared with the file layer.
constexpr uint8_t OS_OPEN_WRITE = 0x01;       // "wb"
constexpr uint8_t OS_OPEN_UPDATE = 0x02;      // "r+" (wins over the others)
constexpr uint8_t OS_OPEN_APPEND = 0x04;      // "a+"
constexpr uint8_t OS_OPEN_UNBUFFERED = 0x08;  // "wb", stream buffering off

class OSGeneric {
 public:
  virtual ~OSGeneric() = default;

  virtual void* OsAlloc(size_t size, uint32_t flags);  // C heap; flags ignored
  virtual void OsFree(void* address, size_t size);     // size ignored
  virtual void OsFill(void* address, int value, size_t count);
  virtual void OsCopy(void* destination, const void* source, size_t count);

  // Mode from flags: 0x02 "r+", else 0x04 "a+", else 0x01/0x08 "wb", else
  // "rb"; with 0x08 the stream's buffering is switched off. Null on failure.
  virtual FILE* OsOpen(const char* name, uint8_t flags);
  virtual void OsClose(FILE* stream);
  virtual size_t OsRead(FILE* stream, void* buffer, size_t count);
  // Writes and flushes; returns the bytes the stream accepted.
  virtual size_t OsWrite(FILE* stream, const void* buffer, size_t count);
  virtual void OsSeek(FILE* stream, long position);
  virtual bool OsDeleteFile(const char* name);          // base: false
  virtual void OsRewind(FILE* stream);
  virtual long OsFileLength(FILE* stream);              // keeps the position
  virtual double OsSqrt(double x);
  virtual bool OsMakeFolder(const char* path);          // base: false
  virtual bool OsChangeFolder(const char* path);        // base: false
  // name: a folder name on entry, the full path on success (capacity bytes).
  virtual bool OsUserFolder(char* name, size_t capacity);  // base: false
  virtual void OsPathHook(char* path);                  // changes nothing
  virtual void OsSetWindowTitle(const char* text);      // base: nothing
  virtual bool OsOpenUrl(const char* address);          // base: false
  virtual void OsDebugPrint(const char* text);          // base: nothing
  virtual bool OsOpenDebugConsole();                    // base: true
  virtual void OsShowError(const char* text);           // base: nothing
  virtual bool OsQuery();                               // true
  virtual void OsHookA();
  virtual void OsHookB();
  virtual uint32_t OsClock();                           // ms; base: 0
  virtual void OsSleep(uint32_t milliseconds);          // base: nothing
  virtual void OsHookC();
  virtual void OsHookD();
};

// Linux: POSIX folders, XDG data home, xdg-open, standard error, and the
// core's monotonic millisecond clock counted from program load.
class OSEnvironment : public OSGeneric {
 public:
  // As the generic open, but without waiting (a FIFO with nobody at its
  // other end fails at once), and a mode that reads ("rb", "r+", "a+")
  // refuses anything that is not a regular file, so no open and no read can
  // hang the program. "wb" may still open a device such as /dev/full.
  FILE* OsOpen(const char* name, uint8_t flags) override;
  bool OsDeleteFile(const char* name) override;
  bool OsMakeFolder(const char* path) override;
  bool OsChangeFolder(const char* path) override;
  // "<data home>/<name>" where the data home is $XDG_DATA_HOME when it is an
  // absolute path, else $HOME/.local/share. Missing folders are created one
  // step at a time. On failure name is left unchanged.
  bool OsUserFolder(char* name, size_t capacity) override;
  void OsSetWindowTitle(const char* text) override;
  // Only "http://" and "https://" addresses; xdg-open gets the address as its
  // own argument (posix_spawnp, no shell). True when xdg-open was started.
  bool OsOpenUrl(const char* address) override;
  void OsDebugPrint(const char* text) override;
  bool OsOpenDebugConsole() override;
  void OsShowError(const char* text) override;  // one line on standard error
  uint32_t OsClock() override;
  void OsSleep(uint32_t milliseconds) override;
};

// The process-wide services object.
OSGeneric& Os();
// Replaces the services object (null restores the built-in one); the
// engine's clock (core/clock.h) reads the installed object from then on. The
// caller keeps ownership of os and must keep it alive while installed.
void OsInstall(OSGeneric* os);

// Sets the window title through the display layer; installed by it.
using WindowTitleFunction = void (*)(const char* text);
void OsSetWindowTitleFunction(WindowTitleFunction function);
