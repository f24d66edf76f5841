// The input script of headless runs, read through the platform's pad and device calls.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/plhost.h"
#include "host/plpad.h"
#include "qftest.h"
#include "sdk/pad.h"
#include "sdk/si.h"

namespace {

// Feeds the pad layer short scripts and checks what the platform calls PADRead and SIProbe report
// as frames pass. Load installs a script and keeps what it printed in err_, Advance moves time on
// by reporting frames as shown, and ReadPort samples one port at the frame reached. Time only
// moves forward, so a test has to visit its frames in ascending order. The last two tests load no
// script: they check the clamping of raw values and the record of motor, reset and recalibration
// calls.
class ScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    qftest::UseHeadlessHost();
    PADInit();
  }
  // The motor test expects absolute call counts, so nothing an earlier test did may still be
  // counted.
  void TearDown() override { PLPadResetHost(); }

  // The "t" is the script's name, which comes back in messages such as "t:2: unknown word 'JUMP'".
  // err_ is replaced on success too, so it always belongs to the latest load.
  static bool Load(const char* text) {
    testing::internal::CaptureStderr();
    int ok = PLPadSetScript(text, "t");
    err_ = testing::internal::GetCapturedStderr();
    return ok == 1;
  }
  // PADRead fills every port, hence the full array for one result. The port is not checked and
  // must be below PAD_MAX_CONTROLLERS.
  static PADStatus ReadPort(int port) {
    PADStatus s[PAD_MAX_CONTROLLERS];
    PADRead(s);
    return s[port];
  }
  static void Advance(u32 frames) {
    for (u32 i = 0; i < frames; ++i) PLHostFrameShown();
  }
  static std::string err_;
};
std::string ScriptTest::err_;

TEST_F(ScriptTest, FramesRangesAndOpenEnds) {
  // Both ends of a range count: 4-6 holds B on frames 4 and 6 and releases it on 7, while 8- never
  // ends.
  ASSERT_TRUE(Load("# a comment line\n\n2 A\n4-6 B # trailing comment\n8- X\n"));
  const struct {
    u32 frame;
    u16 buttons;
  } rows[] = {{0, 0}, {1, 0}, {2, PAD_BUTTON_A}, {3, 0}, {4, PAD_BUTTON_B}, {6, PAD_BUTTON_B},
              {7, 0}, {8, PAD_BUTTON_X}, {1000, PAD_BUTTON_X}};
  u32 at = 0;
  for (const auto& r : rows) {
    // The step is the distance from the last row, 992 frames from 8 to 1000. It is unsigned, so a
    // row out of order would wrap to a huge count.
    Advance(r.frame - at);
    at = r.frame;
    EXPECT_EQ(PLPadScriptFrame(), r.frame);
    EXPECT_EQ(ReadPort(0).button, r.buttons) << "frame " << r.frame;
  }
}

TEST_F(ScriptTest, OverlappingLinesAddUpAndLaterValuesWin) {
  ASSERT_TRUE(Load("0-9 A stick=10,20 L=40\n5 B stick=-30,0\n5 pad=2 device=standard START cstick=5,-6"));
  PADStatus s = ReadPort(0);
  EXPECT_EQ(s.button, PAD_BUTTON_A);
  EXPECT_EQ(s.stickX, 10);
  EXPECT_EQ(s.stickY, 20);
  EXPECT_EQ(s.triggerLeft, 40);
  // On frame 5 both port 0 lines apply: the buttons combine to A and B, the later stick -30,0
  // replaces 10,20, and L stays 40 because the second line does not name it.
  Advance(5);
  s = ReadPort(0);
  EXPECT_EQ(s.button, PAD_BUTTON_A | PAD_BUTTON_B);
  EXPECT_EQ(s.stickX, -30);
  EXPECT_EQ(s.stickY, 0);
  EXPECT_EQ(s.triggerLeft, 40);
  s = ReadPort(2);
  EXPECT_EQ(s.err, PAD_ERR_NONE);
  EXPECT_EQ(s.button, PAD_BUTTON_START);
  EXPECT_EQ(s.substickX, 5);
  EXPECT_EQ(s.substickY, -6);
  EXPECT_EQ(SIProbe(2), SI_GC_CONTROLLER);
  // The pad=2 line covers frame 5 alone, so on frame 6 its controller is gone from both calls.
  Advance(1);
  EXPECT_EQ(ReadPort(2).err, PAD_ERR_NO_CONTROLLER);
  EXPECT_EQ(SIProbe(2), SI_ERROR_NO_RESPONSE);
}

TEST_F(ScriptTest, EveryWord) {
  ASSERT_TRUE(Load("0 a b x y z start left right up down L R analogA=7 analogB=8 stick=-128,127 cstick=127,-128"));
  PADStatus s = ReadPort(0);
  EXPECT_EQ(s.button, PAD_BUTTON_A | PAD_BUTTON_B | PAD_BUTTON_X | PAD_BUTTON_Y | PAD_TRIGGER_Z | PAD_BUTTON_START |
                          PAD_BUTTON_LEFT | PAD_BUTTON_RIGHT | PAD_BUTTON_UP | PAD_BUTTON_DOWN | PAD_TRIGGER_L |
                          PAD_TRIGGER_R);
  // The bare words L and R press the digital button and also pull the analog trigger fully, with
  // no L= or R= given.
  EXPECT_EQ(s.triggerLeft, 255);
  EXPECT_EQ(s.triggerRight, 255);
  EXPECT_EQ(s.analogA, 7);
  EXPECT_EQ(s.analogB, 8);
  EXPECT_EQ(s.stickX, -128);
  EXPECT_EQ(s.stickY, 127);
  EXPECT_EQ(s.substickX, 127);
  EXPECT_EQ(s.substickY, -128);
  ASSERT_TRUE(Load("0 error=notready\n1 error=transfer\n2 pad=3 device=gba"));
  EXPECT_EQ(ReadPort(0).err, PAD_ERR_NOT_READY);
  Advance(1);
  EXPECT_EQ(ReadPort(0).err, PAD_ERR_TRANSFER);
  Advance(1);
  // A GBA answers the serial probe but is no pad, so PADRead still reports no controller there.
  EXPECT_EQ(SIProbe(3), SI_GBA);
  EXPECT_EQ(ReadPort(3).err, PAD_ERR_NO_CONTROLLER);
}

TEST_F(ScriptTest, BadScriptsAreRefusedWholeWithTheLineNamed) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"0 A\n1 JUMP", "t:2: unknown word 'JUMP'"},
      {"x A", "t:1: bad number in 'x'"},
      {"-3 A", "t:1: bad number in '-3'"},
      {"5-2 A", "t:1: range ends before it starts: '5-2'"},
      {"4294967296 A", "t:1: number out of range in '4294967296'"},
      {"0 pad=4", "number out of range in 'pad=4'"},
      {"0 stick=128,0", "number out of range in 'stick=128,0'"},
      {"0 stick=0", "expected x,y in 'stick=0'"},
      {"0 cstick=1,x", "bad number in 'cstick=1,x'"},
      {"0 L=256", "number out of range in 'L=256'"},
      {"0 R=-1", "number out of range in 'R=-1'"},
      {"0 analogA=", "bad number in 'analogA='"},
      {"0 device=joystick", "unknown device in 'device=joystick'"},
      {"0 error=sometimes", "unknown error in 'error=sometimes'"},
      {"0 speed=3", "unknown word 'speed=3'"},
  };
  // The open-ended START marks the script that must survive each refusal. The first case has a
  // valid first line, "0 A", so reading START alone also proves that no part of a refused script
  // is applied.
  ASSERT_TRUE(Load("0- START"));
  for (const auto& c : cases) {
    EXPECT_FALSE(Load(c.text)) << c.text;
    EXPECT_NE(err_.find(c.message), std::string::npos) << c.text << "\n" << err_;
    EXPECT_NE(err_.find("input script t refused"), std::string::npos) << err_;
    EXPECT_EQ(ReadPort(0).button, PAD_BUTTON_START) << "the previous script stays";
  }
}

TEST_F(ScriptTest, ScriptFilesAndTheRestingPads) {
  const std::string path = qftest::MakeTempDir("padscript") + "/input.txt";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded. The \r\n endings check that a carriage return does not become part of a word.
  std::ofstream(path) << "0-1 Y\r\n2 pad=1 device=standard\r\n";
  ASSERT_EQ(PLPadLoadScriptFile(path.c_str()), 1);
  EXPECT_EQ(PLPadHasScript(), 1);
  EXPECT_EQ(ReadPort(0).button, PAD_BUTTON_Y);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLPadLoadScriptFile((path + ".missing").c_str()), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
  // Without a script the pads rest: a standard pad in port 0, nothing in the others.
  PLPadClearScript();
  EXPECT_EQ(PLPadHasScript(), 0);
  PADStatus s[PAD_MAX_CONTROLLERS];
  EXPECT_EQ(PADRead(s), PAD_CHAN0_BIT);
  EXPECT_EQ(s[0].err, PAD_ERR_NONE);
  EXPECT_EQ(s[0].button, 0);
  EXPECT_EQ(s[1].err, PAD_ERR_NO_CONTROLLER);
  EXPECT_EQ(SIProbe(0), SI_GC_CONTROLLER);
  EXPECT_EQ(SIProbe(1), SI_ERROR_NO_RESPONSE);
  EXPECT_EQ(SIProbe(4), SI_ERROR_NO_RESPONSE);
  PLPadSetDevice(1, SI_GC_WAVEBIRD);
  EXPECT_EQ(PADRead(s), PAD_CHAN0_BIT | PAD_CHAN1_BIT);
}

TEST_F(ScriptTest, ClampTable) {
  // Expected values are the raw ones less the dead zone, then limited. A stick at 50 gives 50 - 15
  // = 35; a trigger at 100 gives 100 - 30 = 70, and from 180 up it stays at 150. Full deflection
  // reaches 72 on one axis but only 40,40 on the diagonal; the second stick reaches 59 and 31,31.
  const struct {
    const char* name;
    s8 x, y;
    s8 cx, cy;
    u8 l;
    s8 ex, ey, ecx, ecy;
    u8 el;
  } cases[] = {
      {"rest", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"dead zone", 15, -15, -15, 15, 30, 0, 0, 0, 0, 0},
      {"just past the dead zone", 16, -16, 16, -16, 31, 1, -1, 1, -1, 1},
      {"axis reach", 127, 0, -128, 0, 255, 72, 0, -59, 0, 150},
      {"axis reach, y", 0, -128, 0, 127, 255, 0, -72, 0, 59, 150},
      {"octagon corner", 127, 127, -128, -128, 180, 40, 40, -31, -31, 150},
      {"inside the octagon", 50, 50, 40, 40, 100, 35, 35, 25, 25, 70},
  };
  for (const auto& c : cases) {
    PADStatus s[PAD_MAX_CONTROLLERS] = {};
    s[0].stickX = c.x;
    s[0].stickY = c.y;
    s[0].substickX = c.cx;
    s[0].substickY = c.cy;
    s[0].triggerLeft = c.l;
    s[0].analogA = c.l;
    // Copied once the raw values are in, so port 1 differs from port 0 only in its error.
    s[1] = s[0];
    s[1].err = PAD_ERR_NO_CONTROLLER;
    PADClamp(s);
    EXPECT_EQ(s[0].stickX, c.ex) << c.name;
    EXPECT_EQ(s[0].stickY, c.ey) << c.name;
    EXPECT_EQ(s[0].substickX, c.ecx) << c.name;
    EXPECT_EQ(s[0].substickY, c.ecy) << c.name;
    EXPECT_EQ(s[0].triggerLeft, c.el) << c.name;
    EXPECT_EQ(s[0].analogA, c.el) << c.name;
    EXPECT_EQ(s[1].stickX, c.x) << "a port in error is left alone";
  }
}

TEST_F(ScriptTest, MotorsResetsAndRecalibrations) {
  PADControlMotor(2, PAD_MOTOR_RUMBLE);
  // Repeating the command while the motor runs is not a new start, so the count stays 1. Port 7
  // does not exist, and the call for it must leave port 2 alone.
  PADControlMotor(2, PAD_MOTOR_RUMBLE);
  PADControlMotor(7, PAD_MOTOR_RUMBLE);
  EXPECT_EQ(PLPadMotor(2), PAD_MOTOR_RUMBLE);
  EXPECT_EQ(PLPadMotorStarts(2), 1u);
  PADControlMotor(2, PAD_MOTOR_STOP_HARD);
  EXPECT_EQ(PLPadMotor(2), PAD_MOTOR_STOP_HARD);
  PADInit();
  EXPECT_EQ(PLPadMotor(2), PAD_MOTOR_STOP) << "a start stops the motors";
  // The masks of separate resets accumulate while the calls are counted one by one; recalibration
  // keeps its own mask and count.
  PADReset(PAD_CHAN1_BIT);
  PADReset(PAD_CHAN3_BIT);
  PADRecalibrate(PAD_CHAN0_BIT);
  EXPECT_EQ(PLPadResetMask(), PAD_CHAN1_BIT | PAD_CHAN3_BIT);
  EXPECT_EQ(PLPadResetCalls(), 2u);
  EXPECT_EQ(PLPadRecalibrateMask(), PAD_CHAN0_BIT);
  EXPECT_EQ(PLPadRecalibrateCalls(), 1u);
}

}  // namespace
