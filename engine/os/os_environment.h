// The operating-system services object.
//
// Files, folders, the per-user folder, the program's own folder, web pages,
// the error line and the close signals: the engine reaches the operating
// system for these only through this object, and it paces its frames with
// the object's sleep. (The engine's clock, core/clock.h, reads the object
// installed with OsInstall; until then it is the C++ standard's steady
// clock, which is what the platform's object reads as well.) The rest of
// what the platform offers comes through the small tables and functions
// the platform back ends fill (engine/platform/<back end>/): the sockets
// (net/net_sockets.h), the sound output (sound/sound_backend.h), the window,
// display, pads and window system (platform/), the processor count
// (core/processors.h). No file outside the back ends makes a system call.
//
// OSGeneric holds portable versions (C heap, C streams) and harmless
// defaults for everything platform-specific: it is the null services
// object, for tests that need no operating system. OSEnvironment is the
// platform's object. It is declared here and its platform operations are
// defined by the back end linked in (engine/platform/posix on Linux, one
// more folder for another platform); the few that are the same everywhere
// are defined in os_environment.cpp. Exactly one OSEnvironment exists,
// constructed at program load and reached with Os(). Tests and the driver
// may install their own subclass (a stepped clock, a recording shell) with
// OsInstall.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Stream open flags, shared with the file layer.
constexpr uint8_t OS_OPEN_WRITE = 0x01;       // "wb"
constexpr uint8_t OS_OPEN_UPDATE = 0x02;      // "r+" (wins over the others)
constexpr uint8_t OS_OPEN_APPEND = 0x04;      // "a+"
constexpr uint8_t OS_OPEN_UNBUFFERED = 0x08;  // "wb", stream buffering off

// What the close signals call: a C signal handler, run in signal context,
// so it may only set a flag (sig_atomic_t).
using OsSignalHandler = void (*)(int signal);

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
  // Renames from over to, replacing to in one step where the platform can
  // (POSIX does). Base: C's rename.
  virtual bool OsRenameFile(const char* from, const char* to);
  // Forces what a flushed stream holds onto the disk. Base: true, as a
  // portable stream has nothing more to force.
  virtual bool OsSyncFile(FILE* stream);
  // Makes the folder's entries (a rename just done in it) durable; does
  // nothing when the folder cannot be opened or synced. Base: nothing.
  virtual void OsSyncFolder(const char* path);
  virtual void OsRewind(FILE* stream);
  virtual long OsFileLength(FILE* stream);              // keeps the position
  virtual double OsSqrt(double x);
  virtual bool OsMakeFolder(const char* path);          // base: false
  virtual bool OsChangeFolder(const char* path);        // base: false
  virtual bool OsIsFolder(const char* path);            // base: false
  // The current folder as an absolute path into path (capacity bytes);
  // false (path untouched) when unknown or too long. Base: false.
  virtual bool OsCurrentFolder(char* path, size_t capacity);
  // The folder holding the running program's file, absolute ("/" at the
  // root); false (path untouched) when unknown or too long. Base: false.
  virtual bool OsProgramFolder(char* path, size_t capacity);
  // name: a folder name on entry, the full path on success (capacity bytes).
  virtual bool OsUserFolder(char* name, size_t capacity);  // base: false
  virtual void OsPathHook(char* path);                  // changes nothing
  virtual void OsSetWindowTitle(const char* text);      // base: nothing
  virtual bool OsOpenUrl(const char* address);          // base: false
  virtual void OsDebugPrint(const char* text);          // base: nothing
  virtual bool OsOpenDebugConsole();                    // base: true
  virtual void OsShowError(const char* text);           // base: nothing
  // The platform's requests to end the program (SIGINT, SIGTERM) call
  // handler from then on, and a write to a peer that has gone fails as a
  // result instead of ending the process (SIGPIPE). Base: nothing.
  virtual void OsCatchCloseSignals(OsSignalHandler handler);
  virtual bool OsQuery();                               // true
  virtual void OsHookA();
  virtual void OsHookB();
  virtual uint32_t OsClock();                           // ms; base: 0
  // The wall clock: seconds since 1970-01-01 00:00 UTC (the C library's
  // time, on every platform). The driver steps it with its own clock.
  virtual int64_t OsUnixTime();
  virtual void OsSleep(uint32_t milliseconds);          // base: nothing
  virtual void OsHookC();
  virtual void OsHookD();
};

// The platform's services object. The operations marked "back end" are
// defined by the platform back end; on Linux (engine/platform/posix) they
// are POSIX folders, the XDG data home, xdg-open, and the core's monotonic
// millisecond clock counted from program load.
class OSEnvironment : public OSGeneric {
 public:
  // Back end. As the generic open, but without waiting (a FIFO with nobody
  // at its other end fails at once), and a mode that reads ("rb", "r+",
  // "a+") refuses anything that is not a regular file, so no open and no
  // read can hang the program. "wb" may still open a device such as
  // /dev/full.
  FILE* OsOpen(const char* name, uint8_t flags) override;
  bool OsDeleteFile(const char* name) override;         // back end
  bool OsSyncFile(FILE* stream) override;               // back end: fsync
  void OsSyncFolder(const char* path) override;         // back end
  bool OsMakeFolder(const char* path) override;         // back end; true when it is there already
  bool OsChangeFolder(const char* path) override;       // back end
  bool OsIsFolder(const char* path) override;           // back end
  bool OsCurrentFolder(char* path, size_t capacity) override;  // back end
  bool OsProgramFolder(char* path, size_t capacity) override;  // back end
  // Back end. "<data home>/<name>" where the data home is $XDG_DATA_HOME
  // when it is an absolute path, else $HOME/.local/share. Missing folders
  // are created one step at a time. On failure name is left unchanged.
  bool OsUserFolder(char* name, size_t capacity) override;
  // Every platform: through the function the window installed.
  void OsSetWindowTitle(const char* text) override;
  // Back end. Only "http://" and "https://" addresses; xdg-open gets the
  // address as its own argument (posix_spawnp, no shell). True when xdg-open
  // was started.
  bool OsOpenUrl(const char* address) override;
  void OsDebugPrint(const char* text) override;    // every platform: standard error, once the console is open
  bool OsOpenDebugConsole() override;              // every platform
  void OsShowError(const char* text) override;     // every platform: one line on standard error
  void OsCatchCloseSignals(OsSignalHandler handler) override;  // back end
  uint32_t OsClock() override;                     // back end
  void OsSleep(uint32_t milliseconds) override;    // back end
};

// The process-wide services object.
OSGeneric& Os();
// Replaces the services object (null restores the built-in one). The
// engine's clock (core/clock.h) reads the installed object, the built-in one
// from program load on. The caller keeps ownership of os and must keep it
// alive while installed.
void OsInstall(OSGeneric* os);

// Sets the window title through the display layer; installed by it.
using WindowTitleFunction = void (*)(const char* text);
void OsSetWindowTitleFunction(WindowTitleFunction function);
