// makedisc: builds the sample disc folder from the data sources.
//
//   makedisc DATA_DIR DISC_DIR
//
// Every folder DATA_DIR/packages/NAME becomes the package DISC_DIR/PACKAGES_GCN/NAME.gcp, with its
// string-table sources ("*.stab.txt"), texture sources ("*.texr.txt"), splash sources ("*.spla.txt"),
// font sources ("*.font.txt"), sample sources ("*.samp.txt"), sound-bank sources ("*.sbnk.txt"),
// collision-mesh sources ("*.cmes.txt"), actor sources ("*.actr.txt"), simulation-data sources
// ("*.simd.txt"), set sources ("*.set.txt") and world-script sources ("*.vwtm.txt") compiled (see Data/README.md). A folder that holds only folders is a folder of
// packages: DATA_DIR/packages/DIR/NAME becomes the package "DIR\NAME", DISC_DIR/PACKAGES_GCN/DIR/NAME.gcp.
// Every movie source DATA_DIR/movies/NAME.thp.txt becomes the THP movie DISC_DIR/videogcn/NAME.thp.
// The scripted world "lv\scriptworld", the physics world "lv\physicsworld" and the audio world
// "lv\audioworld" are built in code by the writers (each its script package and the package of its
// world sector, the audio world's holding its speech table, beside its speech group's stream and
// lip-sync packages); so are the pause menu's world "Pause Menu World" and the front end's "Full
// Frontend Levels World" (each its script package at the top of PACKAGES_GCN) and the front end's
// music group "m_fnd", and so are the two sample levels "levela" and "levelb", their
// transition world "transab" and the world "lv\start" that starts them; the audio world is also
// built at the top of PACKAGES_GCN as a level, which "lv\audiostart" starts through "transab"; the
// screen effects' level "screenfxworld" is built there too, started by "lv\screenfx", and so is the
// effects' level "effectsworld", started by "lv\effects"; the shop's "Full FrontEnd Shop World" (its
// gallery sectors each a package) with its tracks' music groups "m_l1" .. "m_l9", the credits' "Credits
// World" and its music group "m_crd" are built there too.
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "collMeshWriter.h"
#include "actorWriter.h"
#include "fontWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleCreditsWorld.h"
#include "sampleShopWorld.h"
#include "sampleFrontEndWorldWriter.h"
#include "samplePauseWorldWriter.h"
#include "sampleLevelArms.h"
#include "sampleLevelLeaves.h"
#include "sampleLevelLiving.h"
#include "sampleLevelSelection.h"
#include "sampleLevelCountdown.h"
#include "sampleLevelDeathRun.h"
#include "sampleLevelCheckpoints.h"
#include "sampleLevelStorm.h"
#include "sampleLevelStates.h"
#include "sampleMiniAsteroids.h"
#include "sampleMiniWakey.h"
#include "sampleMiniSneaky.h"
#include "sampleMiniJunk.h"
#include "sampleLevelPlatforms.h"
#include "sampleLevelGiant.h"
#include "sampleLevelObjects.h"
#include "sampleLevelTurrets.h"
#include "sampleLevelSplines.h"
#include "sampleLevelTrain.h"
#include "sampleLevelMachines.h"
#include "sampleLevelEnemies.h"
#include "sampleLevelShots.h"
#include "sampleLevelPickups.h"
#include "sampleLevelRoofTop.h"
#include "sampleLevelGrime.h"
#include "sampleLevelHud.h"
#include "sampleLevelBursts.h"
#include "sampleLevelTube.h"
#include "sampleLevelRace.h"
#include "sampleLevelCutscene.h"
#include "sampleLevelFlight.h"
#include "sampleLevelFlyers.h"
#include "sampleLevelWorlds.h"
#include "sampleWorldWriter.h"
#include "sampleWriter.h"
#include "setWriter.h"
#include "simDataWriter.h"
#include "soundBankWriter.h"
#include "splashWriter.h"
#include "streamWriter.h"
#include "textureWriter.h"
#include "thpSource.h"
#include "worldScriptSource.h"

namespace fs = std::filesystem;

// The movies: each source NAME.thp.txt compiled to NAME.thp. 0, or 1 after a logged failure.
static int MakeMovies(const fs::path& sources, const fs::path& outDir) {
  std::error_code ec;
  if (!fs::is_directory(sources, ec)) return 0;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(sources, ec)) {
    const std::string n = e.path().filename().string();
    if (e.is_regular_file() && n.size() > 8 && n.compare(n.size() - 8, 8, ".thp.txt") == 0) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  fs::create_directories(outDir, ec);
  for (const fs::path& src : files) {
    std::vector<uint8_t> thp;
    std::string error;
    const std::string name = src.filename().string();
    const fs::path out = outDir / (name.substr(0, name.size() - 4));
    if (!qftools::CompileMovieSource(src.string(), &thp, &error) || !qftools::WriteFileBytes(out.string(), thp)) {
      fprintf(stderr, "makedisc: %s\n", error.empty() ? ("cannot write " + out.string()).c_str() : error.c_str());
      return 1;
    }
  }
  printf("makedisc: %zu movies in %s\n", files.size(), outDir.string().c_str());
  return 0;
}

// Writes each package of a sample world as PACKAGE.gcp under outDir, its '\' folders as '/'; false
// (with a line) when one cannot be written.
static bool WriteWorldPackages(const fs::path& outDir, const std::vector<qftools::SampleWorldPackage>& packages) {
  for (const qftools::SampleWorldPackage& p : packages) {
    std::string file = p.name;
    std::replace(file.begin(), file.end(), '\\', '/');
    if (!qftools::WriteFileBytes((outDir / (file + ".gcp")).string(), p.image)) {
      fprintf(stderr, "makedisc: cannot write %s.gcp\n", file.c_str());
      return false;
    }
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: makedisc DATA_DIR DISC_DIR\n");
    return 2;
  }
  const fs::path data = argv[1], disc = argv[2];
  const fs::path packages = data / "packages";
  std::error_code ec;
  if (!fs::is_directory(packages, ec)) {
    fprintf(stderr, "makedisc: %s is not a folder\n", packages.string().c_str());
    return 1;
  }
  const fs::path outDir = disc / "PACKAGES_GCN";
  fs::create_directories(outDir, ec);
  if (ec) {
    fprintf(stderr, "makedisc: cannot create %s: %s\n", outDir.string().c_str(), ec.message().c_str());
    return 1;
  }
  // Each package: its folder and its name relative to packages/.
  std::vector<std::pair<fs::path, std::string>> folders;
  for (const auto& e : fs::directory_iterator(packages, ec)) {
    if (!e.is_directory()) continue;
    bool onlyFolders = true, anyFolder = false;
    for (const auto& inner : fs::directory_iterator(e.path(), ec)) {
      if (inner.is_directory()) anyFolder = true;
      else onlyFolders = false;
    }
    if (onlyFolders && anyFolder) {
      for (const auto& inner : fs::directory_iterator(e.path(), ec))
        folders.push_back({inner.path(), e.path().filename().string() + "/" + inner.path().filename().string()});
    } else {
      folders.push_back({e.path(), e.path().filename().string()});
    }
  }
  std::sort(folders.begin(), folders.end());
  for (const auto& [folder, relName] : folders) {
    std::string name = relName;
    std::replace(name.begin(), name.end(), '/', '\\');
    std::vector<qftools::PackageFile> files;
    std::string error;
    if (!qftools::GatherPackageFolder(folder.string(), true, &files, &error)) {
      fprintf(stderr, "makedisc: %s\n", error.c_str());
      return 1;
    }
    if (!qftools::CompileTextureSources(folder.string(), &files, &error) ||
        !qftools::CompileSplashSources(folder.string(), &files, &error) || !qftools::CompileFontSources(&files, &error) ||
        !qftools::CompileSampleSources(folder.string(), &files, &error) ||
        !qftools::CompileSoundBankSources(&files, &error) ||
        !qftools::CompileCollisionMeshSources(&files, &error) ||
        !qftools::CompileActorSources(&files, &error) ||
        !qftools::CompileSimulationDataSources(&files, &error) ||
        !qftools::CompileSetSources(&files, &error) ||
        !qftools::CompileWorldScriptSources(&files, &error)) {
      fprintf(stderr, "makedisc: %s: %s\n", name.c_str(), error.c_str());
      return 1;
    }
    std::vector<uint8_t> image = qftools::BuildPackage(name, files, qftools::PackageOptions(), &error);
    if (image.empty()) {
      fprintf(stderr, "makedisc: %s: %s\n", name.c_str(), error.c_str());
      return 1;
    }
    const fs::path out = outDir / (relName + ".gcp");
    fs::create_directories(out.parent_path(), ec);
    if (!qftools::WriteFileBytes(out.string(), image)) {
      fprintf(stderr, "makedisc: cannot write %s\n", out.string().c_str());
      return 1;
    }
  }
  // The stream package: a looping stereo music stream and a speech stream with markers, whose
  // audio the records locate inside the package (the "streampak" engine variable names it).
  {
    std::string error;
    std::vector<uint8_t> image = qftools::BuildSampleStreamPackage("streams", &error);
    if (image.empty() || !qftools::WriteFileBytes((outDir / "streams.gcp").string(), image)) {
      fprintf(stderr, "makedisc: streams: %s\n", image.empty() ? error.c_str() : "cannot write");
      return 1;
    }
  }
  // The music handler's stream package "m_music", which it opens at start-up from the top of the disc:
  // the same sample music (and speech), and the second track "chase".
  {
    std::string error;
    std::vector<uint8_t> image = qftools::BuildSampleMusicPackage("m_music", &error);
    if (image.empty() || !qftools::WriteFileBytes((disc / "m_music.gcp").string(), image)) {
      fprintf(stderr, "makedisc: m_music: %s\n", image.empty() ? error.c_str() : "cannot write");
      return 1;
    }
  }
  // The front end's music group "m_fnd", beside the music handler's.
  {
    std::string error;
    std::vector<uint8_t> image = qftools::BuildSampleFrontEndMusicPackage("m_fnd", &error);
    if (image.empty() || !qftools::WriteFileBytes((disc / "m_fnd.gcp").string(), image)) {
      fprintf(stderr, "makedisc: m_fnd: %s\n", image.empty() ? error.c_str() : "cannot write");
      return 1;
    }
  }
  // The audio world's speech group: its stream package at the top of the disc, as the music's, and
  // its lip-sync package.
  {
    std::string error;
    qftools::SampleWorldPackage stream, lipSync;
    if (!qftools::BuildSampleAudioWorldSpeechPackages(&stream, &lipSync, &error) ||
        !qftools::WriteFileBytes((disc / (stream.name + ".gcp")).string(), stream.image) ||
        !qftools::WriteFileBytes((outDir / (lipSync.name + ".gcp")).string(), lipSync.image)) {
      fprintf(stderr, "makedisc: the audio world's speech: %s\n", error.empty() ? "cannot write" : error.c_str());
      return 1;
    }
  }
  using WorldBuilder = bool (*)(const std::string&, const std::string&, std::vector<qftools::SampleWorldPackage>*,
                                std::string*);
  const std::pair<const char*, WorldBuilder> worlds[] = {{"scriptworld", qftools::BuildSampleScriptedWorldPackages},
                                                         {"physicsworld", qftools::BuildSamplePhysicsWorldPackages},
                                                         {"audioworld", qftools::BuildSampleAudioWorldPackages}};
  for (const auto& [worldName, build] : worlds) {
    std::string error;
    std::vector<qftools::SampleWorldPackage> world;
    if (!build("lv", worldName, &world, &error)) {
      fprintf(stderr, "makedisc: lv\\%s: %s\n", worldName, error.c_str());
      return 1;
    }
    fs::create_directories(outDir / "lv", ec);
    if (!WriteWorldPackages(outDir, world)) return 1;
  }
  // The audio world as a level too, at the top of the disc where the game looks for levels.
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> world;
    if (!qftools::BuildSampleAudioWorldPackages("", "audioworld", &world, &error)) {
      fprintf(stderr, "makedisc: audioworld: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, world)) return 1;
  }
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> world;
    if (!qftools::BuildSamplePauseMenuWorldPackages("", "Pause Menu World", &world, &error)) {
      fprintf(stderr, "makedisc: Pause Menu World: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, world)) return 1;
  }
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> world;
    if (!qftools::BuildSampleFrontEndWorldPackages("", "Full Frontend Levels World", &world, &error)) {
      fprintf(stderr, "makedisc: Full Frontend Levels World: %s\n", error.c_str());
      return 1;
    }
    // The transition world its new game and world bubbles load through.
    if (!qftools::BuildSampleFrontEndTransitionWorldPackages(&world, &error)) {
      fprintf(stderr, "makedisc: %s: %s\n", qftools::kSampleFrontEndTransWorld, error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, world)) return 1;
  }
  // The shop's world.
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> world;
    if (!qftools::BuildSampleShopWorldPackages("", "Full FrontEnd Shop World", &world, &error)) {
      fprintf(stderr, "makedisc: Full FrontEnd Shop World: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, world)) return 1;
    // The gallery tracks' music groups "m_l1" .. "m_l9", beside the other music.
    for (int level = 1; level <= 9; ++level) {
      std::vector<uint8_t> image = qftools::BuildSampleShopTrackPackage(level, &error);
      const std::string name = "m_l" + std::to_string(level);
      if (image.empty() || !qftools::WriteFileBytes((disc / (name + ".gcp")).string(), image)) {
        fprintf(stderr, "makedisc: %s: %s\n", name.c_str(), image.empty() ? error.c_str() : "cannot write");
        return 1;
      }
    }
  }
  // The credits world and its music group "m_crd".
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> world;
    if (!qftools::BuildSampleCreditsWorldPackages("", "Credits World", &world, &error)) {
      fprintf(stderr, "makedisc: Credits World: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, world)) return 1;
    std::vector<uint8_t> image = qftools::BuildSampleCreditsMusicPackage("m_crd", &error);
    if (image.empty() || !qftools::WriteFileBytes((disc / "m_crd.gcp").string(), image)) {
      fprintf(stderr, "makedisc: m_crd: %s\n", image.empty() ? error.c_str() : "cannot write");
      return 1;
    }
  }
  // The screen effects' level, at the top of the disc, which "lv\screenfx" starts through "transab".
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> world;
    if (!qftools::BuildSampleScreenFxWorldPackages("", "screenfxworld", &world, &error)) {
      fprintf(stderr, "makedisc: screenfxworld: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, world)) return 1;
  }
  // The effects' level, at the top of the disc, which "lv\effects" starts through "transab".
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> world;
    if (!qftools::BuildSampleEffectsWorldPackages("", "effectsworld", &world, &error)) {
      fprintf(stderr, "makedisc: effectsworld: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, world)) return 1;
  }
  // The two sample levels, their transition world and the world that starts them.
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> levels;
    if (!qftools::BuildSampleLevelWorldPackages("lv", &levels, &error)) {
      fprintf(stderr, "makedisc: the sample levels: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, levels)) return 1;
  }
  // The first playable level and the world that starts it ("lv\play"); the level's own package of
  // scenery and its main character comes from Data/packages/playground.
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSamplePlaygroundWorldPackages("lv", &level, &error)) {
      fprintf(stderr, "makedisc: the playground: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The grime level on the playground's scenery and the world that starts it ("lv\grime").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleGrimeWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the grime level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The HUD level on the playground's scenery and the world that starts it ("lv\hud").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleHudWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the HUD level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The bursts level on the playground's scenery and the world that starts it ("lv\bursts").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleBurstsWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the bursts level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The giant-robot section on the playground's scenery and the world that starts it ("lv\giant").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleGiantWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the giant-robot section: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The stretch-arms section on the playground's scenery and the world that starts it ("lv\arms").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleArmsWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the stretch-arms section: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The level objects' level on the playground's scenery and the world that starts it ("lv\objects").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleObjectsWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the level objects' level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The turrets' level on the playground's scenery and the world that starts it ("lv\turrets").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleTurretsWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the turrets' level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The spline objects' level on the playground's scenery and the world that starts it ("lv\splines").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleSplinesWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the spline objects' level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The train-stopping level on the playground's scenery and the world that starts it ("lv\train").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleTrainWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the train level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The states level on the playground's scenery and the world that starts it ("lv\states").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleStatesWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the states level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The machines level on the playground's scenery and the world that starts it ("lv\machines").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleMachinesWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the machines level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The enemy kinds' level on the playground's scenery and the world that starts it ("lv\enemies").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleEnemiesWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the enemy kinds' level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The shots level on the playground's scenery and the world that starts it ("lv\shots").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleShotsWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the shots level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The pickups level on the playground's scenery and the world that starts it ("lv\pickups").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSamplePickupsWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the pickups level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The roof-top boss level on the playground's scenery and the world that starts it ("lv\rooftop").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleRoofTopWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the roof-top boss level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The platforms level on the playground's scenery and the world that starts it ("lv\platforms").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSamplePlatformsWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the platforms level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The countdown level on the playground's scenery and the world that starts it ("lv\countdown").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleCountdownWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the countdown level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The death-run level on the playground's scenery and the world that starts it ("lv\deathrun").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleDeathRunWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the death-run level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The checkpoints level on the playground's scenery and the world that starts it ("lv\checkpoints").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleCheckpointsWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the checkpoints level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The leaves level on the playground's scenery and the world that starts it ("lv\leaves").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleLeavesWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the leaves level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The living level on the playground's scenery and the world that starts it ("lv\living").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleLivingWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the living level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The character selection and the world that starts it ("lv\select").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleSelectionWorldPackages("lv", &level, &error)) {
      fprintf(stderr, "makedisc: the character selection: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The spline tube's world and the world that starts it ("lv\tube").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleTubeWorldPackages("lv", &level, &error)) {
      fprintf(stderr, "makedisc: the tube's world: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The thunderstorm's world and the world that starts it ("lv\storm").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleStormWorldPackages("lv", &level, &error)) {
      fprintf(stderr, "makedisc: the storm's world: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The race and the world that starts it ("lv\race"); its texts and sounds come from Data/packages/race.
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleRaceWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the race: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The flying level and the world that starts it ("lv\flight").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleFlightWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the flying level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The flying level with two flying enemies and the world that starts it ("lv\flyers").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleFlyersWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the flyers' level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The cutscene level and the world that starts it ("lv\cutscene").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleCutsceneWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the cutscene level: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The asteroids mini-game and the world that starts it ("lv\asteroids"), and the mini-games' texts.
  {
    std::vector<qftools::MiniGameText> miniGameTexts = qftools::SampleAsteroidsTexts();
    for (const qftools::MiniGameText& t : qftools::SampleSneakyTexts()) miniGameTexts.push_back(t);
    for (const qftools::MiniGameText& t : qftools::SampleJunkTexts()) miniGameTexts.push_back(t);
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleAsteroidsWorldPackages("lv", data.string(), &level, &error) ||
        !qftools::BuildMiniGameStringTablePackages(miniGameTexts, &level, &error)) {
      fprintf(stderr, "makedisc: the asteroids mini-game: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The wakey-shakey mini-game and the world that starts it ("lv\wakey").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleWakeyWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the wakey-shakey mini-game: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The sneaking mini-game and the world that starts it ("lv\sneaky").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleSneakyWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the sneaking mini-game: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  // The scrap-sorting mini-game and the world that starts it ("lv\junk").
  {
    std::string error;
    std::vector<qftools::SampleWorldPackage> level;
    if (!qftools::BuildSampleJunkWorldPackages("lv", data.string(), &level, &error)) {
      fprintf(stderr, "makedisc: the scrap-sorting mini-game: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWorldPackages(outDir, level)) return 1;
  }
  printf("makedisc: %zu packages, the pause menu's world, the scripted, physics and audio worlds, the sample levels, the playground and the stream packages in %s\n",
         folders.size(), outDir.string().c_str());
  return MakeMovies(data / "movies", disc / "videogcn");
}
