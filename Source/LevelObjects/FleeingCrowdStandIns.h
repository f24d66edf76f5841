// STAND-IN until the fleeing crowd lands: the level's crowd manager is a node, and the scare points the
// main character keeps on it are recorded in g_scriptCallLog. Replaced by CFleeingCrowdManager's
// AddPersistantScarePoint and RemovePersistantScarePoint.
#pragma once
#include "Game/ScriptCallLogStandIns.h"

class CFWorldNode;

/// The crowd keeps away from the point (known by the position's address) until it is removed.
inline void FleeingCrowdAddPersistantScarePoint(CFWorldNode* i_pxManager, const float* i_vPosition, float i_fRadius) {
  g_scriptCallLog.Add("CFleeingCrowdManager::AddPersistantScarePoint(%08X, %g)", ScriptLogNode(i_pxManager), i_fRadius);
  (void)i_vPosition;
}
inline void FleeingCrowdRemovePersistantScarePoint(CFWorldNode* i_pxManager, const float* i_vPosition) {
  g_scriptCallLog.Add("CFleeingCrowdManager::RemovePersistantScarePoint(%08X)", ScriptLogNode(i_pxManager));
  (void)i_vPosition;
}
/// The crowd keeps away from the point for the seconds given.
inline void FleeingCrowdAddScarePoint(CFWorldNode* i_pxManager, const float* i_vPosition, float i_fRadius, float i_fTime) {
  g_scriptCallLog.Add("CFleeingCrowdManager::AddScarePoint(%08X, %g, %g)", ScriptLogNode(i_pxManager), i_fRadius, i_fTime);
  (void)i_vPosition;
}
/// A fleeing-crowd waypoint switched on (1) or off (0).
inline void FleeingCrowdWaypointActivate(CFWorldNode* i_pxWaypoint, int i_boActivate) {
  g_scriptCallLog.Add("CFleeingCrowdWaypoint::Activate(%08X, %d)", ScriptLogNode(i_pxWaypoint), i_boActivate);
}
