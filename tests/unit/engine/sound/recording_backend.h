// A mixer double that records every call as text, for the sound tests.
#pragma once

#include <string>

struct RecordingMixer {
  std::string log;            // calls in order, e.g. "stop 3;volume 3 72;play 3;"
  bool openResult = true;
  bool createResult = true;
  bool playResult = true;
  // The last buffer handed over.
  unsigned lastBytes = 0, lastChannels = 0, lastRate = 0, lastBits = 0;
  std::string lastPcm;        // its bytes
  int buffers = 0;            // buffers held now
};

RecordingMixer& Recorder();
// Installs the double (fresh record) in place of the mixer.
void InstallRecordingMixer();
