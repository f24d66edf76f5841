// The game options: defaults, the camera inversion from the engine variables, and applying.
#include <gtest/gtest.h>

#include "Game/CGameOptions.h"
#include "Game/CGlobalData.h"
#include "feCore/CFEnvironmentVars.h"
#include "bSound/wave.h"
#include "bKernel/crc.h"
#include "qfstreamrecorder.h"
#include "qftest.h"

// Gives each test a heap, empty engine variables and reset globals. The tests make their own
// CGameOptions, so they can set variables before Init reads them.
class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(2u * 1024u * 1024u);
    feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
    g_globalData = CGlobalData();
  }
  void TearDown() override {
    feEnvVars->Free();
    delete feEnvVars;
    feEnvVars = nullptr;
    bShutdownHeap();
  }
};

TEST_F(Options, AFreshGameHasTheDefaults) {
  CGameOptions options;
  options.Init();
  const CGameOptionsData& o = options.m_xCurrentOptions;
  EXPECT_EQ(o.m_nMusicVolume, 180);
  EXPECT_EQ(o.m_nSFXVolume, 220);
  EXPECT_EQ(o.m_nSpeechVolume, 220);
  EXPECT_EQ(o.m_nScreenX, 0);
  EXPECT_EQ(o.m_nScreenY, 0);
  EXPECT_EQ(o.m_uOptionsFlags.m_boVibration, 0u);
  EXPECT_EQ(o.m_uOptionsFlags.m_boSubtitles, 0u);
  EXPECT_EQ(o.m_uOptionsFlags.m_boLiveInfo, 1u);
  EXPECT_EQ(o.m_uOptionsFlags.m_boCameraInvertX, 0u);
  // With live info the one flag set among those checked, this mask is its bit, 27; inversion of X
  // is bit 31.
  EXPECT_EQ(o.m_uOptionsFlags.allFlags, 0x08000000u);
  EXPECT_EQ(bGlobalSampleVolume, 220);  // applied
}

TEST_F(Options, TheShortVariableInvertsXAndRestoringDefaultsKeepsIt) {
  feEnvVars->SetNumericVar("dcix", 1, 1);
  CGameOptions options;
  options.Init();
  EXPECT_EQ(options.m_xCurrentOptions.m_uOptionsFlags.m_boCameraInvertX, 1u);
  EXPECT_EQ(options.m_xCurrentOptions.m_uOptionsFlags.allFlags & 0x80000000u, 0x80000000u);  // the top bit
  // Both values are moved away from what is expected, so the restore has to write both: the music
  // volume from the fixed defaults, the inversion from the variable.
  options.m_xCurrentOptions.m_uOptionsFlags.m_boCameraInvertX = 0;
  options.m_xCurrentOptions.m_nMusicVolume = 3;
  options.RestoreDefaultOptions();
  EXPECT_EQ(options.m_xCurrentOptions.m_uOptionsFlags.m_boCameraInvertX, 1u);
  EXPECT_EQ(options.m_xCurrentOptions.m_nMusicVolume, 180);
}

TEST_F(Options, ApplyingReachesOnlyTheServicesThatExist) {
  CGameOptions options;
  options.Init();
  options.SetSpecificOption(EOPTION_SET_SPEECHVOLUME);  // no resident mode: nothing, no failure
  qftest::RecordingStreamHandler streams;
  CFStreamHandler* saved = feStreamHandler;
  // Swapped in before the music and speech objects are made, so that their stream groups are
  // created in the recorder, where FindGroup looks for them below.
  feStreamHandler = &streams;
  g_globalData.m_pxGameOptions = &options;
  CMusicHandler* music = new ("File", 0, 0x1001) CMusicHandler();
  CSpeechManager::PushSpeechGroup();
  CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxMusicHandler = music;
  g_globalData.m_pxResidentData = resident;
  options.m_xCurrentOptions.m_nMusicVolume = 90;
  options.m_xCurrentOptions.m_nSpeechVolume = 40;
  options.SetAllOptions();
  EXPECT_EQ(streams.FindGroup(bkStringCRC("music", 0))->volume, 90);
  EXPECT_EQ(streams.FindGroup(bkStringCRC("__speech__", 0))->volume, 40);
  // The options live on the stack and the music is about to be deleted, so the globals let go of
  // them first. The recorder stays in place until both groups' owners are gone.
  g_globalData.m_pxMusicHandler = nullptr;
  g_globalData.m_pxResidentData = nullptr;
  g_globalData.m_pxGameOptions = nullptr;
  delete music;
  CSpeechManager::PopSpeechGroup();
  feStreamHandler = saved;
  resident->Release();
}
