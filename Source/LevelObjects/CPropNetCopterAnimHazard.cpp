// The net-copter hazard (see the header).
#include "CPropNetCopterAnimHazard.h"

#include <string.h>

#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"

// All three words keep to the upper 16 bits. The exclude word sets each of those bits but
// 0x00080000, so that is the one upper group it leaves out.
static const int kGroupMask = (int)0xFFFF0000, kGroups = 0x00020000, kExcludeGroups = (int)0xFFF70000;
static const float kAnimBlend = 0.5f;

CPropNetCopterAnimHazard::CPropNetCopterAnimHazard() : m_pxEntityClass(nullptr), m_pxNet(nullptr) {}

// The main body wins; the plain body is read only for a node that is a single body. Null is a
// normal answer, so both callers test it.
static _TBBody* MainBody(CFWorldNodeSimulationObject* node) {
  if (node->mainBodyPtr && *node->mainBodyPtr) return *node->mainBodyPtr;
  return node->simObjectType == EFSIMOBJECT_BODY ? node->body : nullptr;
}

void CPropNetCopterAnimHazard::ParseNode(CFMode_World* i_pxWorld) {
  CPropBase::ParseNode(i_pxWorld);
  _TBBody* main = MainBody(this);
  if (main && main->cNode) bcCollisionNodeSetCollisionGroups(main->cNode, kGroupMask, kGroups, kGroupMask, kExcludeGroups, 1, 1);
}

void CPropNetCopterAnimHazard::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropAnimHazard::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // The net reference is resolved by the class's fix-up, inside the base's first pass.
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxEntityClass = entityClass ? dynamic_cast<CECNetCoptersAnimHazard*>(entityClass) : nullptr;
    CFWorldNode* net = m_pxEntityClass ? m_pxEntityClass->netMesh.Node() : nullptr;
    // A net node that is not a CPropBase gives null here, and the hazard then runs without a net.
    m_pxNet = net ? dynamic_cast<CPropBase*>(net) : nullptr;
  }
  if (i_nFixupPass == fLastFixupPassNumber)
    if (_TBBody* main = MainBody(this)) bcBodySetPushingGroups(main, 1, 1, 0, 0);
}

void CPropNetCopterAnimHazard::HideNet() {
  if (!m_pxNet) return;
  m_pxNet->ShowNode(0);
  m_pxNet->EnableNode(0);
}

void CPropNetCopterAnimHazard::ResetHazard(int i_boFollowSpline, int i_boResetSpline) {
  CPropAnimHazard::ResetHazard(i_boFollowSpline, i_boResetSpline);
  // Set after the base reset, so it holds whatever that reset leaves in the flag.
  m_boDeActivateOnContact = 0;
  HideNet();
}

// Callers must have checked m_pxNet. The pose goes into the next transform, with the dirty flag
// raised after each part.
void CPropNetCopterAnimHazard::PlaceNetOnTarget() {
  CFTransform* next = m_pxNet->nextTransform;
  if (!next || !m_pxTarget || !m_pxTarget->transform) return;
  memcpy(next->orientation, m_pxTarget->transform->orientation, sizeof(TBQuaternion));
  next->flags.dirtyTransform = 1;
  memcpy(next->position, m_pxTarget->transform->position, sizeof(TBVector));
  next->flags.dirtyTransform = 1;
}

void CPropNetCopterAnimHazard::HazardContactInit() {
  ObjectVisibility(1, 1);  // the copter stays in view but leaves the simulation
  if (m_pxEntityClass && m_pxEntityClass->netMesh.nodeCrc && m_pxNet && m_pxTarget) {
    m_pxNet->ShowNode(1);
    m_pxNet->EnableNode(1);
    PlaceNetOnTarget();
    if (const unsigned int anim = m_pxEntityClass->netAnim.attributeCRC)
      m_pxNet->PlayAnimOfType(anim, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
  }
  // The hit goes out even when there is no net to drop.
  if (m_pxTarget) m_pxTarget->Hit(EPSEHIT_TYPE_HAZARD_NET, this, nullptr, nullptr, 1.0f);
  CPropAnimHazard::HazardContactInit();
}

int CPropNetCopterAnimHazard::UpdateContact() {
  const int done = CPropAnimHazard::UpdateContact();
  // Starts at 1 so that a missing or already hidden net does not hold the contact open. If the
  // base is done while the animation still plays, the answer is 0; once the net is hidden, only
  // the base's answer counts.
  int netOver = 1;
  if (m_pxNet && m_pxNet->nodeFlags.visible) {
    PlaceNetOnTarget();
    const unsigned int anim = m_pxEntityClass ? m_pxEntityClass->netAnim.attributeCRC : 0;
    netOver = !anim || !m_pxNet->IsAnimPlaying(anim);
    if (netOver) HideNet();
  }
  return done && netOver;
}

void CPropNetCopterAnimHazard::CompleteContact() {
  // Names CPropHazard directly, so an override in CPropAnimHazard would be passed over.
  CPropHazard::CompleteContact();
  if (CPropMainCharacter* target = TargetCharacter()) target->GiantNimbrelGeneralInit();
}

void CPropNetCopterAnimHazard::HazardDestroyInit() {
  // The base goes first, so the visibility set afterwards is the one that stays.
  CPropAnimHazard::HazardDestroyInit();
  ObjectVisibility(1, 1);
}

void CPropNetCopterAnimHazard::FinaliseDestroy() {}
