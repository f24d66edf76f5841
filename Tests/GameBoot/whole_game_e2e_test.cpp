// End to end on the executable: the whole game from power-on, headless, on the sample disc, its pads
// driven by input scripts and slot A's card a folder of the test's own.
//
// A new game on an empty card: the health and legal screens (A passes the first), the boot check
// (which formats nothing and finds no save), the front end with its music; A opens story mode and A
// starts a new game, which fades out through the loading transition into the race "QF 1_1_RACE". The
// throttle held at full right lock drives the lap to the race's end, and a few seconds later the race
// ends through the transition into the first playable level, the playground. The stick walks the main
// character right into the level's exit gate, which ends the level through the transition with a save:
// the save page asks, A says yes, A chooses the first (empty) file of the card, A agrees to make it, A
// leaves the "saved" message, and the transition goes back to the front end, whose music plays again.
// A second boot on that card loads the save (A chooses its file), and story mode's continue, now open,
// goes on into the playground.
//
// The mini-game on an empty card: RIGHT turns the front end's ring to the worlds, A opens them, RIGHT
// turns to the asteroids bubble and A loads "mini-Asteroids World" through the loading transition; A
// leaves its instructions, A shoots each asteroid as it comes and the game is won, A leaves the results
// and the front end comes back at the worlds; there the same bubble again, nothing pressed in play, and
// the game is lost.
//
// The frames of each stage are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before
// keeping them); two runs of each script give the same frames, the same log, the same card files and the
// same captured sound, whose music is the front end's tune before the race and after the return, and
// not in the race.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "../GameAudio/wav_support.h"
#include "qfcard.h"
#include "qflevelrun.h"
#include "sampleLevelRace.h"
#include "sampleLevelWorlds.h"
#include "sampleMiniAsteroids.h"

namespace {

/// One headless run from power-on with the pad script, the card folder for slot A, the audio capture
/// and the shots; the card folder's files as they are at the end.
struct GameRun {
  qftest::LevelRun run;
  std::vector<std::pair<std::string, std::string>> cardFiles;  // name, bytes, in name order
  std::string wav;
};

// Every run starts at one local time, so that two runs' saves carry the same stamp.
const std::string kCalendar = "2026-01-01T10:00:00";

GameRun PowerOn(const std::string& dir, const std::string& card, const std::string& input, int frames,
                const std::vector<int>& shots) {
  GameRun g;
  qftest::LevelRun& r = g.run;
  r.dir = dir;
  std::ofstream(dir + "/input.txt") << input;
  std::string list;
  for (int s : shots) list += (list.empty() ? "" : ",") + std::to_string(s);
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames " + std::to_string(frames) + " --input " + dir +
                          "/input.txt --card-a " + card + " --calendar " + kCalendar + " --wav run.wav --shots " + list + " >" + dir +
                          "/stdout.txt 2>" + dir + "/stderr.txt";
  if (qftest::Run(cmd) != 0) r.log = "the run failed: " + qftest::ReadFile(dir + "/stderr.txt");
  r.log += qftest::ReadFile(dir + "/debugLog.txt");
  r.shots.resize(shots.size());
  for (size_t i = 0; i < shots.size(); ++i) qftest::ReadPng(dir + qftest::ShotFile(shots[i]), &r.shots[i]);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(card)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) g.cardFiles.push_back({n, qftest::ReadFile(card + "/" + n)});
  g.wav = qftest::ReadFile(dir + "/run.wav");
  return g;
}

/// Two runs of one script side by side (so that the check costs no more time than one), each on its own
/// copy of the card folder `card` (an empty folder when none is given).
std::pair<GameRun, GameRun> TwoRuns(const char* tag, const std::string& card, const std::string& input, int frames,
                                    const std::vector<int>& shots) {
  auto one = [=]() {
    const std::string dir = qftest::MakeTempDir(tag);
    const std::string mine = dir + "/card";
    if (card.empty())
      std::filesystem::create_directory(mine);
    else
      std::filesystem::copy(card, mine, std::filesystem::copy_options::recursive);
    return PowerOn(dir, mine, input, frames, shots);
  };
  std::future<GameRun> again = std::async(std::launch::async, one);
  GameRun first = one();
  return {std::move(first), again.get()};
}

using audiotest::Power;

/// What each two-second stretch of the capture holds, a letter a stretch as `heard` names it from the
/// capture and the stretch's start (in seconds).
std::string Stretches(const std::string& bytes, const std::function<char(const audiotest::Wav&, double)>& heard) {
  const audiotest::Wav w = audiotest::ReadWav(bytes);
  std::string out;
  if (!w.rate) return out;
  const double seconds = (double)w.samples.size() / 2 / w.rate;
  for (double t = 0; t + 2 <= seconds; t += 2) out += heard(w, t);
  return out;
}

constexpr double kLoud = 10000.0, kQuiet = 1000.0;

/// The front end's tune (its A4 and A5) and the race's engine (its loops pitched up by the car's speed,
/// about C5 and E5 at a cruise), as 'F', 'E' or '.'.
char TuneOrEngine(const audiotest::Wav& w, double t) {
  const double tune = Power(w, t, t + 2, 440.0) + Power(w, t, t + 2, 880.0);
  const double engine = Power(w, t, t + 2, 523.25) + Power(w, t, t + 2, 659.25);
  return tune > kLoud ? 'F' : engine > kLoud && tune < kQuiet ? 'E' : '.';
}

void ExpectAlike(const GameRun& first, const GameRun& second, const std::vector<int>& shots, const char* const* names,
                 const std::string& world = qftools::kSamplePlaygroundWorld) {
  qftest::ExpectNoLevelErrors(first.run, world);
  qftest::ExpectRunsAlikeWithGoldens(first.run, second.run, shots, names, "GameBoot");
  EXPECT_EQ(first.cardFiles, second.cardFiles) << "the same card files in both runs";
  EXPECT_TRUE(first.wav == second.wav) << "the same sound in both runs";
}

// --- The first run: a new game to the exit gate's save ---------------------------------------------------

// The front end is in by frame 1150; the race's countdown starts about frame 1560 and its lap ends about
// frame 2000, the level kSampleRaceResultFrames later; the playground's first update comes about frame
// 2390; the save page's questions follow the card's checks.
const char* const kNewGameInput =
    "150-160 A\n"                 // the health screen
    "1200-1202 A\n"               // story mode
    "1350-1352 A\n"               // a new game
    "1560-2180 A stick=127,0\n"   // the throttle at full right lock round the track
    "2400-2600 stick=127,0\n"     // the main character walks right, into the exit gate
    "2700-2702 A\n"               // yes, save
    "2900-2902 A\n"               // the first file of the card
    "3030-3032 A\n"               // make a new save there
    "3130-3132 A\n";              // the saved message
constexpr int kNewGameFrames = 3450;
const std::vector<int> kNewGameShots = {1150, 1500, 1600, 1885, 2400, 2460, 2700, 2900, 3040, 3100, 3420};
const char* const kNewGameNames[] = {"whole_front_end",      "whole_transition",   "whole_race_countdown",
                                     "whole_race_checkpoint", "whole_playground",   "whole_exit_gate",
                                     "whole_save_question",   "whole_save_files",   "whole_saving",
                                     "whole_saved",           "whole_front_end_again"};

// --- The second run: the save loaded at boot, the game continued ------------------------------------------

// The load page lists the card's files by frame 1200; the front end is in by frame 1400, and with the
// save resident story mode opens at its continue bubble.
const char* const kContinueInput =
    "150-160 A\n"      // the health screen
    "1200-1202 A\n"    // the save's file
    "1280-1282 A\n"    // the loaded message
    "1450-1452 A\n"    // story mode
    "1700-1702 A\n";   // continue
constexpr int kContinueFrames = 2300;
const std::vector<int> kContinueShots = {1250, 1650, 2280};
const char* const kContinueNames[] = {"whole_loaded", "whole_continue_bubble", "whole_continued"};

// --- The mini-game, won and then lost ---------------------------------------------------------------------

// The front end is idle by frame 1200; the asteroids world's instructions may be left about 360 frames
// after the bubble's A. Its first asteroid leaves at that press and the second 75 frames later, each
// reaching the station 250 frames after it left; the results follow and the front end comes back at
// the worlds, the race bubble current, about 400 frames after the game's start.
const char* const kMiniGameInput =
    "150-160 A\n"      // the health screen
    "1200-1204 RIGHT\n"  // the ring turns to the worlds
    "1350-1352 A\n"    // the worlds
    "1500-1504 RIGHT\n"  // the ring turns to the asteroids bubble
    "1650-1652 A\n"    // into the mini-game
    "2010-2011 A\n"    // the instructions: play
    "2110-2111 A\n2130-2131 A\n2150-2151 A\n"  // a shot at each asteroid as it comes (and a spare)
    "2300-2301 A\n2320-2321 A\n2340-2341 A\n"  // the results
    "2550-2554 RIGHT\n"  // back in the worlds: the ring turns to the asteroids bubble again
    "2700-2702 A\n"    // into the mini-game
    "3060-3061 A\n"    // the instructions: play, and then nothing
    "3450-3451 A\n3470-3471 A\n3490-3491 A\n";  // the results
constexpr int kMiniGameFrames = 3700;
const std::vector<int> kMiniGameShots = {1600, 1960, 2100, 2275, 2500, 2650, 3350, 3420, 3650};
const char* const kMiniGameNames[] = {"whole_asteroids_bubble", "whole_asteroids_instructions", "whole_asteroids_incoming",
                                      "whole_asteroids_won",    "whole_asteroids_returned",     "whole_asteroids_again",
                                      "whole_asteroids_struck", "whole_asteroids_lost",         "whole_asteroids_lost_returned"};

// --- The third run: the shop and the credits, on a card holding 100 Zs -----------------------------------

// The load page lists the card's file by frame 1200 and the front end is in by frame 1400, story mode at
// the front; LEFT twice turns the ring past the credits to the shop, whose machine is ready by frame 2000.
// The count falls from 100 to 0 and the prize's message is up by frame 2150; leaving saves, through the
// save page's question, the card's file, the question whether to write over it and the saved message; the
// front end comes back at story mode, LEFT turns to the credits, and back skips them once they scroll.
const char* const kShopInput =
    "150-160 A\n"    // the health screen
    "1200-1202 A\n"  // the save's file
    "1280-1282 A\n"  // the loaded message
    "1450-1453 LEFT\n1600-1603 LEFT\n"  // the ring past the credits to the shop
    "1750-1752 A\n"  // into the shop
    "2000-2002 A\n"  // buy: the Zs go into the machine
    "2250-2252 A\n"  // the prize's message
    "2330-2332 B\n"  // leave the shop
    "2500-2502 A\n"  // yes, save
    "2700-2702 A\n"  // the save's file
    "2830-2832 A\n"  // write over it
    "2930-2932 A\n"  // the saved message
    "3200-3203 LEFT\n"  // the ring to the credits
    "3350-3352 A\n"  // the credits
    "4300-4302 B\n";  // back
constexpr int kShopFrames = 4600;
// No frame of the card's file list: it shows the date the test wrote the card.
const std::vector<int> kShopShots = {1740, 1900, 2000, 2050, 2200, 2400, 2800, 2900, 3150, 3600, 4100, 4590};
const char* const kShopNames[] = {"whole_shop_bubble",   "whole_shop_in",        "whole_shop_100_zs",
                                  "whole_shop_counted",  "whole_shop_prize",     "whole_shop_save_question",
                                  "whole_shop_overwrite", "whole_shop_saved",    "whole_shop_front_end",
                                  "whole_credits_static", "whole_credits_scroll", "whole_credits_skipped"};

/// The front end's tune (its A5), the shop's (an octave down, its A3) or the credits' (its G4), as 'F', 'S'
/// or 'C', or '.' for none of them.
char FrontEndShopOrCredits(const audiotest::Wav& w, double t) {
  const double frontEnd = Power(w, t, t + 2, 880.0), shop = Power(w, t, t + 2, 220.0), credits = Power(w, t, t + 2, 392.0);
  return frontEnd > kLoud ? 'F' : shop > kLoud ? 'S' : credits > kLoud ? 'C' : '.';
}

/// A card folder holding one save whose game has collected 100 Zs, the price of a prize.
std::string CardWithZs(const std::string& dir) {
  const std::string card = dir + "/card";
  qftools::SaveSlotDesc slot;
  slot.levelName = "playground";
  slot.totalZs = 100;
  qftest::PutSaveOnCard(card, slot);
  return card;
}

}  // namespace

TEST(WholeGame, ANewGameRacesIntoTheFirstLevelWhoseExitGateSavesOntoTheCardAndTheNextBootContinuesThere) {
  const auto [first, second] = TwoRuns("whole_new", "", kNewGameInput, kNewGameFrames, kNewGameShots);
  ASSERT_TRUE(qftest::LinesInOrder(
      first.run.log,
      {"PauseMenu: page 7 opened",  // the boot check
       "CGlobalData: pushing FullFrontEnd", "CGameMode_FullFrontEnd: faded in, the front end is active",
       "CFMode_World::SetWorld: world 'L1 Loading TransWorld' path ''", "world 'QF 1_1_RACE': SUCCESS",
       "CMainCharacterStateDrive: the race has ended", "world 'L1 Loading TransWorld': SUCCESS",
       "CFMode_World::SetWorld: world 'playground' path ''", "world 'playground': SUCCESS",
       "CFMode_World::SetWorld: world 'L1 Loading TransWorld' path ''", "PauseMenu: page 16 opened",
       "PauseMenu: page 6 opened", "BGAMESAVE_SAVEINPROGRESS -> BGAMESAVE_SAVEOK",
       "CGlobalData: pushing FullFrontEnd", "CGameMode_FullFrontEnd: faded in, the front end is active",
       "Resource list is clean"}));
  // The card holds its image description and the one save the gate made.
  ASSERT_EQ(first.cardFiles.size(), 2u);
  EXPECT_EQ(first.cardFiles[1].first, "file000.gci");
  // The front end's tune, then the race's engine without it, then the tune again.
  const std::string heard = Stretches(first.wav, TuneOrEngine);
  const size_t tune = heard.find('F'), engine = heard.find('E', tune), again = heard.find('F', engine);
  EXPECT_TRUE(tune != std::string::npos && engine != std::string::npos && again != std::string::npos) << heard;
  ExpectAlike(first, second, kNewGameShots, kNewGameNames);

  // The next boot, on the card as the first run left it.
  const std::string card = first.run.dir + "/card";
  const auto [loaded, loadedAgain] = TwoRuns("whole_continue", card, kContinueInput, kContinueFrames, kContinueShots);
  ASSERT_TRUE(qftest::LinesInOrder(
      loaded.run.log, {"PauseMenu: page 5 opened", "CLoadSaveManager: the save is loaded",
                       "CGameMode_FullFrontEnd: faded in, the front end is active",
                       "CGameProgress::LoadSavedGame: the save's transition has no next world; continuing in 'playground'",
                       "world 'L1 Loading TransWorld': SUCCESS", "world 'playground': SUCCESS", "Resource list is clean"}));
  ExpectAlike(loaded, loadedAgain, kContinueShots, kContinueNames);
}

TEST(WholeGame, TheWorldsRingTurnsToTheAsteroidsBubbleWhoseMiniGameIsWonByMatchingPressesAndLostByNone) {
  const auto [first, second] = TwoRuns("whole_asteroids", "", kMiniGameInput, kMiniGameFrames, kMiniGameShots);
  const std::string world = qftools::kSampleAsteroidsWorld;
  ASSERT_TRUE(qftest::LinesInOrder(
      first.run.log,
      {"CGameMode_FullFrontEnd: faded in, the front end is active",
       "CFMode_World::SetWorld: world 'L1 Loading TransWorld' path ''", "world 'L1 Loading TransWorld': SUCCESS",
       "CFMode_World::SetWorld: world '" + world + "' path ''", "CGlobalData: pushing CGameMode_MiniGame",
       "world '" + world + "': SUCCESS", "CAsteroidsController: the game is won (station health 2, 0 Z points)",
       "CGameMode_FullFrontEnd: faded in, the front end is active",
       "CFMode_World::SetWorld: world '" + world + "' path ''", "world '" + world + "': SUCCESS",
       "CAsteroidsController: the game is lost (station health 0, 0 Z points)",
       "CGameMode_FullFrontEnd: faded in, the front end is active", "Resource list is clean"}));
  // Neither the race nor any other level is loaded on the way.
  EXPECT_EQ(first.run.log.find("world 'QF 1_1_RACE'"), std::string::npos);
  ExpectAlike(first, second, kMiniGameShots, kMiniGameNames, world);
}

TEST(WholeGame, OnACardHolding100ZsTheShopSellsAPrizeSavesOnLeavingAndTheCreditsAreSkippedByBack) {
  const std::string dir = qftest::MakeTempDir("whole_shop_card");
  const std::string card = CardWithZs(dir);
  const auto [first, second] = TwoRuns("whole_shop", card, kShopInput, kShopFrames, kShopShots);
  ASSERT_TRUE(qftest::LinesInOrder(first.run.log, {"CLoadSaveManager: the save is loaded",
                                                    "CGameMode_FullFrontEnd: faded in, the front end is active",
                                                    "world 'Full FrontEnd Shop World': SUCCESS",
                                                    "CGameMode_Shop: prize ",
                                                    "BGAMESAVE_SAVEINPROGRESS -> BGAMESAVE_SAVEOK",
                                                    "CGameMode_FullFrontEnd: faded in, the front end is active",
                                                    "world 'Credits World': SUCCESS",
                                                    "CGameMode_FullFrontEnd: faded in, the front end is active",
                                                    "Resource list is clean"}));
  // The prize is the shop's seeded draw; the card holds the save the shop wrote over the first.
  EXPECT_NE(first.run.log.find("CGameMode_Shop: prize 109 won"), std::string::npos) << first.run.log;
  ASSERT_EQ(first.cardFiles.size(), 2u);
  EXPECT_NE(first.cardFiles[1].second, qftest::ReadFile(card + "/" + first.cardFiles[1].first)) << "the save is new";
  // The front end's tune, the shop's, the front end's again, the credits' and the front end's.
  const std::string heard = Stretches(first.wav, FrontEndShopOrCredits);
  size_t at = 0;
  for (char tune : std::string("FSFCF")) {
    at = heard.find(tune, at);
    ASSERT_NE(at, std::string::npos) << "the tunes heard: " << heard;
  }
  ExpectAlike(first, second, kShopShots, kShopNames, "Full FrontEnd Shop World");
}
