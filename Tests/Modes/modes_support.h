// Test modes that record every call they get into one shared log, and a fixture with a fresh heap,
// the engine's classes and an empty mode stack.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bKernel/crc.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFMode.h"
#include "feCore/CFModeStack.h"
#include "qftest.h"

namespace modetest {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

inline std::string Joined() {
  std::string s;
  for (const std::string& e : Log()) {
    if (!s.empty()) s += ' ';
    s += e;
  }
  return s;
}

/// Flag words written as text: "IURPO" are the five poll types, "S" sound effects, "G" gui.
inline unsigned int Bits(const char* types) {
  unsigned int bits = 0;
  for (const char* p = types; *p; ++p) {
    switch (*p) {
      case 'I': bits |= FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT); break;
      case 'U': bits |= FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE); break;
      case 'R': bits |= FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_PRERENDER); break;
      case 'D': bits |= FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER); break;
      case 'O': bits |= FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_POSTRENDER); break;
      case 'S': bits |= FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_SOUNDFX); break;
      case 'G': bits |= FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_GUI); break;
    }
  }
  return bits;
}

inline std::string Types(unsigned int bits) {
  static const char kLetters[] = "IURDOSMG1234";
  std::string s;
  for (int t = 0; t < EFMODESTACKFOCUSTYPE_NOOF; ++t)
    if (bits & FMODESTACKFOCUSBIT(t)) s += kLetters[t];
  return s;
}

/// A mode that logs "<tag>.<call>" for each of its operations (focus and visibility calls carry the
/// types, e.g. "A.+focus:IU"). On Pushed it takes the poll and opaque flags it was given.
class RecordingMode : public CFMode {
 public:
  explicit RecordingMode(const char* tag, const char* poll = "", const char* opaque = "")
      : CFMode(tag), tag_(tag), poll_(Bits(poll)), opaque_(Bits(opaque)) {}
  ~RecordingMode() override { Add("deleted"); }

  void Pushed(void*) override {
    Add("pushed");
    SetPollFlags(poll_, FMODESTACKFOCUS_ALL);
    SetOpaqueFlags(opaque_, FMODESTACKFOCUS_ALL);
  }
  void PrePop(void*) override { Add("prepop"); }
  void PostPop(void* context) override {
    Add("postpop");
    if (onPostPop) onPostPop(this, context);
  }
  void Update() override { Add("update"); }
  void PreRender() override { Add("prerender"); }
  void Render() override { Add("render"); }
  void PostRender() override { Add("postrender"); }
  void Input(int deviceStatus) override {
    Add(deviceStatus ? "input!" : "input");
    if (onPoll) onPoll(this);
  }
  void GainedFocus(TFModeStackFocusFlags f) override { Add("+focus:" + Types(f.allFlags)); }
  void LostFocus(TFModeStackFocusFlags f) override { Add("-focus:" + Types(f.allFlags)); }
  void GainedVisibility(TFModeStackFocusFlags f) override {
    Add("+vis:" + Types(f.allFlags));
    CFMode::GainedVisibility(f);
  }
  void LostVisibility(TFModeStackFocusFlags f) override {
    Add("-vis:" + Types(f.allFlags));
    CFMode::LostVisibility(f);
  }
  void PackageCallback(EFPackageReason reason, CFPackage*) override { Add("package" + std::to_string(reason)); }

  void Add(const std::string& call) {
    if (logging) Log().push_back(tag_ + "." + call);
  }

  std::string tag_;
  unsigned int poll_, opaque_;
  int logging = 1;
  void (*onPostPop)(RecordingMode* self, void* context) = nullptr;
  void (*onPoll)(RecordingMode* self) = nullptr;  // called from Input
};

inline RecordingMode* NewMode(const char* tag, const char* poll = "", const char* opaque = "") {
  return new ("File", 0, 0x100D) RecordingMode(tag, poll, opaque);
}

class StackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap();
    noofRegisteredClasses = 0;
    feRegisterEngineClasses();
    Log().clear();
    feModeStack = stack = new ("File", 0, 0x100D) CFModeStack();
    feModeStackSceneCallback = [](int begin) { Log().push_back(begin ? "[" : "]"); };
  }
  void TearDown() override {
    feModeStackSceneCallback = nullptr;
    delete stack;
    feModeStack = nullptr;
    if (feEnvVars) delete feEnvVars;
    feEnvVars = nullptr;
  }
  /// Queues the modes' pushes and runs the queue; the log starts empty afterwards.
  void PushAll(std::initializer_list<CFMode*> modes) {
    for (CFMode* m : modes) stack->Push(m, nullptr);
    stack->fRunActionQueue();
    Log().clear();
  }
  std::string Stack() const {
    std::string s;
    for (int i = 0; i < stack->stackSize; ++i) s += static_cast<RecordingMode*>(stack->stack[i])->tag_;
    return s;
  }
  CFModeStack* stack = nullptr;
};

}  // namespace modetest
