// STAND-INS until the reference-point sprites land: an item's button sprite (made with a frame), each
// call recorded in g_scriptCallLog. Replaced by CRefPointSprite.
#pragma once
#include "Game/ScriptCallLogStandIns.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldNode.h"

/// The entity class of a reference-point sprite ("Ref Point Sprite").
#define GAME_ENTITYCLASS_REF_POINT_SPRITE 60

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
