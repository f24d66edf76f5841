// The see-saw platform (see the header).
#include "CPropSeeSawPlatform.h"

#include <math.h>
#include <string.h>

#include "bKernel/debug.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

// Runs one platform of a linked pair as a small state machine. The contact test detects landings
// and releases and sets the state of both platforms, and the update turns that state into a
// velocity. The platform that was landed on drives both; its partner only waits. After release
// each returns to its own start height. Velocities here are steps for one update, since speeds are
// multiplied by the frame time first.
const float SEESAW_RELEASE_TIME = 0.25f;
const float SEESAW_SETTLE_DISTANCE = 1.0f;

CPropSeeSawPlatform::CPropSeeSawPlatform()
    : m_boInContact(0),
      m_fOffsetPercent(0.0f),
      m_fTimeOutOfContact(0.0f),
      m_eSeeSawStates(SEESAW_IDLE),
      m_fMovementRange(0.0f),
      m_fMovementSpeed(0.0f),
      m_fCorrectionSpeed(0.0f),
      m_pxPartner(nullptr) {
  m_vStartPosition[0] = m_vStartPosition[1] = m_vStartPosition[2] = 0.0f;
  m_vStartPosition[3] = 1.0f;
  m_boUseCharacterOnContact = 1;
}

void CPropSeeSawPlatform::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPlatform::PostLoadFixup(i_pxWorld, i_nFixupPass);
  CECSeeSawPlatform* ec = dynamic_cast<CECSeeSawPlatform*>(entityClass);
  if (i_nFixupPass == fFirstFixupPassNumber && ec) {
    m_fMovementRange = ec->yMovementRange;
    m_fMovementSpeed = ec->yMovementSpeed;
    m_fCorrectionSpeed = ec->correctionSpeed;
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // Without a transform the start stays at the origin, which does no harm because Update returns
  // early in that case.
  if (transform) memcpy(m_vStartPosition, transform->position, sizeof(TBVector));
  ResetPlatform();
  ChangeState(SEESAW_IDLE);
  CFWorldNode* partner = ec ? ec->partnerPlatform.nodePtr : nullptr;
  m_pxPartner = dynamic_cast<CPropSeeSawPlatform*>(partner);
  // A see-saw that names itself would overwrite its own sinking step with the partner's rising
  // one.
  if (m_pxPartner == this) m_pxPartner = nullptr;
  if (!m_pxPartner)
    bkPrintf("*** WARNING *** CPropSeeSawPlatform::PostLoadFixup: see-saw %08x has no partner see-saw; it will not tip\n",
             crc);
}

void CPropSeeSawPlatform::ChangeState(ESeeSawPlatformStates i_eState) {
  m_eSeeSawStates = i_eState;
  SetTransformVelocity(0.0f, 0.0f, 0.0f);
}

int CPropSeeSawPlatform::TempFlyingNodeReset(void*) {
  // The state is left alone, so the next positive contact test counts as a fresh landing.
  m_boInContact = 0;
  return 1;
}

int CPropSeeSawPlatform::CheckContactWithBody(_TBBody* i_pxBody, CFTransform* i_pxTransform) {
  const int contact = CPropPlatform::CheckContactWithBody(i_pxBody, i_pxTransform);
  if (!m_pxPartner) return contact;
  if (contact && !m_boInContact) {
    m_boInContact = 1;
    m_fTimeOutOfContact = 0.0f;
    m_pxPartner->ChangeState(SEESAW_PARTNER_IN_CONTACT);
    ChangeState(SEESAW_PLATFORM_IN_CONTACT);
  } else if (!contact && m_boInContact) {
    // Not cleared while contact goes on: short losses add up until the next counted landing.
    m_fTimeOutOfContact += CFSystem::deltaTSeconds;
    // With a frame time of 1/30 s, the eighth missed test (0.267) lets go; until then the method
    // still reports contact.
    if (m_fTimeOutOfContact > SEESAW_RELEASE_TIME) {
      m_boInContact = 0;
      ChangeState(SEESAW_CORRECTING);
      m_pxPartner->ChangeState(SEESAW_CORRECTING);
    }
  }
  return m_boInContact;
}

void CPropSeeSawPlatform::GetVelocity(float* o_vVelocity, CFTransform*) {
  if (const float* v = MovingVelocity())
    memcpy(o_vVelocity, v, sizeof(TBVector));
  else
    o_vVelocity[0] = o_vVelocity[1] = o_vVelocity[2] = 0.0f, o_vVelocity[3] = 1.0f;
}

void CPropSeeSawPlatform::Update() {
  CPropPlatform::Update();
  if (!m_pxPartner || !transform) return;
  const float H = m_vStartPosition[1], h = transform->position[1], halfRange = 0.5f * m_fMovementRange;
  // Positive below the start, negative above. With a range of 200, a platform 50 below its start
  // gives 50; a zero range gives 0 instead of a division by zero.
  m_fOffsetPercent = halfRange != 0.0f ? (H - h) / halfRange * 100.0f : 0.0f;
  const float dt = CFSystem::deltaTSeconds;
  switch (m_eSeeSawStates) {
    case SEESAW_PLATFORM_IN_CONTACT:
      if (h > H - halfRange) {
        const float sink = -m_fMovementSpeed * dt;
        SetTransformVelocity(0.0f, sink, 0.0f);
        m_pxPartner->SetTransformVelocity(0.0f, -sink, 0.0f);
      } else {
        // Both are stopped from here, because a partner in its waiting state sets no velocity
        // itself.
        SetTransformVelocity(0.0f, 0.0f, 0.0f);
        m_pxPartner->SetTransformVelocity(0.0f, 0.0f, 0.0f);
      }
      break;
    case SEESAW_CORRECTING: {
      const float e = h - H;
      // Close enough: the idle state puts it exactly on the start at the next update.
      if (fabsf(e) < SEESAW_SETTLE_DISTANCE) {
        ChangeState(SEESAW_IDLE);
        break;
      }
      const float s = m_fCorrectionSpeed * dt;
      // The step is capped at the remaining distance so that it cannot overshoot. With s = 2, an
      // error of 30 moves by -2 and an error of 1.5 by -1.5, ending on the start.
      SetTransformVelocity(0.0f, fabsf(e) > s ? (e > 0.0f ? -s : s) : -e, 0.0f);
      break;
    }
    case SEESAW_IDLE:
      PlaceAt(m_vStartPosition);
      SetTransformVelocity(0.0f, 0.0f, 0.0f);
      break;
    default:
      break;  // the partner drives it
  }
}
