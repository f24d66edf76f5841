// The game's trigger boxes: box volumes of a kind (checkpoint, death box, operator, camera hint) that
// report, through the level's trigger-box manager, the listeners' nodes standing in them. A box does
// nothing by itself; what a report means is the listener's business.
#pragma once
#include "Game/Util_CList.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "qexpEntityClassTypes.h"

class CTriggerBoxBase;

/// What a box reports for a node.
enum ETriggerState {
  ETRIGGERSTATE_NOTINBOX = 0,
  ETRIGGERSTATE_INBOX_WAITING = 1,        // inside, the countdown still running
  ETRIGGERSTATE_INBOX_PERFORMACTION = 2,  // inside: act now
  ETRIGGERSTATE_NOOF = 3,
};

/// One flag per kind of box, the first the most significant bit: the flag of kind t is 1 << (31 - t).
union TPSETriggerTypeBitfield {
  unsigned int allFlags;
  struct {
    unsigned int : 28;
    unsigned int bCameraHint : 1;  // 0x10000000
    unsigned int bOperator : 1;    // 0x20000000
    unsigned int bDeathbox : 1;    // 0x40000000
    unsigned int bCheckpoint : 1;  // 0x80000000
  };
};
inline unsigned int TriggerTypeFlag(int type) { return type >= 0 && type < 32 ? 1u << (31 - type) : 0u; }

typedef void (*TTriggerCallback)(ETriggerState state, EPSETriggerType type, CFWorldNode* target, CFWorldNode* context,
                                 CTriggerBoxBase* trigger);

/// A listener's registration: the node tested, the listener handed back, its callback, the kinds of box
/// it is tested against and the countdown handed to the boxes (one per record, not per box).
class CTriggerCallBackData : public Util_CListEntry {
 public:
  ~CTriggerCallBackData() override {}
  CFWorldNode* pxTargetNode = nullptr;
  CFWorldNode* pxContext = nullptr;
  TTriggerCallback pxCallback = nullptr;
  TPSETriggerTypeBitfield exTriggerTypes = {0};
  float fTimer = 0.0f;
  int boTimerActive = 0;
};

class CTriggerBoxBase : public CFWorldNodeTriggerBox, public Util_CListEntry {
 public:
  CTriggerBoxBase();
  ~CTriggerBoxBase() override;
  /// First pass: the kind and the active flag from the entity class; an initially active box registers.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void PreShutdown(int passNumber) override;
  /// Whether the node's current position is inside the box (an inactive box: never).
  virtual ETriggerState IsNodeInTriggerBox(CFWorldNode* node, float* pfTimer);
  /// The countdown a record starts with at this box.
  virtual float GetTimer() { return 0.0f; }
  /// Marks the box active or not and registers or unregisters it with the current level's manager.
  void Activate(int boActive);

  EPSETriggerType m_eTriggerType;
  int m_boActive;
};

CFWorldNode* NodeFactory_CTriggerBoxBase();
