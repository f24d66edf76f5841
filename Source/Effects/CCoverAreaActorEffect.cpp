// The cover-area mesh effect (see the header).
#include "CCoverAreaActorEffect.h"

#include <string.h>

#include "CoverAreaPlacement.h"
#include "qexp_CoverAreaActorEffect.h"

// Shifts each new mesh particle from the base class's start position by an offset that the
// coverarea helpers add in place. SetParticleStartPosition runs the base placement first, then
// picks the box or sphere method by the tuning's cover type. The box path also lends its helper
// the node, m_mObject and m_nLastMatrixFrame, which persist between particles.
CCoverAreaActorEffect::CCoverAreaActorEffect() : m_pxEntityClass(nullptr), m_nLastMatrixFrame(-1) {
  m_className = "CCoverAreaActorEffect";
  memset(m_mObject, 0, sizeof m_mObject);
}

CCoverAreaActorEffect::~CCoverAreaActorEffect() {}

void CCoverAreaActorEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CQFDefaultActorParticleSystem::PostLoadFixup(world, passNumber);
  m_pxEntityClass = entityClass ? dynamic_cast<CECCoverAreaActorEffect*>(entityClass) : nullptr;
}

void CCoverAreaActorEffect::Reset() { CFWorldNodeParticleSystem::Reset(); }

void CCoverAreaActorEffect::SetParticleStartPosition(_TFParticle* p, float t) {
  CQFDefaultActorParticleSystem::SetParticleStartPosition(p, t);
  // A parameter block takes precedence over the entity class. If the chosen one is not this
  // effect's tuning type, the cast gives null and the particle keeps its base position.
  const CECCoverAreaActorEffect* s = dynamic_cast<CECCoverAreaActorEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
  if (!s) return;
  switch (s->coverType) {
    case EPSECOVER_AREA_EFFECT_TYPE_BOUNDING_BOX:
    case EPSECOVER_AREA_EFFECT_TYPE_BOX:
      SetParticleStartPositionBox(p);
      break;
    case EPSECOVER_AREA_EFFECT_TYPE_BOUNDING_SPHERE:
    case EPSECOVER_AREA_EFFECT_TYPE_SPHERE:
      SetParticleStartPositionSphere(p);
      break;
    // An unlisted cover type adds no offset.
    default:
      break;
  }
}

void CCoverAreaActorEffect::SetParticleStartPositionBox(_TFParticle* p) {
  if (const CECCoverAreaActorEffect* s = dynamic_cast<CECCoverAreaActorEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass))
    coverarea::AddBoxOffset(s, this, m_mObject, &m_nLastMatrixFrame, p->position);
}

void CCoverAreaActorEffect::SetParticleStartPositionSphere(_TFParticle* p) {
  if (const CECCoverAreaActorEffect* s = dynamic_cast<CECCoverAreaActorEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass))
    coverarea::AddSphereOffset(s, p->position);
}
