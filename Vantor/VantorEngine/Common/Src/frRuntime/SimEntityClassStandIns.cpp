// STAND-INS of the engine's player classes (see the header): defaults, records, copies.
#include "frRuntime/SimEntityClassStandIns.h"

#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/FunctionAction.h"

// Supplies defaults, record parsing and copying for the two player entity classes, and registers a
// creator function for each under its class id. A constructor fills in the class identity and then
// resets the fields, which Parse overwrites in record order. ReplicateEntityClass only makes a
// fresh default object; the values come over through CopyEntityClass. The first-person class also
// owns two action lists that have to be freed and duplicated with it, while the third-person class
// adds only plain values and a node reference.
#define SIMCLASS_TAG "File", 0, 0x1001

namespace {

// Gives an entity class its identity: the name, the CRC computed from that same name, and the id.
// The id is narrowed to a short, so it must fit in 16 bits.
void Name(CFEntityClass* ec, const char* ident, int classId) {
  ec->classIdent = ident;
  ec->classCrc = bkStringLwrCRC(ident, 0);
  ec->classEnum = (short)classId;
  ec->classFlags.global = 1;
}

void ClearRef(TFWorldNodeRef& ref) {
  ref.nodeCrc = 0;
  ref.nodePtr = nullptr;
  ref.isSector = 0;
}

template <class T>
CFEntityClass* Make() {
  return new (SIMCLASS_TAG) T();
}

}  // namespace

void frAddPlayerEntityClassDescriptors() {
  frAddEntityClassDescriptor(FSIMCLASS_PLAYER1STPERSON, "DefaultVantorPlayer1stPerson",
                             Make<CECDefaultVantorPlayer1stPerson>);
  frAddEntityClassDescriptor(FSIMCLASS_PLAYER3RDPERSON, "DefaultVantorPlayer3rdPerson",
                             Make<CECDefaultVantorPlayer3rdPerson>);
}

// --- The first-person player ---------------------------------------------------------------------------

CECDefaultVantorPlayer1stPerson::CECDefaultVantorPlayer1stPerson() {
  // Must come before InitEntityClass, which passes both lists to frFreeActionList; uninitialised
  // pointers would be freed there.
  jumpActions = landActions = nullptr;
  Name(this, "DefaultVantorPlayer1stPerson", FSIMCLASS_PLAYER1STPERSON);
  CECDefaultVantorPlayer1stPerson::InitEntityClass();
}
int CECDefaultVantorPlayer1stPerson::Parse(CFWorldFileParser* p) {
  const int bad = CECSimBodyCapsule::Parse(p);
  turnSpeed = p->fGetNextFloat();
  runSpeed = p->fGetNextFloat();
  jumpHeight = p->fGetNextFloat();
  // Lists from an earlier parse are released first, so parsing the same object again replaces them
  // instead of leaking them. A count of zero or less then reads no list, and the next token
  // belongs to the following field.
  frFreeActionList(&jumpActions);
  frFreeActionList(&landActions);
  const int jumps = p->fGetNextInt();
  if (jumps > 0) jumpActions = p->fParseActionList(jumps);
  const int lands = p->fGetNextInt();
  if (lands > 0) landActions = p->fParseActionList(lands);
  fReadNodeRef(p, controller);
  jumpChannel = p->fGetNextInt();
  return bad;
}
CFEntityClass* CECDefaultVantorPlayer1stPerson::ReplicateEntityClass() const {
  return new (SIMCLASS_TAG) CECDefaultVantorPlayer1stPerson();
}
void CECDefaultVantorPlayer1stPerson::InitEntityClass() {
  CECSimBodyCapsule::InitEntityClass();
  turnSpeed = 90.0f;
  runSpeed = 1.0f;
  jumpHeight = 1.0f;
  frFreeActionList(&jumpActions);
  frFreeActionList(&landActions);
  ClearRef(controller);
  jumpChannel = 0;
}
void CECDefaultVantorPlayer1stPerson::CopyEntityClass(CFEntityClass* src) {
  // Copying onto itself must stop here: the lists would be freed below and then replicated from
  // the freed source.
  if (src == this) return;
  CECSimBodyCapsule::CopyEntityClass(src);
  // The cast is unchecked, so the caller must pass an object of this same class.
  const auto* s = static_cast<const CECDefaultVantorPlayer1stPerson*>(src);
  turnSpeed = s->turnSpeed;
  runSpeed = s->runSpeed;
  jumpHeight = s->jumpHeight;
  // The lists are owned: each copy has its own.
  frFreeActionList(&jumpActions);
  frFreeActionList(&landActions);
  jumpActions = frReplicateActionList(s->jumpActions);
  landActions = frReplicateActionList(s->landActions);
  controller = s->controller;
  jumpChannel = s->jumpChannel;
}
void CECDefaultVantorPlayer1stPerson::FreeData() {
  CECSimBodyCapsule::FreeData();
  frFreeActionList(&jumpActions);
  frFreeActionList(&landActions);
}
int CECDefaultVantorPlayer1stPerson::HasParentClass(EFEntityClassId id) const {
  // Answers for the direct base here and leaves other ids to that base's own check.
  return (int)id == EFENTITYCLASSID_SIMBODYCAPSULE || CECSimBodyCapsule::HasParentClass(id);
}

// --- The third-person player ---------------------------------------------------------------------------

CECDefaultVantorPlayer3rdPerson::CECDefaultVantorPlayer3rdPerson() {
  Name(this, "DefaultVantorPlayer3rdPerson", FSIMCLASS_PLAYER3RDPERSON);
  CECDefaultVantorPlayer3rdPerson::InitEntityClass();
}
int CECDefaultVantorPlayer3rdPerson::Parse(CFWorldFileParser* p) {
  const int bad = CECSimBodyCapsule::Parse(p);
  // The reads must keep the record's order: these four are all hex values, so a swap would parse
  // without complaint and mix up the animations.
  breatheAnim = p->fGetNextHex8(0);
  creepAnim = p->fGetNextHex8(0);
  walkAnim = p->fGetNextHex8(0);
  runAnim = p->fGetNextHex8(0);
  angleLerp = p->fGetNextFloat();
  runSpeed = p->fGetNextFloat();
  cameraRelative = p->fGetNextInt();
  fReadNodeRef(p, controller);
  return bad;
}
CFEntityClass* CECDefaultVantorPlayer3rdPerson::ReplicateEntityClass() const {
  return new (SIMCLASS_TAG) CECDefaultVantorPlayer3rdPerson();
}
void CECDefaultVantorPlayer3rdPerson::InitEntityClass() {
  CECSimBodyCapsule::InitEntityClass();
  breatheAnim = creepAnim = walkAnim = runAnim = 0;
  angleLerp = 0.2f;
  runSpeed = 1.0f;
  cameraRelative = 0;
  ClearRef(controller);
}
void CECDefaultVantorPlayer3rdPerson::CopyEntityClass(CFEntityClass* src) {
  if (src == this) return;
  CECSimBodyCapsule::CopyEntityClass(src);
  const auto* s = static_cast<const CECDefaultVantorPlayer3rdPerson*>(src);
  breatheAnim = s->breatheAnim, creepAnim = s->creepAnim, walkAnim = s->walkAnim, runAnim = s->runAnim;
  angleLerp = s->angleLerp;
  runSpeed = s->runSpeed;
  cameraRelative = s->cameraRelative;
  controller = s->controller;
}
int CECDefaultVantorPlayer3rdPerson::HasParentClass(EFEntityClassId id) const {
  return (int)id == EFENTITYCLASSID_SIMBODYCAPSULE || CECSimBodyCapsule::HasParentClass(id);
}
