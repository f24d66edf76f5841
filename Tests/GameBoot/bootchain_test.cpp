// Boots the real executable on the sample disc and follows the boot chain in its log: the health and
// legal screens, the game's resident services started once, the persistent modes, the steps still to
// come, and the front end.
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <string>
#include <vector>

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
  const std::string cmd = "timeout 300 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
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

}  // namespace

TEST(BootChain, AButtonOnTheHealthScreenLeadsThroughEveryBootStepToTheFrontEnd) {
  // The button is pressed 3 s in: after the health screen's 1.5 s of ignored input.
  // The four logo movies take 200 frames of their own.
  // Frames kept under golden/ (QF_REGEN_GOLDEN=1 writes them afresh): the legal screen, the first logo
  // movie, the boot-check page and the front end.
  const char* const shots[] = {"frame_00300", "frame_00600", "frame_00900", "frame_01100"};
  BootRun r = Boot("bootchain", "150-160 A\n", 1100, "--shots 300,600,900,1100");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* shot : shots) {
    qftest::Image got;
    ASSERT_TRUE(qftest::ReadPng(r.dir + "/" + shot + ".png", &got)) << shot;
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
                         "FullFrontEnd: the front end (stand-in): the game has booted\n",
                         "Resource list is clean\n"};
  ExpectBootLog(r.log, order);
}

TEST(BootChain, ASaveOnTheCardIsDetectedAndLoadedOnTheWayToTheFrontEnd) {
  qftools::SaveSlotDesc slot;
  slot.used = 1;
  slot.levelName = "Harbour";
  const std::string card = CardWithSave("bootsave_card", slot);
  // A passes the health screen, then, pressed now and again, picks the save on the load page and
  // answers its question.
  std::string input = "150-160 A\n";
  for (int f = 1000; f <= 1600; f += 30) input += std::to_string(f) + "-" + std::to_string(f + 3) + " A\n";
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
                         "FullFrontEnd: the front end (stand-in): the game has booted\n",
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
