// STAND-INS until the game's replacement node kinds land: nodes of a script without an entity class
// become the game's prop, simulation-object, decal-system, spline and navigation-mesh classes, each an
// engine node of its kind under the game's class name; the prop operations the script actions call
// record themselves in g_scriptCallLog. Replaced by each class's own files.
#pragma once
#include "CSectorBase.h"
#include "ScriptCallLogStandIns.h"
#include "GameNodeStandIns.h"
#include "frRuntime/CFWorldNodeDecalSystem.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldNodeNavMesh.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "frRuntime/CFWorldSector.h"

/// The simulation-object replacement.
class CPropBase : public TGameNodeStandIn<CFWorldNodeSimulationObject> {
 public:
  CPropBase();
  /// A prop of a game class derived from it.
  explicit CPropBase(const char* className) : TGameNodeStandIn<CFWorldNodeSimulationObject>(className, kGameFamilyProp) {}
  // What the script actions ask of a prop (the stand-in records the calls).
  void PlayAnimOfType(unsigned int animCRC, int loopStyle, int ignore, int playbackFlags, int animIndex, float blend,
                      float speed, float start) {
    g_scriptCallLog.Add("CPropBase::PlayAnimOfType(%08X, %08X, %d, %d, %d, %d, %g, %g, %g)", ScriptLogNode(this),
                        animCRC, loopStyle, ignore, playbackFlags, animIndex, blend, speed, start);
  }
  void EnvMapColourFlash(const unsigned char* colour, float duration) {
    g_scriptCallLog.Add("CPropBase::EnvMapColourFlash(%08X, %d %d %d %d, %g)", ScriptLogNode(this), colour[0], colour[1],
                        colour[2], colour[3], duration);
  }
  void EnvMapColourFade(const unsigned char* colour, float duration) {
    g_scriptCallLog.Add("CPropBase::EnvMapColourFade(%08X, %d %d %d %d, %g)", ScriptLogNode(this), colour[0], colour[1],
                        colour[2], colour[3], duration);
  }
  void EnvMapShimmer(int yAxis, float duration) {
    g_scriptCallLog.Add("CPropBase::EnvMapShimmer(%08X, %d, %g)", ScriptLogNode(this), yAxis, duration);
  }
  void FadeMeshAlpha(float alpha, float time) {
    g_scriptCallLog.Add("CPropBase::FadeMeshAlpha(%08X, %g, %g)", ScriptLogNode(this), alpha, time);
  }
  /// The current animation's progress (0..1) and its advance.
  float GetAnimProgress() const { return m_fAnimProgress; }
  void SetAnimProgress(float progress) {
    m_fAnimProgress = progress;
    g_scriptCallLog.Add("CPropBase::SetAnimProgress(%08X, %g)", ScriptLogNode(this), progress);
  }
  void SetAnimSpeed(float speed) {
    m_fAnimSpeed = speed;
    g_scriptCallLog.Add("CPropBase::SetAnimSpeed(%08X, %g)", ScriptLogNode(this), speed);
  }
  float m_fAnimProgress = 0.0f, m_fAnimSpeed = 1.0f;

  /// Gets ready to hold still for the bits of mask, or returns from holding (the stand-in keeps the
  /// last mask).
  void PrepareForHoldState(unsigned int mask) { m_uHeldMask = mask; }
  void ReturnFromHoldState(unsigned int mask) { m_uReturnedMask = mask; }
  unsigned int m_uHeldMask = 0, m_uReturnedMask = 0;
  void PrepareForCutscene() { g_scriptCallLog.Add("CPropBase::PrepareForCutscene(%08X)", ScriptLogNode(this)); }
  void StopSimulationMovement() {
    g_scriptCallLog.Add("CPropBase::StopSimulationMovement(%08X)", ScriptLogNode(this));
  }
  /// Returns the actor to its default animation (the stand-in records it).
  void PlayDefaultAnim(float blend) {
    g_scriptCallLog.Add("CPropBase::PlayDefaultAnim(%08X, %g)", ScriptLogNode(this), blend);
  }
};

/// The prop replacement: a prop of type 1 whose own operation is its fix-up.
class CNonSimPropBase : public TGameNodeStandIn<CFWorldNodeProp> {
 public:
  CNonSimPropBase();
};

/// The decal-system replacement: an engine decal system (it reads the decal record) under the game's
/// class name.
class CDecalSystemBase : public TGameNodeStandIn<CFWorldNodeDecalSystem> {
 public:
  CDecalSystemBase();
};

/// The spline replacement: an engine spline (it reads the spline record) under the game's class name.
class CSplineBase : public TGameNodeStandIn<CFWorldNodeSpline> {
 public:
  explicit CSplineBase(EFWorldNodeSubType subType);
};

/// The navigation-mesh replacement: an engine navigation mesh (it reads the mesh record) under the
/// game's class name.
class CNavMeshBase : public TGameNodeStandIn<CFWorldNodeNavMesh> {
 public:
  CNavMeshBase();
};

/// The spline travel of a character: reset to a time, read where it is, set its speed (the stand-in
/// records the calls and answers its kept position and orientation).
class CSplineManager {
 public:
  void ResetSplineTime(float time) { g_scriptCallLog.Add("CSplineManager::ResetSplineTime(%g)", time); }
  void GetCurrentSplinePosition(float* position, float* orientation) {
    g_scriptCallLog.Add("CSplineManager::GetCurrentSplinePosition()");
    for (int i = 0; i < 4; ++i) position[i] = m_vPosition[i], orientation[i] = m_qOrientation[i];
  }
  void SetSpeed(float speed) { g_scriptCallLog.Add("CSplineManager::SetSpeed(%g)", speed); }
  float m_vPosition[4] = {0, 0, 0, 1};
  float m_qOrientation[4] = {0, 0, 0, 1};
};
