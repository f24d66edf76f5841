// The hot-or-cold tracker: turns the distance between the player (main character 0) and one tracked
// world node into a temperature from -1.0 (cold) to 1.0 (hot), which the HUD shows as the tracking
// gauge. One per level; the sleepy-seed locator derives from it.
#pragma once

class CFWorldNode;

class CHotOrColdManager {
 public:
  CHotOrColdManager();
  virtual ~CHotOrColdManager();

  // --- Virtual operations, in slot order (after the destructor) ---
  /// While tracking, the temperature is recomputed.
  virtual void Update();
  /// Tracking on (the gauge shown) or off (the gauge hidden, not instantly).
  virtual void ActivateTracker(int i_bTrack);

  /// Tracks the node with the ranges; i_fMaxRange below 0 measures the maximum range from the
  /// distance at this moment. Tracking starts only with i_bStartTracking; 0 leaves it as it was.
  void SetNodeToTrack(CFWorldNode* i_pTrackingNode, float i_fHotRange, int i_bStartTracking, float i_fMaxRange);
  /// The mid range from the maximum range (or the current distance), the temperature back to 0.0.
  void SetInitialRanges();
  /// The temperature from the current distance, clamped to [-1, 1].
  void CalculateTemperature();

  float m_fTemperature;
  float m_fMidRange;
  float m_fHotRange;
  float m_fMaxRange;
  int m_bTracking;
  CFWorldNode* m_pTrackingNode;

 protected:
  /// The approximate distance from main character 0 to the tracked node; -1.0 without either.
  float DistanceToPlayer() const;
};
