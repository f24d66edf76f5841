// What the flight's files reach in the running level: its sound-effect manager and the effect nodes
// the main character's attributes name.
#pragma once
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/fAttributeTypes.h"

/// The running level's sound-effect manager, or null.
inline CSFXManager* FlightLevelSounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

/// The effect node the reference names, or null (no node, or a node of another kind).
inline CFWorldNodeEffect* FlightEffect(const TFWorldNodeRef& i_xRef) {
  CFWorldNode* node = i_xRef.Node();
  return node ? dynamic_cast<CFWorldNodeEffect*>(node) : nullptr;
}

/// Whether the cutscene bars are showing (fading in, up or fading out).
inline int FlightCutsceneBarsShowing() {
  const CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  return resident && resident->m_xCutsceneBarFade.m_value > 0.0f;
}
