// The driving level's fixture: the flying fixture's level turned into a driving one, a pad with the
// player's channels (rumble on), a floor of simulation geometry at y = 0 under the car for the wheel
// rays, and frames of a chosen rate through the state system.
#pragma once
#include "Game/CGameOptions.h"
#include "Game/CQFController.h"
#include "Game/PowLookUpTables.h"
#include "Player/CMainCharacterStateDrive.h"
#include "flight_support.h"
#include "frRuntime/CFWorldNodeController.h"
#include "bKernel/heap.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "qfsimworld.h"
#include "qfscriptcalllog.h"

namespace drivetest {

inline qftools::WsActionEntry E(const char* action) { return qftools::WsActionEntry(action); }

/// The channels of the player's controller.
enum { kSteer = 0, kThrottle = 4, kBrake = 6, kNitro = 8, kChannels = 13 };

class DriveLevel : public flighttest::FlightLevel {
 protected:
  void SetUp() override {
    FlightLevel::SetUp();
    InitPowLookUpTables();
    level->m_eGameType = EPSEGAMETYPE_DRIVING;
    player->m_eCurrentGameType = EPSEGAMETYPE_DRIVING;
    playerClass->controlType = (EPSEMainCharacterControlType)0;
    body.feSimulationObjectNode = player;
    pad = new ("File", 0, 0x100D) CQFController();
    pad->CreateControllerMap(-1, kChannels, nullptr, nullptr);
    for (int i = 0; i < kChannels; ++i) {
      _TFInputChannelDesc d = {"Channel", "", 0, 0, 0, 0};
      pad->CreateChannel(&d);
    }
    padNode.controller = pad;
    player->m_pxController = &padNode;
    options.m_xCurrentOptions.m_uOptionsFlags.m_boVibration = 1;
    g_globalData.m_pxGameOptions = &options;
    floor = AddBare(new ("File", 0, 0x1001) CFWorldNodeSimulation(), "floor");
    ASSERT_TRUE(qftest::MakeSimulation(floor->Simulation()));
    floor->feSimulationNode = floor;
    _TBCollisionAABox box = {{-5000.0f, -100.0f, -5000.0f, 1.0f}, {5000.0f, 0.0f, 5000.0f, 1.0f}};
    const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(qftest::AddBody(floor->Simulation(), EBBODY_AABOX, box, origin));
    Place(player, 0.0f, 0.0f, 0.0f);
    Step(1.0f / 60.0f);
    g_scriptCallLog.Clear();
  }
  void TearDown() override {
    // As the level does when it shuts down: the tracked sounds (the engine loops) go with their context.
    level->m_pxSFXManager->Shutdown();
    pad->StopAllRumbles();
    g_globalData.m_pxGameOptions = nullptr;
    player->m_pxController = nullptr;
    padNode.controller = nullptr;
    delete pad;
    FlightLevel::TearDown();
  }
  CMainCharacterStateDrive& Drive() { return player->m_xStates.xDrive; }
  void Press(int channel, int value) {
    pad->channels[channel]->edge = value && !pad->channels[channel]->value ? 2 : 0;
    pad->channels[channel]->value = value;
  }
  /// One frame of 1/hz seconds: the state's input and update, then a requested change applied.
  void Frame(float hz) {
    Step(1.0f / hz);
    player->m_xStateSystem.Input();
    player->m_xStateSystem.Update();
    player->m_xStateSystem.CheckForStateChange();
    for (int i = 0; i < kChannels; ++i) pad->channels[i]->edge = 0;
  }
  void Frames(float hz, int n) {
    for (int i = 0; i < n; ++i) Frame(hz);
  }
  /// Into the state and through the countdown: the race runs.
  void StartRace(float hz) {
    Enter(&Drive());
    Drive().m_boEnableCountdown = 1;
    while (Drive().m_xDrivingStateBitfield.bStationary) Frame(hz);
  }
  /// The newest rumble's strength, or -1 without one.
  float Rumble() {
    const CControllerRumble* r = static_cast<const CControllerRumble*>(pad->m_xRumbleList.GetFirst());
    return r ? r->m_fAmplitude : -1.0f;
  }
  /// Gives the spline these knots (x, z pairs on the ground), in the engine heap as its loader does.
  static void SetKnots(CFWorldNodeSpline* spline, std::initializer_list<std::pair<float, float>> xz) {
    spline->knots = (TFSplineKnot*)bkHeapAlloc((unsigned int)(xz.size() * sizeof(TFSplineKnot)), "Knots", 0, 0);
    int i = 0;
    for (const auto& k : xz) spline->knots[i++] = TFSplineKnot{nullptr, k.first, 0.0f, k.second};
    spline->noofKnots = i;
  }
  const float* Velocity() { return player->movingTransform->velocityPer60th; }
  static unsigned int Crc(const char* name) { return bkStringCRC(name, 0); }

  CQFController* pad = nullptr;
  CFWorldNodeController padNode;
  CGameOptions options;
  CFWorldNodeSimulation* floor = nullptr;
};

}  // namespace drivetest
