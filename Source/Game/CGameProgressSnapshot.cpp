// The node records of level snapshots (see CGameProgress.h).
#include <string.h>

#include "CGameProgress.h"
#include "CGlobalData.h"
#include "UtilSaveStream.h"
#include "bKernel/debug.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/FExpression.h"
#include "frRuntime/FunctionAction.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeEffect.h"

// Moves the state of a sector's world nodes between the game and the byte stream at
// g_ppSaveDataPos. SaveSectorNodeData walks the node rings and hands each eligible node to
// SaveNodeStatus, which wraps the node's UserFunction1 output and the AdditionalNodeSave fields in
// one sized record. LoadNodeStatus reads a record's body back in the same order. The stream has no
// field tags, so every write in AdditionalNodeSave needs a read of the same width at the same
// place in AdditionalNodeLoad. ResetConditionChecks writes nothing and works on the live
// conditions of the current level.
int CGameProgress::AdditionalNodeSaveRequired(CFWorldNode* node) {
  if (node->type == EFWORLDNODETYPE_PORTAL || node->type == EFWORLDNODETYPE_CONDITION) return 1;
  return node->type == EFWORLDNODETYPE_EFFECT && node->nodeFlags.effectPoolSavedMember;
}

// Each write moves the shared position on. A node type without a case, or a failed cast, writes
// nothing, and SaveNodeStatus detects that by the unmoved position.
void CGameProgress::AdditionalNodeSave(CFWorldNode* node) {
  char** c = g_ppSaveDataPos;
  switch (node->type) {
    case EFWORLDNODETYPE_PORTAL: {
      const CFWorldNodePortal* portal = dynamic_cast<CFWorldNodePortal*>(node);
      if (!portal) break;
      // Both flags share one int: front adds 1 and rear adds 2, so a portal transparent from both
      // sides stores 3.
      UtilWriteInt(c, (portal->portalFlags.transparentFromFront ? 1 : 0) + (portal->portalFlags.transparentFromRear ? 2 : 0));
      break;
    }
    case EFWORLDNODETYPE_CONDITION: {
      const CFWorldNodeCondition* condition = dynamic_cast<CFWorldNodeCondition*>(node);
      if (!condition) break;
      UtilWriteUint32(c, node->nodeFlags.allFlags);
      UtilWriteShort(c, (short)condition->state);
      // No entry count is stored. The load walks the node's own action list instead, so that list
      // must have the same length and order as it had here.
      if (CFActionListEntry* first = condition->thenActions) {
        CFActionListEntry* entry = first;
        do {
          UtilWriteUint32(c, entry->flags.allFlags);
          UtilWriteUint32(c, entry->currentDelayInFrames);
          UtilWriteShort(c, (short)entry->repeatsRemaining);
          entry = entry->next;
        } while (entry && entry != first);
      }
      UtilWriteInt(c, condition->nTimesRemaining);
      UtilWriteUint32(c, condition->framesAccumulator);
      UtilWriteUint32(c, condition->nTimesFrames);
      break;
    }
    case EFWORLDNODETYPE_EFFECT: {
      if (!node->nodeFlags.effectPoolSavedMember) break;
      const CFWorldNodeEffect* effect = dynamic_cast<CFWorldNodeEffect*>(node);
      if (!effect) break;
      UtilWriteUint32(c, node->nodeFlags.allFlags);
      UtilWriteUint32(c, effect->effectFlags);
      static const float kOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      static const float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      // An effect without a transform still writes a position and an orientation, which keeps the
      // record's layout the same for the load.
      UtilWriteVector(c, node->nextTransform ? node->nextTransform->position : kOrigin, false);
      UtilWriteShortVector(c, node->nextTransform ? node->nextTransform->orientation : kIdentity, true);
      UtilWriteFloat(c, effect->timeRunningSeconds);
      UtilWriteFloat(c, effect->duration);
      UtilWriteFloat(c, effect->restartTime);
      break;
    }
    default:
      break;
  }
}

void CGameProgress::AdditionalNodeLoad(CFWorldNode* node) {
  char** c = g_ppSaveDataPos;
  switch (node->type) {
    case EFWORLDNODETYPE_PORTAL: {
      CFWorldNodePortal* portal = dynamic_cast<CFWorldNodePortal*>(node);
      if (!portal) break;
      int bits;
      UtilReadInt(c, &bits);
      portal->portalFlags.transparentFromFront = (bits & 1) ? 1 : 0;
      portal->portalFlags.transparentFromRear = (bits & 2) ? 1 : 0;
      break;
    }
    case EFWORLDNODETYPE_CONDITION: {
      CFWorldNodeCondition* condition = dynamic_cast<CFWorldNodeCondition*>(node);
      if (!condition) break;
      short state;
      UtilReadUint32(c, &node->nodeFlags.allFlags);
      UtilReadShort(c, &state);
      condition->state = state;  // sign-extended
      if (CFActionListEntry* first = condition->thenActions) {
        CFActionListEntry* entry = first;
        do {
          short repeats;
          UtilReadUint32(c, &entry->flags.allFlags);
          UtilReadUint32(c, &entry->currentDelayInFrames);
          UtilReadShort(c, &repeats);
          // Going back through unsigned short undoes the sign of the stored short: 40000 is
          // written as -25536 and returns as 40000.
          entry->repeatsRemaining = (unsigned short)repeats;
          entry = entry->next;
        } while (entry && entry != first);
      }
      UtilReadInt(c, &condition->nTimesRemaining);
      UtilReadUint32(c, &condition->framesAccumulator);
      UtilReadUint32(c, &condition->nTimesFrames);
      break;
    }
    case EFWORLDNODETYPE_EFFECT: {
      // The flag is tested as the node stands now, before the saved flags word replaces it, so the
      // node must already carry it for its fields to be read.
      if (!node->nodeFlags.effectPoolSavedMember) break;
      CFWorldNodeEffect* effect = dynamic_cast<CFWorldNodeEffect*>(node);
      if (!effect) break;
      float position[4], orientation[4];
      UtilReadUint32(c, &node->nodeFlags.allFlags);
      UtilReadUint32(c, &effect->effectFlags);
      UtilReadVector(c, position, false);
      UtilReadShortVector(c, orientation, true);
      // The values were read above in either case, so the position is past them even when there is
      // no transform to receive them.
      if (node->nextTransform) {
        memcpy(node->nextTransform->position, position, sizeof position);
        memcpy(node->nextTransform->orientation, orientation, sizeof orientation);
      }
      UtilReadFloat(c, &effect->timeRunningSeconds);
      UtilReadFloat(c, &effect->duration);
      UtilReadFloat(c, &effect->restartTime);
      break;
    }
    default:
      break;
  }
}

void CGameProgress::SaveNodeStatus(CFWorldNode* node) {
  char** c = g_ppSaveDataPos;
  // Aligning comes before head is taken, so a dropped record rewinds to an aligned position.
  UtilEnsureDataAlignment(c);
  char* head = *c;
  UtilWriteUint32(c, 0);  // the size, filled in below
  UtilWriteUint32(c, node->crc);
  char* body = *c;
  node->UserFunction1(nullptr);
  AdditionalNodeSave(node);
  if (*c == body) {  // nothing to keep: no record
    *c = head;
    return;
  }
  UtilEnsureDataAlignment(c);
  char* size = head;
  // Writing through a copy of head leaves the shared position at the record's end. The size covers
  // the header, the body and the padding: a portal whose UserFunction1 writes nothing gives 8 + 4
  // = 12 bytes plus any padding.
  UtilWriteUint32(&size, (unsigned int)(*c - head));
}

// Reads neither the size nor the CRC, so the position must already stand at the record's body.
void CGameProgress::LoadNodeStatus(CFWorldNode* node) {
  node->UserFunction2(nullptr);
  AdditionalNodeLoad(node);
  UtilEnsureDataAlignment(g_ppSaveDataPos);
}

// Returns 1 when the whole sector was written and 0 when space ran out. maxSize counts from the
// start of g_savedTemporaryData, not from the current position, so records written earlier use it
// up too.
int CGameProgress::SaveSectorNodeData(CFWorldSector* sector, int maxSize) {
  char** c = g_ppSaveDataPos;
  const char* limit = g_savedTemporaryData + maxSize;
  for (CFWorldNode* first : sector->firstNodeOfType) {
    if (!first) continue;
    CFWorldNode* node = first;
    do {
      const bool wanted = node->entityClass || AdditionalNodeSaveRequired(node);
      // Clones are left out unless they belong to the saved effect pool.
      const bool clone = node->nodeFlags.cloned && !node->nodeFlags.effectPoolSavedMember;
      if (wanted && !clone) {
        char* head = *c;
        if (limit - head >= 8) SaveNodeStatus(node);
        // Too little room for the 8 header bytes and a record that ended past the limit are
        // treated alike: the position returns to head and the walk stops.
        if (*c > limit || limit - head < 8) {
          // The snapshot ends at the last whole record.
          *c = head;
          bkPrintf("CGameProgress::SaveSectorNodeData: the level's state does not fit in %d bytes; nodes from "
                   "%08x on are not saved\n",
                   maxSize, node->crc);
          return 0;
        }
      }
      node = node->nextOfType;
    } while (node && node != first);
  }
  return 1;
}

// Evaluates every condition of the current level once. A ring ends at null or on coming back to
// its first node, so both kinds of list are walked once.
void CGameProgress::ResetConditionChecks() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || !level->sectors) return;
  for (int i = 0; i < level->noofSectors; ++i) {
    CFWorldSector* sector = level->sectors[i];
    CFWorldNode* first = sector ? sector->firstNodeOfType[EFWORLDNODETYPE_CONDITION] : nullptr;
    if (!first) continue;
    CFWorldNode* node = first;
    do {
      if (CFWorldNodeCondition* condition = dynamic_cast<CFWorldNodeCondition*>(node))
        frEvaluateExpression(&condition->expression);  // the result is dropped: edges start afresh
      node = node->nextOfType;
    } while (node && node != first);
  }
}
