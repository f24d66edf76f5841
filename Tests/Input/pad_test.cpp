// The pads: raw states onto the common scale, the platform's clamp, single-input reads, device
// changes, port errors, the reset combination and the rumble motors.
#include <string.h>

#include <string>
#include <vector>

#include "input_fixture.h"
#include "sdk/si.h"
#include "sdk/vi.h"

using namespace inputtest;

namespace {

using PadTest = InputTest;

// The pointer to member lets each row name the field it checks, so one loop covers them all.
struct CopyCase {
  const char* name;
  PADStatus raw;
  int _TPadPortInfo::*field;
  int expected;
};

// The arguments follow the order of the sticks, the triggers and the analogue buttons. Fields not
// named here stay zero.
PADStatus Raw(u16 button, s8 sx, s8 sy, s8 cx, s8 cy, u8 l, u8 r, u8 a, u8 b) {
  PADStatus s = {};
  s.button = button;
  s.stickX = sx;
  s.stickY = sy;
  s.substickX = cx;
  s.substickY = cy;
  s.triggerLeft = l;
  s.triggerRight = r;
  s.analogA = a;
  s.analogB = b;
  return s;
}

TEST_F(PadTest, CopyScalesRawStatesOntoTheCommonScale) {
  // Each kind of input has its own reach, which becomes 32760: 72 for the stick, 59 for the C
  // stick, 150 for the triggers and the analogue buttons. So 75 on a trigger is 75 * 32760 / 150 =
  // 16380. Both y axes change sign. A pressed A or B reads full whatever its analogue value, as
  // the row with a raw 10 shows.
  const CopyCase cases[] = {
      {"stick x at its reach", Raw(0, 72, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iX1, 32760},
      {"stick y up reads negative", Raw(0, 0, 72, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iY1, -32760},
      {"stick x truncates", Raw(0, 1, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iX1, 455},
      {"C stick x at its negative reach", Raw(0, 0, 0, -59, 0, 0, 0, 0, 0), &_TPadPortInfo::iX2, -32760},
      {"C stick y down reads positive", Raw(0, 0, 0, 0, -59, 0, 0, 0, 0), &_TPadPortInfo::iY2, 32760},
      {"left trigger full", Raw(0, 0, 0, 0, 0, 150, 0, 0, 0), &_TPadPortInfo::iL, 32760},
      {"right trigger half", Raw(0, 0, 0, 0, 0, 0, 75, 0, 0), &_TPadPortInfo::iR, 16380},
      {"analogue A without the button", Raw(0, 0, 0, 0, 0, 0, 0, 75, 0), &_TPadPortInfo::iA, 16380},
      {"A pressed reads full", Raw(PAD_BUTTON_A, 0, 0, 0, 0, 0, 0, 10, 0), &_TPadPortInfo::iA, 32760},
      {"B pressed reads full", Raw(PAD_BUTTON_B, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iB, 32760},
      {"left", Raw(PAD_BUTTON_LEFT, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iLeft, 32760},
      {"right", Raw(PAD_BUTTON_RIGHT, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iRight, 32760},
      {"up", Raw(PAD_BUTTON_UP, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iUp, 32760},
      {"down", Raw(PAD_BUTTON_DOWN, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iDown, 32760},
      {"X", Raw(PAD_BUTTON_X, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iX, 32760},
      {"Y", Raw(PAD_BUTTON_Y, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iY, 32760},
      {"Z", Raw(PAD_TRIGGER_Z, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iZ, 32760},
      {"start", Raw(PAD_BUTTON_START, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iStart, 32760},
      {"left click", Raw(PAD_TRIGGER_L, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iLTrigger, 32760},
      {"right click", Raw(PAD_TRIGGER_R, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iRTrigger, 32760},
      {"A press", Raw(PAD_BUTTON_A, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iAPress, 32760},
      {"B press", Raw(PAD_BUTTON_B, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iBPress, 32760},
      {"a button reads 0 when not held", Raw(PAD_BUTTON_A, 0, 0, 0, 0, 0, 0, 0, 0), &_TPadPortInfo::iStart, 0},
  };
  for (const CopyCase& c : cases) {
    PADStatus raw = c.raw;
    // No clamp is applied on this path, so the values in the table are ones the clamp would
    // already have produced. Port 2 is used to show that the index is honoured.
    bPadCopy(&raw, 2);
    EXPECT_EQ(padInfo[2].*c.field, c.expected) << c.name;
    // Compared with the table's own state and not with the copy passed in, so a change made to
    // that copy would show too.
    EXPECT_EQ(memcmp(&padState[2], &c.raw, sizeof raw), 0) << c.name;
  }
}

// Unlike CopyCase, a row starts from script words and goes the whole way through a read, the clamp
// included.
struct ScriptCase {
  const char* line;  // the words of frame 0
  int _TPadPortInfo::*field;
  int expected;
};

TEST_F(PadTest, ScriptedRawReadingsAreClampedAndScaled) {
  // Sticks lose 15 and triggers and analogue buttons 30 before scaling. stick=51 leaves 36 of 72,
  // half. cstick=74 leaves 59, its reach. L=200 would leave 170 and is held at 150. In the corner
  // 40 * 32760 / 72 = 18200 on each axis, negative for y as the stick points up.
  const ScriptCase cases[] = {
      {"stick=127,0", &_TPadPortInfo::iX1, 32760},  // past the reach: held at 72
      {"stick=87,0", &_TPadPortInfo::iX1, 32760},   // 87 less the dead zone of 15 is the reach
      {"stick=51,0", &_TPadPortInfo::iX1, 16380},
      {"stick=15,-15", &_TPadPortInfo::iX1, 0},     // within the dead zone
      {"stick=127,127", &_TPadPortInfo::iX1, 18200},  // the octagon's corner at (40, 40)
      {"stick=127,127", &_TPadPortInfo::iY1, -18200},
      {"stick=0,-128", &_TPadPortInfo::iY1, 32760},
      {"cstick=-128,0", &_TPadPortInfo::iX2, -32760},
      {"cstick=0,74", &_TPadPortInfo::iY2, -32760},
      {"L=200", &_TPadPortInfo::iLTrigger, 32760},  // past the click without the click bit
      {"L=200", &_TPadPortInfo::iL, 32760},
      {"L=190", &_TPadPortInfo::iLTrigger, 0},
      {"L=105", &_TPadPortInfo::iL, 16380},         // 105 less the dead zone of 30
      {"L=30", &_TPadPortInfo::iL, 0},
      {"R", &_TPadPortInfo::iRTrigger, 32760},
      {"R", &_TPadPortInfo::iR, 32760},
      {"analogB=105", &_TPadPortInfo::iB, 16380},
      {"START", &_TPadPortInfo::iStart, 32760},
      {"start y", &_TPadPortInfo::iY, 32760},  // words of either case
  };
  for (const ScriptCase& c : cases) {
    // All the words go on frame 0, and loading the script makes that the next frame read, so the
    // rows do not depend on one another.
    std::string text = std::string("0 ") + c.line;
    Script(text.c_str());
    Frame();
    EXPECT_EQ(padInfo[0].*c.field, c.expected) << c.line;
  }
}

TEST_F(PadTest, ReadInputByInputId) {
  // The first line has no pad= and is for port 0. Port 1 has its stick at the negative reach and
  // the C stick in a corner; port 2 has its stick halfway down, which reads as +16380 because y is
  // turned over.
  Script("0 stick=87,0 A R\n0 pad=1 device=standard stick=-87,0 cstick=74,74\n0 pad=2 device=standard stick=0,-51");
  Frame();
  const unsigned int port1 = 1u << BIINPUT_PORTSHIFT, port2 = 2u << BIINPUT_PORTSHIFT;
  const unsigned int none = BIINPUT_PORT_NONE << BIINPUT_PORTSHIFT;
  // The gain is a percentage in its own bits of the id. Ids without those bits are read unscaled,
  // so an empty gain field does not mean a gain of 0.
  const unsigned int gain50 = 50u << BIINPUT_GAINSHIFT, gain200 = 200u << BIINPUT_GAINSHIFT;
  // The same stored state read in three ways: with its sign, as a magnitude, or as all or nothing.
  // The digital reading of an axis needs a side, the positive one unless the id is inverted, and
  // 16380 is far enough to count.
  struct Case {
    const char* name;
    unsigned int id;
    int behaviour;
    int expected;
  } cases[] = {
      {"signed axis", BIINPUT_GAMECUBE_X1, BIREAD_SIGNED, 32760},
      {"y axis down", BIINPUT_GAMECUBE_Y1 | port2, BIREAD_SIGNED, 16380},
      {"magnitude", BIINPUT_GAMECUBE_X1 | port1, BIREAD_MAGNITUDE, 32760},
      {"digital axis", BIINPUT_GAMECUBE_Y1 | port2, BIREAD_DIGITAL, 32760},
      {"digital axis, negative side", BIINPUT_GAMECUBE_X1 | port1 | BIINPUT_INVERTED, BIREAD_DIGITAL, 32760},
      {"digital axis, negative side not held", BIINPUT_GAMECUBE_X1 | BIINPUT_INVERTED, BIREAD_DIGITAL, 0},
      {"digital button", BIINPUT_GAMECUBE_A, BIREAD_DIGITAL, 32760},
      {"digital button not held", BIINPUT_GAMECUBE_B, BIREAD_DIGITAL, 0},
      {"digital trigger", BIINPUT_GAMECUBE_R, BIREAD_DIGITAL, 32760},
      {"gain of 50 halves", BIINPUT_GAMECUBE_X1 | gain50, BIREAD_SIGNED, 16380},
      {"gain of 200 doubles", BIINPUT_GAMECUBE_Y1 | port2 | gain200, BIREAD_SIGNED, 32760},
      {"port 0xF reads 0", BIINPUT_GAMECUBE_A | none, BIREAD_DIGITAL, 0},
      {"port 0xE is no port of its own", BIINPUT_GAMECUBE_A | (0xEu << BIINPUT_PORTSHIFT), BIREAD_DIGITAL, 0},
      {"a key before the block", BIINPUT_GAMECUBE_FIRSTID, BIREAD_SIGNED, 0},
      {"a key after the block", BIINPUT_GAMECUBE_LASTID, BIREAD_SIGNED, 0},
      {"a keyboard key", 100, BIREAD_DIGITAL, 0},
      // The C stick at its octagon's corner (31, 31): stretched towards the square's corner.
      {"square: C stick diagonal", BIINPUT_GAMECUBE_X2 | port1 | BIINPUT_SQUARESTICK, BIREAD_SIGNED,
       (int)((float)(31 * 32760 / 59) * 1.345784f)},
      {"square: full axis is held", BIINPUT_GAMECUBE_X1 | BIINPUT_SQUARESTICK, BIREAD_SIGNED, 32759},
      {"square: negative full axis", BIINPUT_GAMECUBE_X1 | port1 | BIINPUT_SQUARESTICK, BIREAD_SIGNED, -32759},
      {"the valid field", BIINPUT_GAMECUBE_REVSMALLA, BIREAD_SIGNED, 1},
      {"the type field", BIINPUT_GAMECUBE_REVHOME, BIREAD_SIGNED, EBIDEVICETYPE_GCSTANDARD},
  };
  for (const Case& c : cases) {
    // None of the rows expects -1, so a read that reported success without storing a value would
    // fail.
    int value = -1;
    // The call succeeds also for ids that name nothing on a pad; they read as 0 and are not
    // reported as errors.
    EXPECT_EQ(bReadInput((int)c.id, c.behaviour, &value), 1) << c.name;
    EXPECT_EQ(value, c.expected) << c.name;
  }
  // 17212, the corner as the clamp left it. The stretch to 23163 is made while reading an id with
  // the square flag, and the stored state keeps the plain value for the other readers.
  EXPECT_EQ(padInfo[1].iX2, 31 * 32760 / 59);
}

TEST_F(PadTest, AWaitingReadWaitsForARetraceUnlessAFrameWasShown) {
  // Each count below is compared with this one, as the start of the host may already have passed
  // some retraces.
  u32 retraces = VIGetRetraceCount();
  biReadDevices(kFrameSeconds);
  EXPECT_EQ(VIGetRetraceCount(), retraces + 1) << "no flip since the last read";
  retraces = VIGetRetraceCount();
  // Stands in for a shown frame without presenting one, so the only retrace that could be counted
  // is one the read itself waited for.
  ++bFlipCount;
  biReadDevices(kFrameSeconds);
  EXPECT_EQ(VIGetRetraceCount(), retraces) << "a flip came between: read at once";
  bReadPhysicalInputDevices(0);
  EXPECT_EQ(VIGetRetraceCount(), retraces) << "a read that does not wait";
  // No flip has come since the previous read, so this one waits again.
  biReadDevices(kFrameSeconds);
  EXPECT_EQ(VIGetRetraceCount(), retraces + 1);
}

TEST_F(PadTest, KeysValidForThisPlatform) {
  // The pairs sit close to the edges of the valid ranges: 222 is refused and 223 accepted, 248
  // accepted, 249 refused and 250 accepted again.
  const struct {
    int key, valid;
  } cases[] = {{0, 0},   {1, 0},   {2, 0},   {7, 0},   {8, 0},   {9, 0},   {67, 0},  {68, 0},
               {69, 0},  {100, 0}, {177, 0}, {178, 0}, {190, 0}, {199, 0}, {200, 0}, {221, 0},
               {222, 0}, {223, 1}, {242, 1}, {248, 1}, {249, 0}, {250, 1}, {270, 0}, {293, 0},
               {300, 1}, {316, 0}, {330, 0}, {343, 0}};
  for (const auto& c : cases) EXPECT_EQ(bKeyValidForPlatform(c.key, 0), c.valid) << c.key;
}

// --- devices ---

struct PadChangeLog {
  // One entry per event, as "port connected": "1 0" means that port 1 has lost its device.
  std::vector<std::string> parms;
  // Static, as the kernel calls it as a plain function. The log comes back through the context
  // given when the event was trapped, so it has to be alive whenever an event can be raised.
  static void Trap(const char*, const char* parm, void*, void* context) {
    ((PadChangeLog*)context)->parms.push_back(parm ? parm : "");
  }
};

TEST_F(PadTest, DeviceChangesRaisePadChange) {
  PadChangeLog log;
  ASSERT_NE(bkTrapEventCallback("_PadChange", &PadChangeLog::Trap, &log), nullptr);
  Frame();  // the start's own change (port 0 found) is reported once
  Script("2-3 pad=1 device=standard\n4 pad=1 device=wavebird\n6- device=none\n6 pad=3 device=unknown");
  // `changed` is 1 for any number of changes in a frame: frame 6 raises two events and still
  // returns 1.
  struct Step {
    int changed;
    std::vector<std::string> parms;
  } steps[] = {
      {0, {}},                // frame 0
      {0, {}},                // 1
      {1, {"1 1"}},           // 2: a pad in port 1
      {0, {}},                // 3
      {1, {"1 1"}},           // 4: another kind of pad there: still connected
      {1, {"1 0"}},           // 5: gone
      {1, {"0 0", "3 1"}},    // 6: port 0 unplugged, something unknown in port 3
      {1, {"3 0"}},           // 7
      {0, {}},                // 8
  };
  for (size_t f = 0; f < sizeof steps / sizeof steps[0]; ++f) {
    // Emptied before each read so that the comparison covers the events of this frame alone.
    log.parms.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Frame(), steps[f].changed) << "frame " << f;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.parms, steps[f].parms) << "frame " << f;
    // Every event is written to stderr too, its parameter ending the line.
    for (const std::string& p : steps[f].parms) EXPECT_NE(err.find(p + "\n"), std::string::npos) << err;
  }
  EXPECT_EQ(padInfo[0].type, EBIDEVICETYPE_UNCONNECTED);
  EXPECT_EQ(padInfo[0].valid, 0);
}

TEST_F(PadTest, DeviceKindsFromTheProbe) {
  const struct {
    const char* word;
    int type;
  } cases[] = {{"standard", EBIDEVICETYPE_GCSTANDARD}, {"wavebird", EBIDEVICETYPE_GCWAVEBIRD},
               {"receiver", EBIDEVICETYPE_GCRECEIVER}, {"gba", EBIDEVICETYPE_GBA},
               {"n64", EBIDEVICETYPE_N64CONTROLLER},   {"mic", EBIDEVICETYPE_N64MIC},
               {"keyboard", EBIDEVICETYPE_N64KEYBOARD}, {"mouse", EBIDEVICETYPE_N64MOUSE},
               {"unknown", EBIDEVICETYPE_UNKNOWN},     {"none", EBIDEVICETYPE_UNCONNECTED}};
  for (const auto& c : cases) {
    // The open range keeps the device plugged in from frame 0. Ports the script does not mention
    // stay as they are by default.
    std::string text = std::string("0- pad=2 device=") + c.word;
    Script(text.c_str());
    testing::internal::CaptureStderr();
    Frame();
    testing::internal::GetCapturedStderr();
    // One read is enough for each change, even from the Game Boy Advance to the device after it.
    // The second of grace tested below is for a port that falls silent, not for one that answers
    // as something else.
    EXPECT_EQ(padInfo[2].type, c.type) << c.word;
    // Only pads are read; the other devices count as no controller.
    const bool pad = c.type == EBIDEVICETYPE_GCSTANDARD || c.type == EBIDEVICETYPE_GCWAVEBIRD;
    // The type is set for every kind of device, so a type other than unconnected does not mean
    // that the port can be read; `valid` says that.
    EXPECT_EQ(padInfo[2].valid, pad ? 1 : 0) << c.word;
  }
}

TEST_F(PadTest, AGameBoyAdvanceCountsAsGoneOnlyAfterASecondOfSilence) {
  PadChangeLog log;
  bkTrapEventCallback("_PadChange", &PadChangeLog::Trap, &log);
  Script("0-4 pad=2 device=gba");
  testing::internal::CaptureStderr();
  // Reads frames 0 to 4, all those on which the device answers.
  FramesUntil(5);
  EXPECT_EQ(padInfo[2].type, EBIDEVICETYPE_GBA);
  EXPECT_EQ(log.parms, std::vector<std::string>{"2 1"});
  log.parms.clear();
  // Last seen on frame 4; at 50 frames a second, half a second later it still counts.
  FramesUntil(5 + 25);
  EXPECT_EQ(padInfo[2].type, EBIDEVICETYPE_GBA);
  // The last frame read is 53, 49 frames or 0.98 s after the device last answered. The next step
  // reads up to 56, which is 1.04 s, so the limit lies between the two.
  FramesUntil(5 + 49);
  EXPECT_EQ(padInfo[2].type, EBIDEVICETYPE_GBA);
  FramesUntil(5 + 52);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(padInfo[2].type, EBIDEVICETYPE_UNCONNECTED);
  // The loss is reported once, although the port has been silent on many reads.
  EXPECT_EQ(log.parms, std::vector<std::string>{"2 0"});
}

TEST_F(PadTest, PortErrors) {
  Script("0 A stick=87,0");
  Frame();
  EXPECT_EQ(padInfo[0].iX1, 32760);
  EXPECT_EQ(padInfo[0].valid, 1);
  // A transfer error keeps what the last read gave and counts as valid, raw state included.
  Script("0 error=transfer");
  // This script holds neither the button nor the stick, so the readings below can only have been
  // kept from the frame before.
  Frame();
  EXPECT_EQ(padInfo[0].valid, 1);
  EXPECT_EQ(padInfo[0].iX1, 32760);
  int a = 0;
  // A digital read of a button is checked as well, to show that the error left the raw state alone
  // along with the scaled fields.
  bReadInput(BIINPUT_GAMECUBE_A, BIREAD_DIGITAL, &a);
  EXPECT_EQ(a, 32760);
  // Not ready: invalid, and it reads nothing held.
  Script("0 A error=notready");
  Frame();
  EXPECT_EQ(padInfo[0].valid, 0);
  // The script does hold A on this frame; the error alone makes it read as released.
  EXPECT_EQ(padInfo[0].iAPress, 0);
  // Ports without a pad are reset every read.
  const u32 callsBefore = PLPadResetCalls();
  // The script has run out, so port 0 is back to a pad at rest without an error. That is why its
  // bit is missing from the mask while the three empty ports are in it.
  Frame();
  EXPECT_GT(PLPadResetCalls(), callsBefore);
  EXPECT_EQ(PLPadResetMask(), PAD_CHAN1_BIT | PAD_CHAN2_BIT | PAD_CHAN3_BIT);
}

// --- the reset combination ---

TEST_F(PadTest, ResetCombinationHeldPastHalfASecond) {
  Script("0-39 B X START\n45-80 B X START\n90-99 B X");
  // 50 frames a second: 0.4 s is frame 20, 0.5 s frame 25, 0.6 s frame 30.
  FramesUntil(21);
  EXPECT_EQ(padInfo[0].iReset, BIRESET_TIMING);
  // FramesUntil(n) stops after reading frame n - 1, so this is frame 24, or 0.48 s of holding,
  // just short of the limit.
  FramesUntil(25);
  EXPECT_EQ(bResetPressed(), 0);
  FramesUntil(31);
  EXPECT_EQ(padInfo[0].iReset, BIRESET_REQUESTED);
  EXPECT_EQ(bResetPressed(), 1);
  // Takes the request without waiting for a release. The combination is still down, so the state
  // has to remember that it was served, or the next read would ask again.
  bResetDebounce();
  EXPECT_EQ(bResetPressed(), 0);
  FramesUntil(40);
  EXPECT_EQ(padInfo[0].iReset, BIRESET_CONSUMED) << "a holding asks once";
  // Frame 40 is the first without the buttons, and one such frame is enough to forget the holding.
  FramesUntil(41);
  EXPECT_EQ(padInfo[0].iReset, BIRESET_NONE);
  // Held again: timing starts anew.
  FramesUntil(46 + 20);
  // The second holding starts on frame 45 and the last frame read is 65, so 0.4 s have passed.
  // Time left over from the first holding would already have brought the request.
  EXPECT_EQ(bResetPressed(), 0);
  FramesUntil(46 + 30);
  // Frame 75, 0.6 s into the second holding.
  EXPECT_EQ(bResetPressed(), 1);
  // Without Start there is no combination.
  FramesUntil(100);
  EXPECT_EQ(padInfo[0].iReset, BIRESET_NONE);
  EXPECT_EQ(bResetPressed(), 0);
}

// The frame noted is the one the next read will take, so it is one more than the frame whose read
// completed the holding.
struct ResetLog {
  std::vector<std::string> parms;
  std::vector<u32> frames;
  static void Trap(const char*, const char* parm, void*, void* context) {
    ResetLog* log = (ResetLog*)context;
    log->parms.push_back(parm ? parm : "");
    log->frames.push_back(PLPadScriptFrame());
  }
};

TEST_F(PadTest, TheKernelRaisesResetForTheCombinationOnce) {
  ResetLog log;
  ASSERT_NE(bkTrapEventCallback("_Reset", &ResetLog::Trap, &log), nullptr);
  // The counts are compared as differences, since the start of the kernel may have recalibrated
  // before.
  const u32 recalibrations = PLPadRecalibrateCalls();
  Script("0-59 B X START");
  testing::internal::CaptureStderr();
  // Frame() is not used because the kernel update has to come between the read and the shown
  // frame. The 70 rounds go past the release on frame 60, so an event raised late or on release
  // would be logged too.
  for (int f = 0; f < 70; ++f) {
    biReadDevices(kFrameSeconds);
    bkUpdate(0x10);
    PLHostFrameShown();
  }
  std::string err = testing::internal::GetCapturedStderr();
  // The buttons are down for 1.2 s, more than twice the limit, and still only one event comes.
  ASSERT_EQ(log.parms, std::vector<std::string>{"1"}) << err;
  EXPECT_GE(log.frames[0], 25u);
  EXPECT_LE(log.frames[0], 27u);
  EXPECT_NE(err.find("Attempting software reset"), std::string::npos);
  EXPECT_EQ(PLPadRecalibrateCalls(), recalibrations + 4);
  EXPECT_EQ(PLPadRecalibrateMask(), PAD_CHAN0_BIT | PAD_CHAN1_BIT | PAD_CHAN2_BIT | PAD_CHAN3_BIT);
}

// --- rumble ---

TEST_F(PadTest, ForceFeedbackParameters) {
  // The first read makes the pad in port 0 valid; parameters for a pad that is not valid are
  // refused.
  Frame();
  // The stored time is (65535 - amplitude) * 51 + 1 ticks, but 0 for off, so full gives 1 and 0 is
  // kept apart from it. The order of the rows matters: the last one is refused and must leave the
  // time that "half" has set.
  const struct {
    const char* name;
    int pad, parm, amplitude, result;
    unsigned long long offTime;
  } cases[] = {
      {"full", 0, BIFFPARM_AMPLITUDE, 65535, 1, 1},
      {"off", 0, BIFFPARM_AMPLITUDE, 0, 1, 0},
      {"one below full", 0, BIFFPARM_AMPLITUDE, 65534, 1, 52},  // 40,500,000 / 786420 = 51 ticks a step
      {"half", 0, BIFFPARM_AMPLITUDE, 32768, 1, 32767ull * 51 + 1},
      {"an invalid pad", 1, BIFFPARM_AMPLITUDE, 65535, 0, 0},
      {"a pad beyond the ports", 7, BIFFPARM_AMPLITUDE, 65535, 0, 0},
      {"an unknown parameter", 0, 4, 65535, 0, 32767ull * 51 + 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(biFFSetParm(c.pad, c.parm, c.amplitude), c.result) << c.name;
    // Pad 7 has no entry in padInfo, so only the result can be checked.
    if (c.pad < BINPUT_MAXPADS) {
      EXPECT_EQ(padInfo[c.pad].rumbleOffTime, c.offTime) << c.name;
    }
  }
}

TEST_F(PadTest, FullAmplitudeKeepsTheMotorOnAndZeroStopsIt) {
  Frame();
  biFFSetParm(0, BIFFPARM_AMPLITUDE, 65535);
  for (int i = 0; i < 10; ++i) {
    // 675000 ticks is a sixtieth of a second. At full amplitude the length of the update makes no
    // difference, as the motor has no pulses.
    bUpdateRumble(675000);
    EXPECT_EQ(PLPadMotor(0), PAD_MOTOR_RUMBLE);
    EXPECT_EQ(padInfo[0].rumbleActive, 1);
  }
  // Ten updates but a single start: the motor gets a command only when its state changes.
  EXPECT_EQ(PLPadMotorStarts(0), 1u);
  biFFSetParm(0, BIFFPARM_AMPLITUDE, 0);
  EXPECT_EQ(PLPadMotor(0), PAD_MOTOR_RUMBLE) << "stops at the next update";
  bUpdateRumble(675000);
  EXPECT_EQ(PLPadMotor(0), PAD_MOTOR_STOP);
  EXPECT_EQ(padInfo[0].rumbleActive, 0);
}

// The motor of a pulsing pad: off until the count passes the period, then on until it passes a
// quarter of it, and so on.
TEST_F(PadTest, PulsesFollowTheAmplitude) {
  Frame();
  for (int amplitude : {65000, 60000, 40000}) {
    biFFSetParm(0, BIFFPARM_AMPLITUDE, amplitude);
    // The same sum that biFFSetParm makes. For 65000 it is 535 * 51 + 1 = 27286 ticks.
    const unsigned long long period = (unsigned long long)(65535 - amplitude) * 51 + 1;
    // Small enough that the motor switches many times in the loop, and not a divisor that would
    // land exactly on the limits: for 65000 it is 737, which passes the period on the 38th step
    // and the quarter on the 10th.
    const unsigned long long step = period / 37;
    // Simulate the rule and compare switch by switch.
    bool on = padInfo[0].rumbleActive != 0;
    // Taken over from the pad and not set to 0, because a new amplitude does not restart the pulse
    // that is running.
    unsigned long long count = padInfo[0].rumbleCount;
    int switches = 0;
    for (int i = 0; i < 2000; ++i) {
      bUpdateRumble(step);
      count += step;
      // The count must pass the limit, not just reach it, and it then restarts from 0; what went
      // over is dropped and not carried into the next phase.
      if (on && count > period / 4) {
        on = false;
        count = 0;
        ++switches;
      } else if (!on && count > period) {
        on = true;
        count = 0;
        ++switches;
      }
      ASSERT_EQ(PLPadMotor(0) == PAD_MOTOR_RUMBLE, on) << amplitude << " step " << i;
      ASSERT_EQ(padInfo[0].rumbleCount, count);
    }
    // Keeps the comparison from passing on a motor that hardly moves. At 65000 a cycle takes 48
    // steps, so 2000 steps give about 83 switches.
    EXPECT_GT(switches, 4) << amplitude;
  }
  // On for a fifth of each cycle at the smallest period here.
  biFFSetParm(0, BIFFPARM_AMPLITUDE, 0);
  // One update at zero amplitude stops the motor and clears the count, so the measurement starts
  // at the beginning of an off phase.
  bUpdateRumble(1);
  biFFSetParm(0, BIFFPARM_AMPLITUDE, 65535 - 80);  // period 4081 ticks
  int onSteps = 0;
  // Off lasts 409 steps of 10 ticks, on lasts 103, so a cycle is 512 steps and 103 / 512 is 0.201.
  // The 5100 steps are close to ten cycles, which keeps the part of a cycle at the end within the
  // tolerance.
  for (int i = 0; i < 5100; ++i) {
    bUpdateRumble(10);
    onSteps += PLPadMotor(0) == PAD_MOTOR_RUMBLE;
  }
  EXPECT_NEAR(onSteps / 5100.0, 0.2, 0.01);

  // The kernel update counts the display's measured frame length, in ticks, towards the period.
  biFFSetParm(0, BIFFPARM_AMPLITUDE, 0);
  bUpdateRumble(1);
  biFFSetParm(0, BIFFPARM_AMPLITUDE, 40000);  // period 1,301,286 ticks
  // A global of the display that outlives this block, so it is put back at the end. The checks in
  // between are EXPECTs, which do not leave the function when they fail.
  const unsigned long long saved = bLastFrameDuration;
  bLastFrameDuration = 123457;
  bkUpdate(0x10);
  bkUpdate(0x10);
  // 246914 ticks, well below the period, so the motor is still in its first off phase and the
  // count has not been reset.
  EXPECT_EQ(padInfo[0].rumbleCount, 2u * 123457u);
  EXPECT_EQ(PLPadMotor(0), PAD_MOTOR_STOP);
  bLastFrameDuration = saved;
}

TEST_F(PadTest, StopRumbleStopsEveryPadAtTheNextUpdate) {
  // Port 1 needs a pad of its own, or setting its amplitude would be refused.
  Script("0- pad=1 device=standard");
  testing::internal::CaptureStderr();
  Frame();
  testing::internal::GetCapturedStderr();
  biFFSetParm(0, BIFFPARM_AMPLITUDE, 65535);
  biFFSetParm(1, BIFFPARM_AMPLITUDE, 65535);
  bkUpdate(0x10);  // the kernel update drives the motors with the last frame's length
  EXPECT_EQ(PLPadMotor(0), PAD_MOTOR_RUMBLE);
  EXPECT_EQ(PLPadMotor(1), PAD_MOTOR_RUMBLE);
  // Stopping, like setting the amplitude, only changes what the pad asks for. The motor follows at
  // the update after it, and pad 0 has to keep running.
  biStopRumble(1);
  bUpdateRumble(1);
  EXPECT_EQ(PLPadMotor(0), PAD_MOTOR_RUMBLE);
  EXPECT_EQ(PLPadMotor(1), PAD_MOTOR_STOP);
  biFFStop(9);  // beyond the ports: nothing
  // -1 stands for all the pads.
  biStopRumble(-1);
  bUpdateRumble(1);
  EXPECT_EQ(PLPadMotor(0), PAD_MOTOR_STOP);
}

}  // namespace
