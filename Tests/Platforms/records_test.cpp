// The platforms' snapshot records: each kind's record read into a fresh node and written again gives
// the same bytes; records cut short or with states, directions or segments out of range are refused
// with a logged error.
#include <functional>

#include "LevelObjects/CPropBouncyLiftPlatform.h"
#include "LevelObjects/CPropCrumblingPlatform.h"
#include "LevelObjects/CPropMotionVectorPlatform.h"
#include "LevelObjects/CPropRotatingPlatform.h"
#include "LevelObjects/CPropSeeSawPlatform.h"
#include "LevelObjects/CPropSlowdownLiftPlatform.h"
#include "LevelObjects/CPropTemporaryPlatform.h"
#include "platform_support.h"

namespace {

using namespace platformtest;

// Builds nodes through Made or Kinds, turns them into bytes with Record and feeds those bytes,
// whole, cut or patched, to ReadRecord, which gives 1 when it takes a record and 0 when it refuses
// one. PutInt and GetInt reach single words of a record by byte offset.
class Records : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The spline has to exist before Made runs for a lift, since Made copies its crc into the
    // lift's class.
    path = Spline("path", {0.0f, 10.0f, 30.0f});
  }
  /// A fixed-up node of kind T on class EC (a lift on the test's spline), a few frames into its life.
  template <class T, class EC>
  T* Made(const char* name, int frames) {
    T* p = Platform<T, EC>(name);
    // The base test also holds for CECLiftPlatform itself, so the plain lift and the classes
    // derived from it all get the spline. It is set before FixUp, as are the class values below.
    if constexpr (std::is_base_of_v<CECLiftPlatform, EC>) Class<EC>(p)->spline.nodeCrc = path->crc;
    if constexpr (std::is_same_v<EC, CECMotionVectorPlatform>) {
      Class<EC>(p)->movementControlled = 1, Class<EC>(p)->movementVector[1] = 4.0f;
      Class<EC>(p)->motionMethod = EPSEMOTION_PLATFORM_TYPE_PING_PONG;
    }
    if constexpr (std::is_same_v<EC, CECCrumblingPlatform>) Class<EC>(p)->respawnTime = 2.0f;
    FixUp(p);
    // Crumbling starts after the fix-up and before the frames are stepped, so a crumbling node
    // made with 0 frames is already in its crumbling state.
    if constexpr (std::is_same_v<T, CPropCrumblingPlatform>) p->StartCrumbling();
    for (int i = 0; i < frames; ++i) Step(p);
    return p;
  }
  // The name labels failures; the function makes a node of the kind under a given node name and
  // steps it the given number of frames.
  struct Kind {
    const char* name;
    std::function<CFWorldNode*(const char*, int)> make;
  };
  // The functions capture the fixture, so the list must not outlive the test that asked for it.
  std::vector<Kind> Kinds() {
    return {
        {"platform", [this](const char* n, int f) { return Made<CPropPlatform, CECPlatform>(n, f); }},
        {"rotating", [this](const char* n, int f) { return Made<CPropRotatingPlatform, CECRotatingPlatform>(n, f); }},
        {"see-saw", [this](const char* n, int f) { return Made<CPropSeeSawPlatform, CECSeeSawPlatform>(n, f); }},
        {"lift", [this](const char* n, int f) { return Made<CPropLiftPlatform, CECLiftPlatform>(n, f); }},
        {"slowdown lift",
         [this](const char* n, int f) { return Made<CPropSlowdownLiftPlatform, CECSlowdownLiftPlatform>(n, f); }},
        {"bouncy lift",
         [this](const char* n, int f) { return Made<CPropBouncyLiftPlatform, CECBouncyLiftPlatform>(n, f); }},
        {"crumbling",
         [this](const char* n, int f) { return Made<CPropCrumblingPlatform, CECCrumblingPlatform>(n, f); }},
        {"temporary",
         [this](const char* n, int f) { return Made<CPropTemporaryPlatform, CECTemporaryPlatform>(n, f); }},
        {"motion vector",
         [this](const char* n, int f) { return Made<CPropMotionVectorPlatform, CECMotionVectorPlatform>(n, f); }},
    };
  }
  // Writes the most significant byte first: 258 becomes 0, 0, 1, 2, and -1 becomes four bytes of
  // 255. Nothing checks the bounds, so at + 4 must not pass the record's end.
  static void PutInt(std::vector<char>& record, size_t at, int value) {
    for (int i = 0; i < 4; ++i) record[at + i] = (char)((unsigned int)value >> (24 - 8 * i));
  }
  // The inverse of PutInt. Each byte goes through unsigned char because a plain char of 0x80 or
  // more may be negative, and its sign bits would then overwrite the bytes already gathered.
  static int GetInt(const std::vector<char>& record, size_t at) {
    unsigned int v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | (unsigned char)record[at + i];
    return (int)v;
  }
  CFWorldNodeSpline* path = nullptr;
};

// The source is 17 frames into its life and the reader 0, so a field that the reading skipped
// would keep the fresh node's value and show up as a difference wherever the two differ.
TEST_F(Records, EachKindReadIntoAFreshNodeWritesTheSameBytes) {
  for (const Kind& k : Kinds()) {
    CFWorldNode* source = k.make("source", 17);
    const std::vector<char> record = Record(source);
    CFWorldNode* fresh = k.make("fresh", 0);
    ASSERT_EQ(ReadRecord(fresh, record), 1) << k.name;
    Move(fresh);
    EXPECT_EQ(Record(fresh), record) << k.name;
  }
}

// The crumbling part puts 24 bytes before the plain platform's record and 8 after it. The flags
// word lies 12 bytes before the end of the plain part: with a plain record of 100 bytes the whole
// would be 132 and the flags at 112. The top bit must be set there although the platform was
// deactivated just before.
TEST_F(Records, TheCrumblingRecordComesBeforeTheBaseAndARespawningPlatformIsSavedActive) {
  CPropCrumblingPlatform* p = Made<CPropCrumblingPlatform, CECCrumblingPlatform>("crumbly", 0);
  p->SetActiveState(0, 0, 0, 0);
  const std::vector<char> record = Record(p);
  const std::vector<char> base = Record(Made<CPropPlatform, CECPlatform>("plain", 0));
  EXPECT_EQ(GetInt(record, 0), 0);
  EXPECT_EQ(GetInt(record, 8), 1) << "crumbling";
  EXPECT_EQ(record.size(), 24 + base.size() + 8);
  const size_t flags = 24 + base.size() - 12;
  EXPECT_EQ((unsigned int)GetInt(record, flags) & 0x80000000u, 0x80000000u) << "active";
}

TEST_F(Records, RecordsCutShortAreRefusedWithALog) {
  for (const Kind& k : Kinds()) {
    const std::vector<char> record = Record(k.make("source", 17));
    // Tries every length from empty to one byte short. Each cut gets its own reader, so nothing
    // left by one refused read can affect the next, and only the read itself falls inside the
    // captured log.
    for (size_t n = 0; n < record.size(); ++n) {
      std::vector<char> cut(record.begin(), record.begin() + (long)n);
      CFWorldNode* reader = k.make("reader", 0);
      testing::internal::CaptureStderr();
      const int result = ReadRecord(reader, cut);
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(result, 0) << k.name << " cut at " << n;
      EXPECT_NE(log.find("cut short"), std::string::npos) << k.name << " cut at " << n << ": " << log;
    }
  }
}

TEST_F(Records, StatesDirectionsAndSegmentsOutOfRangeAreRefused) {
  // Offsets are derived from a plain record's size, so they follow it if it changes. Were it 100
  // bytes, g would be 88, the mover's own fields would start at 100, right after the plain record,
  // and the lift's at 188, one graphic record further on.
  const size_t g = Record(Made<CPropPlatform, CECPlatform>("plain", 0)).size() - 12;  // the graphic record
  const size_t lift = 2 * g + 12, mover = g + 12;
  struct Case {
    const char* name;
    int kind;  // 0 lift, 1 motion vector, 2 crumbling
    size_t at;
    int value;
    const char* log;
  } cases[] = {
      {"lift segment past the spline", 0, lift, 3, "out of range"},
      {"lift segment negative", 0, lift, -1, "out of range"},
      {"lift state", 0, lift + 28, 5, "out of range"},
      {"lift direction", 0, lift + 32, 3, "out of range"},
      {"mover state", 1, mover + 20, 4, "out of range"},
      {"mover direction", 1, mover + 24, -1, "out of range"},
      {"crumbling stage", 2, 20, 6, "out of range"},
  };
  for (const Case& c : cases) {
    // The order must match the kind numbers in Case, which index this array.
    std::function<CFWorldNode*(const char*)> make[] = {
        [this](const char* n) { return Made<CPropLiftPlatform, CECLiftPlatform>(n, 5); },
        [this](const char* n) { return Made<CPropMotionVectorPlatform, CECMotionVectorPlatform>(n, 5); },
        [this](const char* n) { return Made<CPropCrumblingPlatform, CECCrumblingPlatform>(n, 5); },
    };
    std::vector<char> record = Record(make[c.kind]("source"));
    // PutInt does not check its offset, so a wrong one has to stop the test here.
    ASSERT_LT(c.at + 4, record.size()) << c.name;
    PutInt(record, c.at, c.value);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(make[c.kind]("reader"), record), 0) << c.name;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.log), std::string::npos) << c.name;
  }
}

}  // namespace
