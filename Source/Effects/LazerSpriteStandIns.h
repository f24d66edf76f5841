// STAND-INS until the laser effect and the reference-point sprites land: the asteroid turret's laser
// (its beam length, contact sprite and colours) and an item's button sprite (made with a frame), each
// call recorded in g_scriptCallLog. Replaced by CFxLazer and CRefPointSprite.
#pragma once
#include "Game/ScriptCallLogStandIns.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldNode.h"

/// The entity class of a reference-point sprite ("Ref Point Sprite").
#define GAME_ENTITYCLASS_REF_POINT_SPRITE 60
/// The beam length of a laser that hits nothing, until the laser's own maxLength is read.
#define LAZER_STAND_IN_MAX_LENGTH 10000.0f

/// 1 for a node of the sprite class or one derived from it.
inline int IsRefPointSpriteNode(const CFWorldNode* node) {
  const CFEntityClass* c = node ? node->entityClass : nullptr;
  return c && (c->classEnum == (EFEntityClassId)GAME_ENTITYCLASS_REF_POINT_SPRITE ||
               c->HasParentClass((EFEntityClassId)GAME_ENTITYCLASS_REF_POINT_SPRITE));
}

/// The sprite made and shown at the frame.
inline void RefPointSpriteCreate(CFWorldNode* sprite, int frame) {
  g_scriptCallLog.Add("CRefPointSprite::CreateSprite(%08X); SetFrameOffset(%d)", ScriptLogNode(sprite), frame);
}

/// The laser's beam: its contact sprite and length.
inline void LazerSetBeam(CFWorldNode* laser, int drawContactSprite, float length) {
  g_scriptCallLog.Add("CFxLazer(%08X): m_boDrawContactSprite %d, m_fLength %g", ScriptLogNode(laser), drawContactSprite,
                      (double)length);
}

/// The laser's beam and core colours (0..127 each).
inline void LazerSetColours(CFWorldNode* laser, const unsigned char* beam, const unsigned char* core) {
  g_scriptCallLog.Add("CFxLazer(%08X): beam %d %d %d, core %d %d %d", ScriptLogNode(laser), beam[0], beam[1], beam[2],
                      core[0], core[1], core[2]);
}
