// The plant that bends with the wind (see the header).
#include "CPropFoliage.h"

#include <math.h>
#include <string.h>

#include "CWindManager.h"
#include "Game/CGlobalData.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bCollision/simulationSystem.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"
#include "frRuntime/TFAttachmentInfo.h"

namespace {
// Bends a plant by shearing its actor's matrix once a frame. PostUpdate records how far the plant
// moves in the frame; UserFunction3 turns wind less that movement into a target lean, eases
// m_vCurrentSway towards it and writes the sheared matrices straight into the actor instance. The
// two render methods then clear the actor's preparation flags so that drawing uses those matrices.
// A stiffness that is not above zero switches the bending off, since it is used as a divisor.
const int kFoliageGroups = 0x00020000;
const int kFoliageExcluded = 0x00130000;
const int kHighMask = (int)0xFFFF0000;
const unsigned short kInstanceKeepsNoScale = 0x1000, kInstanceMatrixStale = 0x0002;
const float kSwayEase = 0.25f;

void ResetVector(float* v) { v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f; }
}  // namespace

CPropFoliage::CPropFoliage() : m_fHorizontalBoundingRadius(1.0f) {
  ResetVector(m_vMovementLastFrame);
  ResetVector(m_vCurrentSway);
  pollFlags.postUpdate = 1;
  pollFlags.preRender = 1;
}

CPropFoliage::~CPropFoliage() {}

float CPropFoliage::Stiffness() const {
  const CECFoliage* info = entityClass ? dynamic_cast<const CECFoliage*>(entityClass) : nullptr;
  return info ? info->stiffness : 1.0f;
}

void CPropFoliage::ParseNode(CFMode_World* i_pxWorld) {
  CPropBase::ParseNode(i_pxWorld);
  // Replaces the upper 16 bits and keeps the lower ones: 0x00050003 becomes 0x00020003.
  collisionGroups = (collisionGroups & 0xFFFF) | kFoliageGroups;
  excludedCollisionGroups = (excludedCollisionGroups & 0xFFFF) | kFoliageExcluded;
  // simObjectType decides which of body and system may be used, so it is tested before either
  // pointer.
  if (simObjectType == EFSIMOBJECT_BODY && body && body->cNode)
    bcCollisionNodeSetCollisionGroups(body->cNode, kHighMask, collisionGroups, kHighMask | excludedCollisionGroups,
                                      excludedCollisionGroups, 1, 1);
  else if (simObjectType == EFSIMOBJECT_SYSTEM && system)
    bcSystemSetCollisionGroups(system, kHighMask, collisionGroups, kHighMask | excludedCollisionGroups,
                               excludedCollisionGroups, 1);
}

void CPropFoliage::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropBase::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  ResetVector(m_vMovementLastFrame);
  ResetVector(m_vCurrentSway);
  CECFoliage* info = entityClass ? dynamic_cast<CECFoliage*>(entityClass) : nullptr;
  if (!info) return;
  // The wind is divided by the stiffness: a plant without one would bend without limit.
  if (!(info->stiffness > 0.0f)) {
    bkPrintf("CPropFoliage: node %08x has a stiffness of %g; it does not bend\n", crc, (double)info->stiffness);
    pollFlags.preRender = 0;
    return;
  }
  // Plants of one class do not sway in step.
  info->stiffness *= 1.0f + 0.025f * (2.0f * (float)bmVanillaRand() / 32767.0f - 1.0f);
}

void CPropFoliage::PostUpdate() {
  CFWorldNodeSimulationObject::PostUpdate();
  if (attachmentInfo) {
    // An attached plant follows its parent once the parent has finished its own move.
    CFWorldNode* attachedTo = attachmentInfo->attachParent;
    CFWorldNodeAdvanced* p = attachedTo ? dynamic_cast<CFWorldNodeAdvanced*>(attachedTo) : nullptr;
    // A disabled or static parent is not asked to finish its move; the attachment is still updated
    // below.
    if (p && p->nodeFlags.enabled && !p->nodeFlags.isStatic) p->fDoEndUpdate();
    UpdateAttachment();
  }
  // The step from the current to the next transform. It is taken after the attachment update so
  // that motion passed on by a parent is included.
  if (transform && nextTransform)
    for (int i = 0; i < 3; ++i) m_vMovementLastFrame[i] = nextTransform->position[i] - transform->position[i];
}

_TBActorInstance* CPropFoliage::GetObjectMatrix() const { return actorResource ? actorResource->actorInstance : nullptr; }

int CPropFoliage::UserFunction3(void*) {
  _TBActorInstance* instance = GetObjectMatrix();
  if (!instance || !transform) return 0;
  float w[4];
  if (CWindManager* wind = g_globalData.m_pxWindManager) {
    wind->GetWindForPosition(w, transform->position, 0.0f);
  } else {
    ResetVector(w);
  }
  // Moving through still air acts like a head wind: a step of (2, 0, 0) without wind gives (-2, 0,
  // 0), and the plant trails behind its motion.
  if (transform->flags.moving)
    for (int i = 0; i < 3; ++i) w[i] -= m_vMovementLastFrame[i];
  const float stiffness = Stiffness();
  // Written as a negated comparison so that a NaN is turned away along with zero and negative
  // values.
  if (!(stiffness > 0.0f)) return 0;
  // The target lean is limited to length 1, at which a point moves sideways by no more than its
  // height. A wind of (6, 0, 0) with stiffness 2 and radius 1 gives 3, which the limit below cuts
  // to 1.
  const float scale = 1.0f / (stiffness * m_fHorizontalBoundingRadius);
  for (int i = 0; i < 3; ++i) w[i] *= scale;
  const float length = sqrtf(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  if (length > 1.0f)
    for (int i = 0; i < 3; ++i) w[i] /= length;
  // Into the plant's own space, by the inverse of its orientation: each local component is the
  // wind along that axis of the node's matrix.
  TBMatrix axes;
  // The unscaled matrix has axes of unit length; with the node's scale in them the local wind
  // would be stretched.
  transform->GetMatrixNoScale(axes);
  float local[3];
  for (int a = 0; a < 3; ++a) local[a] = w[0] * axes[a][0] + w[1] * axes[a][1] + w[2] * axes[a][2];
  for (int a = 0; a < 3; ++a) w[a] = local[a];
  // A stiffer plant also reacts more slowly. With stiffness 2 the ease is 0.125, so towards a
  // target of 1 the sway goes 0, 0.125, 0.234 over two frames.
  const float ease = kSwayEase / stiffness;
  for (int i = 0; i < 3; ++i) m_vCurrentSway[i] += (w[i] - m_vCurrentSway[i]) * ease;
  // The shear: the local Y axis leans by the sway, so a point at height y moves by sway * y.
  TBMatrix shear, node;
  bmVanillaMatTranslate(shear, 0.0f, 0.0f, 0.0f);
  // Just the X and Z sway enter the matrix, so wind along the plant's own Y axis does not stretch
  // it.
  shear[1][0] = m_vCurrentSway[0];
  shear[1][2] = m_vCurrentSway[2];
  transform->GetMatrix(node);
  // The shear acts in the plant's own space and the node's matrix then places the result, so the
  // base at local height 0 stays where it is.
  bmGCMatMultiply44(instance->objectToWorld, node, shear);
  if (!(instance->flags & kInstanceKeepsNoScale)) {
    transform->GetMatrixNoScale(node);
    bmGCMatMultiply44(instance->objectToWorldNoScale, node, shear);
  }
  instance->flags &= (unsigned short)~kInstanceMatrixStale;
  // Has to follow the matrix write, so that visibility is tested for the box as it is bent in this
  // frame.
  instance->bbVisible = (unsigned short)bdTestBBVisibility(instance->objectToWorld, instance->boundsMin, instance->boundsMax);
  return 0;
}

void CPropFoliage::Render_Midground(TFRoomViewInfo* roomView) {
  if (!actorResource || actorResource->actorFlags.hidden) return;
  // The bent matrix of the pre-render step is kept: the actor is not prepared again.
  actorResource->actorFlags.prepOnce = 0;
  actorResource->actorFlags.prepAlways = 0;
  CPropBase::Render_Midground(roomView);
}

void CPropFoliage::Render_Foreground(TFRoomViewInfo* roomView) {
  if (!actorResource || actorResource->actorFlags.hidden) return;
  // Either the main actor or lmActorResource having an alpha pass is enough; with neither, nothing
  // is drawn here.
  const bool alpha = actorResource->actorFlags.doAlphaPass || (lmActorResource && lmActorResource->actorFlags.doAlphaPass);
  if (!alpha) return;
  actorResource->actorFlags.prepOnce = 0;
  actorResource->actorFlags.prepAlways = 0;
  CPropBase::Render_Foreground(roomView);
}
