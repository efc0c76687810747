#include "engine/os/os_environment.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/core/clock.h"

// --- OSGeneric: portable versions and defaults ------------------------------

void* OSGeneric::OsAlloc(size_t size, uint32_t) { return malloc(size); }
void OSGeneric::OsFree(void* address, size_t) { free(address); }
void OSGeneric::OsFill(void* address, int value, size_t count) { memset(address, value & 0xFF, count); }
// memmove rather than memcpy, so the two ranges may overlap.
void OSGeneric::OsCopy(void* destination, const void* source, size_t count) { memmove(destination, source, count); }

FILE* OSGeneric::OsOpen(const char* name, uint8_t flags) {
  const char* mode = "rb";
  // The order of the tests settles combined flags: 0x0A (update and unbuffered) opens "r+" with
  // buffering off, and 0x0C opens "a+" with buffering off.
  if (flags & OS_OPEN_UPDATE)
    mode = "r+";
  else if (flags & OS_OPEN_APPEND)
    mode = "a+";
  else if (flags & (OS_OPEN_WRITE | OS_OPEN_UNBUFFERED))
    mode = "wb";
  FILE* stream = fopen(name, mode);
  if (stream && (flags & OS_OPEN_UNBUFFERED)) setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

void OSGeneric::OsClose(FILE* stream) { fclose(stream); }
size_t OSGeneric::OsRead(FILE* stream, void* buffer, size_t count) { return fread(buffer, 1, count, stream); }

size_t OSGeneric::OsWrite(FILE* stream, const void* buffer, size_t count) {
  size_t written = fwrite(buffer, 1, count, stream);
  // fwrite may only fill the stream's buffer, so a full disk can first show at the flush; a failed
  // flush therefore gives 0 whatever fwrite counted.
  if (fflush(stream) != 0) return 0;
  return written;
}

void OSGeneric::OsSeek(FILE* stream, long position) { fseek(stream, position, SEEK_SET); }
bool OSGeneric::OsDeleteFile(const char*) { return false; }
bool OSGeneric::OsRenameFile(const char* from, const char* to) { return from && to && rename(from, to) == 0; }
bool OSGeneric::OsSyncFile(FILE*) { return true; }
void OSGeneric::OsSyncFolder(const char*) {}
void OSGeneric::OsRewind(FILE* stream) { fseek(stream, 0, SEEK_SET); }

long OSGeneric::OsFileLength(FILE* stream) {
  long here = ftell(stream);
  fseek(stream, 0, SEEK_END);
  long length = ftell(stream);
  // A stream that cannot tell its position gave -1 above; it is sent to the start instead.
  fseek(stream, here < 0 ? 0 : here, SEEK_SET);
  return length < 0 ? 0 : length;
}

double OSGeneric::OsSqrt(double x) { return std::sqrt(x); }
bool OSGeneric::OsMakeFolder(const char*) { return false; }
bool OSGeneric::OsChangeFolder(const char*) { return false; }
bool OSGeneric::OsIsFolder(const char*) { return false; }
bool OSGeneric::OsCurrentFolder(char*, size_t) { return false; }
bool OSGeneric::OsProgramFolder(char*, size_t) { return false; }
bool OSGeneric::OsUserFolder(char*, size_t) { return false; }
void OSGeneric::OsPathHook(char*) {}
void OSGeneric::OsSetWindowTitle(const char*) {}
bool OSGeneric::OsOpenUrl(const char*) { return false; }
void OSGeneric::OsDebugPrint(const char*) {}
bool OSGeneric::OsOpenDebugConsole() { return true; }
void OSGeneric::OsShowError(const char*) {}
void OSGeneric::OsCatchCloseSignals(OsSignalHandler) {}
bool OSGeneric::OsQuery() { return true; }
void OSGeneric::OsHookA() {}
void OSGeneric::OsHookB() {}
uint32_t OSGeneric::OsClock() { return 0; }
int64_t OSGeneric::OsUnixTime() { return int64_t(std::time(nullptr)); }
void OSGeneric::OsSleep(uint32_t) {}
void OSGeneric::OsHookC() {}
void OSGeneric::OsHookD() {}

// --- OSEnvironment: the operations every platform shares --------------------
// (The platform's own ones are defined by its back end.)

namespace {

bool g_debugConsoleOpen = false;
WindowTitleFunction g_windowTitle = nullptr;

}  // namespace

void OSEnvironment::OsSetWindowTitle(const char* text) {
  if (g_windowTitle) g_windowTitle(text);
}

void OSEnvironment::OsDebugPrint(const char* text) {
  if (g_debugConsoleOpen && text) fputs(text, stderr);
}

bool OSEnvironment::OsOpenDebugConsole() {
  g_debugConsoleOpen = true;
  return true;
}

void OSEnvironment::OsShowError(const char* text) {
  if (text) fprintf(stderr, "%s\n", text);
}

// --- the process-wide object --------------------------------------------

namespace {
OSEnvironment g_environment;
OSGeneric* g_installed = &g_environment;

// The engine's clock through whichever object is installed.
void ReadClockThroughOs() {
  ClockSetSource({[] { return Os().OsClock(); }, [](uint32_t milliseconds) { Os().OsSleep(milliseconds); }});
}

// From program load on, not only after a first OsInstall: the platform's
// sleep is not always the thread's own (in a browser page every sleep must
// hand the thread back, or nothing the page waits for, such as a network
// reply, can arrive meanwhile). The clock's source is constant-initialized,
// so this runs after it whatever the order of the files.
[[maybe_unused]] const bool g_clockReadsOs = (ReadClockThroughOs(), true);
}  // namespace

OSGeneric& Os() { return *g_installed; }

void OsInstall(OSGeneric* os) {
  g_installed = os ? os : &g_environment;
  ReadClockThroughOs();
}

// Null switches titles off again, as OsSetWindowTitle tests the pointer before each call.
void OsSetWindowTitleFunction(WindowTitleFunction function) { g_windowTitle = function; }
