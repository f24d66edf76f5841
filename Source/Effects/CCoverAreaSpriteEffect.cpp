// The cover-area sprite effect (see the header).
#include "CCoverAreaSpriteEffect.h"

#include <string.h>

#include "CoverAreaPlacement.h"
#include "qexp_CoverAreaSpriteEffect.h"

// Gives sprite particles a start position in two steps: the base class places the particle, then a
// coverarea helper adds an offset to that position. The tuning's cover type selects the box or
// sphere method. The box method passes m_mObject and m_nLastMatrixFrame by address, so both carry
// over from one particle to the next.
CCoverAreaSpriteEffect::CCoverAreaSpriteEffect() : m_pxEntityClass(nullptr), m_nLastMatrixFrame(-1) {
  m_className = "CCoverAreaSpriteEffect";
  memset(m_mObject, 0, sizeof m_mObject);
}

CCoverAreaSpriteEffect::~CCoverAreaSpriteEffect() {}

void CCoverAreaSpriteEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CQFDefaultParticleSystem::PostLoadFixup(world, passNumber);
  m_pxEntityClass = entityClass ? dynamic_cast<CECCoverAreaSpriteEffect*>(entityClass) : nullptr;
}

void CCoverAreaSpriteEffect::Reset() { CFWorldNodeParticleSystem::Reset(); }

void CCoverAreaSpriteEffect::SetParticleStartPosition(_TFParticle* p, float t) {
  CQFDefaultParticleSystem::SetParticleStartPosition(p, t);
  // The base call above must come first, since the offset is added to its result. Tuning of
  // another type casts to null and leaves that result unchanged.
  const CECCoverAreaSpriteEffect* s = dynamic_cast<CECCoverAreaSpriteEffect*>(Params());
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
    default:
      break;
  }
}

void CCoverAreaSpriteEffect::SetParticleStartPositionBox(_TFParticle* p) {
  // The cast is repeated because this method is public and can be called without the check above.
  if (const CECCoverAreaSpriteEffect* s = dynamic_cast<CECCoverAreaSpriteEffect*>(Params()))
    coverarea::AddBoxOffset(s, this, m_mObject, &m_nLastMatrixFrame, p->position);
}

void CCoverAreaSpriteEffect::SetParticleStartPositionSphere(_TFParticle* p) {
  if (const CECCoverAreaSpriteEffect* s = dynamic_cast<CECCoverAreaSpriteEffect*>(Params()))
    coverarea::AddSphereOffset(s, p->position);
}
