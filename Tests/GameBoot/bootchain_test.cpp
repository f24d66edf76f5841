// Boots the real executable on the sample disc and follows the boot chain in its log: the health and
// legal screens, the game's resident services started once, the persistent modes, the steps still to
// come, and the front end; two runs alike.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <future>

#include <fstream>
#include <string>
#include <vector>

#include "../GameAudio/wav_support.h"
#include "qfcard.h"
#include "qfgolden.h"
#include "qftest.h"

namespace {

struct BootRun {
  int status;
  std::string log, err, dir;
};

BootRun Boot(const std::string& tag, const std::string& inputScript, int frames, const std::string& extra = "") {
  BootRun r;
  const std::string dir = qftest::MakeTempDir(tag.c_str());
  {
    std::ofstream f(dir + "/input.txt");
    f << inputScript;
  }
  // The front end's frames are slow under the sanitizers (its full-screen bloom): on a loaded machine
  // a run past it takes many minutes.
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames " + std::to_string(frames) + " --input " + dir +
                          "/input.txt " + extra + " 2>" + dir + "/stderr.txt";
  r.status = qftest::Run(cmd);
  r.log = qftest::ReadFile(dir + "/debugLog.txt");
  r.err = qftest::ReadFile(dir + "/stderr.txt");
  r.dir = dir;
  return r;
}

/// A card folder holding, as slot A's file, the save file of a slot laid out by the save-slot writer,
/// stamped, as the card stamps every file the game creates, with the disc's game code and maker code.
std::string CardWithSave(const std::string& tag, const qftools::SaveSlotDesc& slot) {
  const std::string dir = qftest::MakeTempDir(tag.c_str()) + "/card";
  qftest::PutSaveOnCard(dir, slot);
  return dir;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

/// The log holds the lines in order, starts the resident services once and ends without leaks.
template <size_t N>
void ExpectBootLog(const std::string& log, const char* const (&order)[N]) {
  size_t at = 0;
  for (const char* t : order) {
    const size_t p = log.find(t, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << t << "\n" << log;
    at = p;
  }
  EXPECT_EQ(Count(log, "starting the game's resident services"), 1u);
  EXPECT_EQ(log.find("RESOURCE LEAKS"), std::string::npos);
  EXPECT_EQ(log.find("\n 0x"), std::string::npos) << "heap blocks left at shutdown";
}

/// The root mean square of both channels from `from` to `to` seconds of the capture.
double Loudness(const audiotest::Wav& w, double from, double to) {
  if (!w.rate || !w.channels) return -1.0;
  const size_t a = (size_t)(from * w.rate) * w.channels, b = std::min(w.samples.size(), (size_t)(to * w.rate) * w.channels);
  double sum = 0.0;
  for (size_t i = a; i < b; ++i) sum += (double)w.samples[i] * w.samples[i];
  return b > a ? sqrt(sum / (double)(b - a)) : -1.0;
}

}  // namespace

TEST(BootChain, AButtonOnTheHealthScreenLeadsThroughEveryBootStepToTheFrontEndAndItsAttractMovie) {
  // The button is pressed 3 s in: after the health screen's 1.5 s of ignored input.
  // The four logo movies take 200 frames of their own. The front end is active from about frame
  // 1040; 30 s later it fades out, the attract movie plays (4 s) and the front end comes back.
  // Frames kept under golden/ (QF_REGEN_GOLDEN=1 writes them afresh): the legal screen, the first logo
  // movie, the boot-check page, the front end, the attract movie and the front end after it.
  // A second run side by side with the first (so that the check costs no more time than one run)
  // gives the same log, frames and sound.
  const char* const shots[] = {"frame_00300", "frame_00600", "frame_00900", "frame_01100", "frame_02650", "frame_02900"};
  auto boot = [] { return Boot("bootchain", "150-160 A\n", 2900, "--shots 300,600,900,1100,2650,2900 --wav boot.wav"); };
  std::future<BootRun> again = std::async(std::launch::async, boot);
  BootRun r = boot();
  const BootRun r2 = again.get();
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r2.status, 0) << r2.err;
  EXPECT_EQ(qftest::LogLinesOfRun(r.log, r.dir), qftest::LogLinesOfRun(r2.log, r2.dir)) << "the same log in both runs";
  EXPECT_TRUE(qftest::ReadFile(r.dir + "/boot.wav") == qftest::ReadFile(r2.dir + "/boot.wav")) << "the same sound in both runs";
  for (const char* shot : shots) {
    qftest::Image got, got2;
    ASSERT_TRUE(qftest::ReadPng(r.dir + "/" + shot + ".png", &got)) << shot;
    ASSERT_TRUE(qftest::ReadPng(r2.dir + "/" + shot + ".png", &got2)) << shot;
    EXPECT_TRUE(got.rgb == got2.rgb) << shot << ": the same frame in both runs";
    qftest::ExpectGolden(got, "GameBoot", std::string("boot_") + shot, r.dir + "/" + shot + ".png");
  }
  const char* order[] = {"CGlobalData: pushing ScreenFade\n",
                         "CGlobalData: pushing HealthScreen\n",
                         "healthwarningscreen loaded, 2 resources",
                         "HealthScreen: fading in\n",
                         "HealthScreen: fading out\n",
                         "CGlobalData: pushing LegalScreens\n",
                         "legalscreen loaded, 1 resources",
                         "LegalScreens: fading in\n",
                         "CGlobalData: starting the game's resident services\n",
                         "CGlobalData: pushing CGameMode_ResidentData\n",
                         "CGlobalData: pushing PauseMenu\n",
                         "residentpackage loaded, 15 resources",
                         // The resident texts come from the German folder at every boot.
                         "reading d\\localstrings_resident (",
                         "localstrings_resident loaded, 1 resources",
                         "reading d\\localstrings_savetext (",
                         "localstrings_savetext loaded, 1 resources",
                         "LegalScreens: fading out\n",
                         "CGlobalData: pushing Videos\n",
                         "CGlobalData: pushing Bootcheck\n",
                         "PauseMenu: page 7 opened\n",  // the boot-check page
                         "CGlobalData: pushing LoadSave\n",
                         "PauseMenu: page 11 opened\n",  // the detect-save page: the card holds no save
                         "CGlobalData: pushing FullFrontEnd\n",
                         "reading s_front_end (",
                         "reading d\\localfrontendlogo_world (",
                         "CGameMode_FullFrontEnd: faded in, the front end is active\n",
                         "CGameMode_FullFrontEnd: idle for 30 s, the attract movie follows\n",
                         "CGlobalData: pushing Attract\n",
                         "CGameMode_Attract: playing videogcn\\Attract.thp\n",
                         "CGameMode_FullFrontEnd: the front end's music and sounds are back\n",
                         "Resource list is clean\n"};
  ExpectBootLog(r.log, order);
  // The capture: silent on the health and legal screens, the logo movies' sound (whose seconds run
  // on while their 200 frames are shown), the front end's music and water about 25 s in, and the
  // music back at the end, after the attract movie.
  const audiotest::Wav wav = audiotest::ReadWav(qftest::ReadFile(r.dir + "/boot.wav"));
  ASSERT_GT(wav.rate, 0u);
  const double seconds = (double)wav.samples.size() / wav.channels / wav.rate;
  EXPECT_EQ(Loudness(wav, 1.0, 8.0), 0.0) << "the boot screens";
  EXPECT_GT(Loudness(wav, 26.0, 30.0), 300.0) << "the front end";
  EXPECT_GT(Loudness(wav, seconds - 1.0, seconds), 300.0) << "the front end after the movie";
}

TEST(BootChain, ASaveOnTheCardIsDetectedAndLoadedOnTheWayToTheFrontEnd) {
  qftools::SaveSlotDesc slot;
  slot.used = 1;
  slot.levelName = "Harbour";
  const std::string card = CardWithSave("bootsave_card", slot);
  // A passes the health screen, then, pressed now and again, picks the save on the load page and
  // answers its question; the presses stop as the front end comes in (more would open its menus).
  std::string input = "150-160 A\n";
  for (int f = 1000; f <= 1210; f += 30) input += std::to_string(f) + "-" + std::to_string(f + 3) + " A\n";
  // Frames kept under golden/ as for the empty card: the legal screen, the first logo movie, the
  // boot-check page and the front end (reached once the save has loaded).
  const char* const shots[] = {"frame_00300", "frame_00600", "frame_00900", "frame_01700"};
  BootRun r = Boot("bootsave", input, 1700, "--card-a " + card + " --shots 300,600,900,1700");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* shot : shots) {
    qftest::Image got;
    ASSERT_TRUE(qftest::ReadPng(r.dir + "/" + shot + ".png", &got)) << shot;
    qftest::ExpectGolden(got, "GameBoot", std::string("bootsave_") + shot, r.dir + "/" + shot + ".png");
  }
  const char* order[] = {"CGlobalData: pushing HealthScreen\n",
                         "HealthScreen: fading out\n",
                         "CGlobalData: pushing LegalScreens\n",
                         "CGlobalData: pushing CGameMode_ResidentData\n",
                         "LegalScreens: fading out\n",
                         "CGlobalData: pushing Videos\n",
                         "CGlobalData: pushing Bootcheck\n",
                         "PauseMenu: page 7 opened\n",
                         "CGlobalData: pushing LoadSave\n",
                         "PauseMenu: page 11 opened\n",
                         "PauseMenu: page 5 opened\n",  // the load page: the detect found the save
                         "STATUS CHANGE: BGAMESAVE_LOADINPROGRESS -> BGAMESAVE_LOADOK\n",
                         "CLoadSaveManager: the save is loaded\n",
                         "CGlobalData: pushing FullFrontEnd\n",
                         "CGameMode_FullFrontEnd: faded in, the front end is active\n",
                         "Resource list is clean\n"};
  ExpectBootLog(r.log, order);
}

TEST(BootChain, WithoutAButtonTheHealthScreenWaitsItsMinute) {
  BootRun r = Boot("bootwait", "", 600);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.log.find("HealthScreen: fading in\n"), std::string::npos);
  EXPECT_EQ(r.log.find("HealthScreen: fading out\n"), std::string::npos);
  EXPECT_EQ(r.log.find("LegalScreens: fading in"), std::string::npos);
}
