// The teleport behind a screen fade, armed by "TeleportFadePlayer": the fade-out, the move to the target
// with or without a camera cut, control back the frame after the teleport without a countdown and
// only after the fade-in's completion with one, the state that follows by control type, and the
// invulnerability, hold and body flag of the platform game only.
#include "Cameras/CCameraBaseNode.h"
#include "Cameras/CCameraManager.h"
#include "FrontEnd/CPauseMenuScreens.h"
#include "Player/CMainCharacterStateTeleport.h"
#include "player_level_support.h"
#include "qfscriptcalllog.h"

namespace {

using gametest::Nd;

class Teleport : public playertest::PlayerLevel {
 protected:
  void SetUp() override {
    PlayerLevel::SetUp();
    GiveBody(0);
    playerClass->controlType = (EPSEMainCharacterControlType)0;
    target = AddBare(new ("File", 0, 0x1001) CRefPointSpawn(), "target");
    Place(target, 300.0f, 20.0f, -50.0f);
    levelCamera = AddBare(new ("File", 0, 0x1001) CCameraBaseNode(), "levelcamera");
    otherCamera = AddBare(new ("File", 0, 0x1001) CCameraBaseNode(), "othercamera");
    level->m_pxCameraManager->m_pxActiveCamera = levelCamera;
    player->m_xStateSystem.ChangeToState(&player->m_xStates.xMove);
    Apply();
    g_globalData.EnablePadRemovalChecking(1);
    g_scriptCallLog.Clear();
    CPauseMenuScreen_321Go::m_eCountdownState = E321GO_COMPLETE;
  }
  void TearDown() override {
    level->m_pxCameraManager->m_pxActiveCamera = nullptr;
    level->m_pxCameraManager->m_pxLastCamera = nullptr;
    PlayerLevel::TearDown();
  }
  CMainCharacterStateTeleport& teleport() { return player->m_xStates.xTeleport; }
  void Apply() { player->m_xStateSystem.CheckForStateChange(); }
  /// The action run, then the character's frame taking up the teleport it armed.
  void Arm(int countdown, const char* camera) {
    qftools::WsActionEntry e("TeleportFadePlayer");
    e.Set("targetPoint", {Nd("target")}).Set("fadeTime", {0.5}).Set("countdownStart", {(double)countdown});
    e.Set("optionalCamera", {camera ? Nd(camera) : 0.0});
    RunAction(e);
    ASSERT_EQ(player->m_boStartTeleport, 1);
    player->m_boStartTeleport = 0;
    player->m_xStateSystem.ChangeToState(&teleport());
    Apply();
  }
  void Frame() {
    player->m_xStateSystem.Input();
    player->m_xStateSystem.Update();
  }
  Util_CState* Next() { return player->m_xStateSystem.m_nextState; }
  bool BodyHeld() const { return (body.flags & TELEPORT_BODY_HOLD_FLAG) != 0; }
  bool PadChecks() const { return g_globalData.m_uFlags.boAllowPadRemovalCheck != 0; }
  /// The fade-out reaches black and the next frame teleports.
  void FadeOutAndTeleport() {
    Frame();
    EXPECT_EQ(Position()[0], 0.0f) << "still fading out";
    fade->m_fFade = 1.0f;
    Frame();
    EXPECT_EQ(Position()[0], 300.0f);
    EXPECT_EQ(Position()[1], 20.0f);
    EXPECT_EQ(Position()[2], -50.0f);
  }
  /// Whether a countdown was asked of the pause mode since the set-up (each asking starts it at THREE
  /// with 3 s to go; the test's level has no pause world, so the page closes again at once).
  static bool CountdownAsked() {
    return CPauseMenuScreen_321Go::m_eCountdownState == E321GO_THREE && CPauseMenuScreen_321Go::m_fTimer == 3.0f;
  }
  int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& call : g_scriptCallLog.calls) n += call.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  CRefPointSpawn* target = nullptr;
  CCameraBaseNode* levelCamera = nullptr;
  CCameraBaseNode* otherCamera = nullptr;
};

TEST_F(Teleport, WithoutACountdownControlReturnsTheFrameAfterTheTeleportWhileStillFadingIn) {
  Arm(0, nullptr);
  EXPECT_EQ(teleport().m_pxTeleportNode, target);
  EXPECT_EQ(teleport().m_fTeleportFadeTime, 0.5f);
  EXPECT_EQ(teleport().m_pxTeleportCam, nullptr);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  EXPECT_FLOAT_EQ(fade->m_fFadeDelta, 1.0f / 30.0f);
  EXPECT_FALSE(PadChecks());
  EXPECT_EQ(player->m_uCommonControlFlags & COMMONCONTROL_boEnableMovement, 0u);
  FadeOutAndTeleport();
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_PACKAGEDELAYED_FADEIN);
  EXPECT_EQ(fade->m_pxCallback, &CMainCharacterStateTeleport::ScreenFadeCallback);
  EXPECT_EQ(Next(), nullptr) << "the teleport frame keeps the state";
  EXPECT_EQ(level->m_pxCameraManager->m_pxActiveCamera, levelCamera) << "no camera: the active one stays";
  Frame();
  EXPECT_EQ(Next(), &player->m_xStates.xMove);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_PACKAGEDELAYED_FADEIN) << "the screen is still fading in";
  EXPECT_FALSE(CountdownAsked());
  Apply();
  EXPECT_EQ(teleport().m_pxTeleportCam, nullptr);
}

TEST_F(Teleport, WithACountdownItStartsOnlyAfterTheFadeInCompletesAndTheCameraCuts) {
  Arm(1, "othercamera");
  EXPECT_EQ(teleport().m_pxTeleportCam, otherCamera);
  FadeOutAndTeleport();
  EXPECT_EQ(level->m_pxCameraManager->m_pxActiveCamera, otherCamera);
  EXPECT_TRUE(BodyHeld());
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_EQ(Next(), nullptr) << "waiting for the fade-in";
  EXPECT_FALSE(CountdownAsked());
  fade->m_pxCallback(ESCREENFADEREASON_PACKAGES_LOADED, fade->m_pxContext);
  EXPECT_FALSE(BodyHeld()) << "the packages are in";
  EXPECT_FALSE(PadChecks());
  fade->m_pxCallback(ESCREENFADEREASON_COMPLETED, fade->m_pxContext);
  EXPECT_TRUE(PadChecks());
  Frame();
  EXPECT_TRUE(CountdownAsked());
  EXPECT_EQ(Next(), &player->m_xStates.xMove);
}

TEST_F(Teleport, OnlyThePlatformGameIsInvulnerableAndHeldAndTheControlTypeChoosesTheNextState) {
  const struct Row {
    EPSEGameType gameType;
    int controlType;
    bool platform;
    int next;  // 0 stays, 1 move, 2 giant
  } rows[] = {
      {EPSEGAMETYPE_PLATFORM, 0, true, 1}, {EPSEGAMETYPE_PLATFORM, 2, true, 1},
      {EPSEGAMETYPE_PLATFORM, 7, true, 2}, {EPSEGAMETYPE_PLATFORM, 3, true, 0},
      {EPSEGAMETYPE_FLYING, 1, false, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "game " << (int)r.gameType << " control " << r.controlType);
    level->m_eGameType = r.gameType;
    playerClass->controlType = (EPSEMainCharacterControlType)r.controlType;
    player->m_fInvulnerable = 0.0f;
    fade->m_fFade = 0.0f;
    Place(player, 0.0f, 0.0f, 0.0f);
    Arm(0, nullptr);
    EXPECT_EQ(player->m_fInvulnerable, r.platform ? 31536000.0f : 0.0f);
    EXPECT_EQ(player->m_bHeld, r.platform ? 1 : 0);
    FadeOutAndTeleport();
    EXPECT_EQ(BodyHeld(), r.platform);
    Frame();
    Util_CState* expected[] = {nullptr, &player->m_xStates.xMove, &player->m_xStates.xGiantNimbrel};
    EXPECT_EQ(Next(), expected[r.next]);
    player->m_xStateSystem.ChangeToState(&player->m_xStates.xMove);
    Apply();
    EXPECT_EQ(player->m_fInvulnerable, 0.0f);
    EXPECT_EQ(player->m_bHeld, 0);
    body.flags = 0;
  }
}

}  // namespace
