// STAND-INS for the entity classes of the engine's two player nodes, until the presentation classes
// that own them are generated: each is a capsule body class (so that a placed player has a body) with
// the player's own values after the capsule's in the record. Replaced by the generated descriptors.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_SimBodyCapsule.h"

class CFActionListEntry;

/// The class ids the stand-ins are registered under: the engine's own ids of these classes.
enum {
  FSIMCLASS_PLAYER1STPERSON = 49,
  FSIMCLASS_PLAYER3RDPERSON = 24,
};

/// Adds the two player classes to the descriptors the entity-class tables are built from.
void frAddPlayerEntityClassDescriptors();

class CECDefaultVantorPlayer1stPerson : public CECSimBodyCapsule {
 public:
  CECDefaultVantorPlayer1stPerson();
  void FreeData() override;
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  int HasParentClass(EFEntityClassId classId) const override;
  float turnSpeed;  // degrees per second
  float runSpeed;
  float jumpHeight;
  CFActionListEntry* jumpActions;  // owned (each a count, then the entries)
  CFActionListEntry* landActions;
  TFWorldNodeRef controller;
  int jumpChannel;
};

class CECDefaultVantorPlayer3rdPerson : public CECSimBodyCapsule {
 public:
  CECDefaultVantorPlayer3rdPerson();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  int HasParentClass(EFEntityClassId classId) const override;
  unsigned int breatheAnim, creepAnim, walkAnim, runAnim;  // attribute CRCs
  float angleLerp;
  float runSpeed;
  int cameraRelative;
  TFWorldNodeRef controller;
};
