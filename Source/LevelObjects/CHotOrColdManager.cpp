// The hot-or-cold tracker (see the header).
#include "CHotOrColdManager.h"

#include "Game/CGlobalData.h"
#include "Game/CVariablePointer.h"
#include "Game/LevelManagers.h"
#include "Player/CPropMainCharacter.h"
#include "bMaths/vector.h"
#include "frRuntime/CFWorldNode.h"

// Turns the player's distance from a tracked node into a temperature from -1 to 1. SetNodeToTrack
// stores the node and fixes the ranges, and while tracking is on Update recomputes the reading
// each time it is called.
CHotOrColdManager::CHotOrColdManager()
    : m_fTemperature(0.0f), m_fMidRange(0.0f), m_fHotRange(0.0f), m_fMaxRange(0.0f), m_bTracking(0),
      m_pTrackingNode(nullptr) {}

CHotOrColdManager::~CHotOrColdManager() {}

float CHotOrColdManager::DistanceToPlayer() const {
  const CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  // -1.0 stands for no distance, which callers detect by its sign.
  if (!m_pTrackingNode || !m_pTrackingNode->transform || !player || !player->transform) return -1.0f;
  return bmVanillaVectorDistanceApprox(player->transform->position, m_pTrackingNode->transform->position);
}

void CHotOrColdManager::Update() {
  g_levelServiceTrace.Add("HotOrCold");
  if (m_bTracking) CalculateTemperature();
}

void CHotOrColdManager::ActivateTracker(int i_bTrack) {
  m_bTracking = i_bTrack;
  if (i_bTrack)
    g_globalData.ShowHUD(EPSEGAME_VARIABLE_TRACKING_TEMPERATURE);
  else
    g_globalData.HideHUD(EPSEGAME_VARIABLE_TRACKING_TEMPERATURE, 0);
}

void CHotOrColdManager::SetNodeToTrack(CFWorldNode* i_pTrackingNode, float i_fHotRange, int i_bStartTracking,
                                       float i_fMaxRange) {
  m_pTrackingNode = i_pTrackingNode;
  m_fHotRange = i_fHotRange;
  m_fMaxRange = i_fMaxRange;
  // Must follow the three assignments, since the middle range is worked out from them.
  SetInitialRanges();
  if (i_bStartTracking) ActivateTracker(1);
}

void CHotOrColdManager::SetInitialRanges() {
  if (!m_pTrackingNode) return;
  // A negative maximum means the player's distance at this moment serves instead: at 500 with a
  // hot range of 100, the middle range is 400.
  if (m_fMaxRange < 0.0f) {
    const float d = DistanceToPlayer();
    m_fMidRange = (d < 0.0f ? 0.0f : d) - m_fHotRange;
  } else {
    m_fMidRange = m_fMaxRange - m_fHotRange;
  }
  m_fTemperature = 0.0f;
}

void CHotOrColdManager::CalculateTemperature() {
  const float d = DistanceToPlayer();
  // Without a distance the last reading is kept.
  if (d < 0.0f) return;
  // With no band between hot and cold the formula would divide by zero: the reading is then simply
  // hot within the hot range and cold beyond it.
  if (m_fMidRange == 0.0f) {
    m_fTemperature = d <= m_fHotRange ? 1.0f : -1.0f;
    return;
  }
  // With a hot range of 100 and a middle range of 400, a distance of 100 reads 1, 500 reads 0 and
  // 900 reads -1.
  float t = 1.0f - (d - m_fHotRange) / m_fMidRange;
  if (t > 1.0f) t = 1.0f;
  if (t < -1.0f) t = -1.0f;
  m_fTemperature = t;
}
