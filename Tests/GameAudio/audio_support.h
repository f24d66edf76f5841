// The game audio tests' set-up: an engine heap, empty global data, a frame of 1/50 s, and the
// recording stream handler standing in for the engine's, so that what the music handler, the speech
// manager and the emitters ask of it is read from the call log.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/CGlobalData.h"
#include "qfscriptcalllog.h"
#include "feCore/CFSystem.h"
#include "qfstreamrecorder.h"
#include "qftest.h"

namespace audiotest {

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(4u * 1024u * 1024u);
    g_globalData = CGlobalData();
    savedSeconds = CFSystem::deltaTSeconds;
    saved60ths = CFSystem::deltaT60ths;
    CFSystem::deltaTSeconds = 0.02f;
    CFSystem::deltaT60ths = 1.2f;
    savedStreams = feStreamHandler;
    feStreamHandler = streams = new qftest::RecordingStreamHandler();
    g_scriptCallLog.Clear();
  }
  void TearDown() override {
    feStreamHandler = savedStreams;
    delete streams;
    CFSystem::deltaTSeconds = savedSeconds;
    CFSystem::deltaT60ths = saved60ths;
    g_globalData = CGlobalData();
    g_scriptCallLog.Clear();
    bShutdownHeap();
  }
  /// The calls logged since the last look, and a fresh log.
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls = g_scriptCallLog.calls;
    g_scriptCallLog.Clear();
    return calls;
  }
  qftest::RecordingStreamHandler* streams = nullptr;
  CFStreamHandler* savedStreams = nullptr;
  float savedSeconds = 0.0f, saved60ths = 0.0f;
};

using Calls = std::vector<std::string>;

}  // namespace audiotest
