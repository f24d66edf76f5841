// The level's checkpoint manager: the primary, current and previous checkpoints, where the main
// character restarts, and for spline-travel levels the spline position to restart from.
#pragma once

class CFWorldNodeRoom;
class CFWorldNodeSpline;
class CRefPointSpawn;
class CTriggerBoxCheckpoint;

class CCheckpointManager {
 public:
  /// The checkpoint becomes current (the old one previous) and, when primary, the primary one: the
  /// first time a primary checkpoint is reached it refills the health and opens its model. The
  /// primary flag given is not read.
  void SetActiveCheckpoint(CTriggerBoxCheckpoint* i_pxCheckpoint, int i_boPrimary);
  /// With boUsePrimary the primary checkpoint becomes current first; the current checkpoint's spawn
  /// point, or null.
  CRefPointSpawn* GetActiveCheckpoint(int boUsePrimary);
  /// Plays the opening of the checkpoint's model (nothing without one or an animated actor).
  void ShowCheckpointAnim(CTriggerBoxCheckpoint* i_pxCheckpoint);
  void SetActiveSplineCheckpoint(CFWorldNodeSpline* i_pxSpline, CFWorldNodeRoom* i_pxRoom, float i_fTime, float i_fSpeed,
                                 float i_fDirection);
  /// Whether the checkpoint counts as primary here: a model, the forced flag, or the world's starting
  /// checkpoint.
  static int CountsAsPrimary(const CTriggerBoxCheckpoint* i_pxCheckpoint);

  CTriggerBoxCheckpoint* m_pxPrimaryCheckpoint = nullptr;
  CTriggerBoxCheckpoint* m_pxCurrentCheckpoint = nullptr;
  CTriggerBoxCheckpoint* m_pxPreviousCheckpoint = nullptr;
  float m_fCurrentTimeCheckpoint = 0.0f, m_fPreviousTimeCheckpoint = 0.0f;
  CFWorldNodeSpline* m_pxCurrentSplineCheckpoint = nullptr;
  CFWorldNodeSpline* m_pxPreviousSplineCheckpoint = nullptr;
  float m_fCurrentSpeedCheckpoint = 0.0f, m_fPreviousSpeedCheckpoint = 0.0f;
  float m_fPreviousDirection = 0.0f, m_fCurrentDirection = 0.0f;
  CFWorldNodeRoom* m_pxCurrentRoom = nullptr;
  CFWorldNodeRoom* m_pxPreviousRoom = nullptr;
};
