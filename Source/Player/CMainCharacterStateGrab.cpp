/*
 * Holds the player on a ledge, moves them sideways along it and flips them up on top. The ledge
 * has to be handed over through TakeLedge before GainFocus, which picks the hang animation from
 * its type and snaps the player to its edge. Update then goes from hanging to pulling up to
 * landing, and at the end asks for the move state. A shimmy never moves the player directly: it
 * moves the stored edge, and the hanging step draws the player after it. GainFocus turns off
 * landscape collision and sets a hold flag on the body, and LoseFocus undoes both.
 */
#include "CMainCharacterStateGrab.h"

#include <math.h>
#include <string.h>

#include "CPropMainCharacter.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

static const char* const kOriginNode = "origin";
// The stick must pass this far either way to shimmy.
static const float kShimmyStick = 0.25f;
// How far ahead the ledge must go on, and the step along it a sixtieth of a second.
static const float kShimmyLookAhead = 30.0f, kShimmyStep = 3.0f;
// The shimmy tests look from this far out from the wall, this far below the edge.
static const float kShimmyTestOut = 20.0f, kShimmyTestHeight = -5.0f;
// The hang point is approached by this share a sixtieth, the facing by this share.
static const float kHangApproach = 0.25f, kFacingApproach = 0.1f;
static const float kOverlayBlend = 0.25f;

static void Copy4(float* o, const float* i) { memcpy(o, i, 4 * sizeof(float)); }

// The fourth component is kept at 1, as in the other vectors here. Without a moving transform
// there is nothing to clear.
static void ZeroVelocity(CPropMainCharacter* c) {
  if (!c->movingTransform) return;
  float* v = c->movingTransform->velocityPer60th;
  v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
}

CMainCharacterStateGrab::CMainCharacterStateGrab() {
  // The value (0, 0, 0, 1) is both the identity quaternion and a point at the origin, so one loop
  // suits the orientation and the vectors.
  for (float* v : {m_qDesiredOrientation, m_vDesiredPosition, m_vEdgePosition, m_vWallNormal, m_vEdgeSurfaceNormal,
                   m_vFlipStartPosition, m_vFlipTeleportPosition}) {
    v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
  }
  // Only a default: GainFocus replaces this entry to suit the ledge type.
  m_aeShimmyAnimations[ESHIMMYDIRECTION_NONE] = EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_2_HAND;
  m_aeShimmyAnimations[ESHIMMYDIRECTION_LEFT] = EPSEOVERLAY_ANIM_ID_LEDGE_SHIMMYLEFT;
  m_aeShimmyAnimations[ESHIMMYDIRECTION_RIGHT] = EPSEOVERLAY_ANIM_ID_LEDGE_SHIMMYRIGHT;
}

// Called for a new ledge and again for each shimmy step, which is how the hang point travels along
// the wall.
void CMainCharacterStateGrab::SetEdgePosition(float* i_vEdgePosition, float* i_vWallNormal) {
  Copy4(m_vEdgePosition, i_vEdgePosition);
  Copy4(m_vWallNormal, i_vWallNormal);
  m_xGrabFlags.un32AllFlags |= PLAYERGRAB_boWallNormalSet;
}

void CMainCharacterStateGrab::TakeLedge(float* i_vEdgePosition, float* i_vWallNormal, const float* i_vEdgeSurfaceNormal,
                                        unsigned int i_unLedgeType) {
  SetEdgePosition(i_vEdgePosition, i_vWallNormal);
  Copy4(m_vEdgeSurfaceNormal, i_vEdgeSurfaceNormal);
  m_unLedgeType = i_unLedgeType;
}

void CMainCharacterStateGrab::AlignPlayerToWall() {
  // Faces the player into the wall by reversing its normal and dropping the vertical part, so a
  // sloping wall does not tilt them. A normal of (0, 0.6, 0.8) becomes (0, 0, -1) once normalised.
  float into[4] = {-m_vWallNormal[0], 0.0f, -m_vWallNormal[2], 1.0f};
  bmVanillaVectorNorm(into, into);
  into[3] = 1.0f;
  bmVanillaDirectionToQuat(m_qDesiredOrientation, into, 0.0f);
}

void CMainCharacterStateGrab::SetPlayerPositionForEdge() { Copy4(m_vDesiredPosition, m_vEdgePosition); }

int CMainCharacterStateGrab::CanShimmy(float i_fShimmyDistance, void* i_pxLedgeGrabData) {
  // Moves the record's test position in place, with the distance taken sideways in the player's
  // facing. The caller must therefore refill the record before each call, or the offsets would add
  // up.
  TLEDGEGRABDATA* d = static_cast<TLEDGEGRABDATA*>(i_pxLedgeGrabData);
  float offset[4] = {i_fShimmyDistance, 0.0f, kShimmyTestOut, 1.0f};
  bmVanillaQuatRotateVector(m_qDesiredOrientation, offset);
  for (int k = 0; k < 3; ++k) d->vTestPosition[k] += offset[k];
  CPropMainCharacter* c = MainCharacter();
  // The order matters: the record starts zeroed, and the ledge check has to fill in the surface
  // normal that the second test reads. A ledge of another type does not count.
  return c->CheckForLedgeGrab(d) && c->DetectLedgeShimmyType(d->vVerticalSurfaceNormal, m_vWallNormal) == ELEDGEGRABTYPE_SHIMMY;
}

void CMainCharacterStateGrab::SetShimmyState(ESHIMMYDIRECTION i_eShimmyState) {
  // Update calls this every frame, so returning on an unchanged state keeps the animation from
  // restarting each time.
  if (i_eShimmyState == m_eShimmyState) return;
  if (CPropCharacterAnimSystem* anims = MainCharacter()->m_pxCharacterAnimSystem) {
    anims->StopOverlayAnim(m_aeShimmyAnimations[m_eShimmyState], kOverlayBlend);
    anims->OverlaySingleAnim(m_aeShimmyAnimations[i_eShimmyState], kOverlayBlend, kOverlayBlend, 0);
  }
  m_eShimmyState = i_eShimmyState;
}

/// The origin node's position in the actor (its node-to-local translation), or the actor's origin.
static void OriginPosition(const _TBActorNodeInstance* node, float* o) {
  o[0] = node ? node->nodeToLocalWorld[3][0] : 0.0f;
  o[1] = node ? node->nodeToLocalWorld[3][1] : 0.0f;
  o[2] = node ? node->nodeToLocalWorld[3][2] : 0.0f;
  o[3] = 1.0f;
}

void CMainCharacterStateGrab::MovePlayerAfterFlip() {
  CPropMainCharacter* c = MainCharacter();
  float origin[4];
  OriginPosition(m_pxPlayerOriginNode, origin);
  // The distance the origin node travelled forward during the flip: from 5 at the start to 45 at
  // the end gives 40. It is then turned into world space by the player's orientation.
  float offset[4] = {0.0f, 0.0f, origin[2] - m_vFlipStartPosition[2], 1.0f};
  if (c->transform) bmVanillaQuatRotateVector(c->transform->orientation, offset);
  const float* at = c->transform ? c->transform->position : m_vEdgePosition;
  m_vFlipTeleportPosition[0] = at[0] + offset[0];
  // The height comes from the ledge edge and not from the animation, so the player ends level with
  // it.
  m_vFlipTeleportPosition[1] = m_vEdgePosition[1];
  m_vFlipTeleportPosition[2] = at[2] + offset[2];
  m_vFlipTeleportPosition[3] = 1.0f;
  // The position is only recorded here, with this flag to announce it; the transform is not
  // changed.
  m_unNeedToTeleport = 1;
}

void CMainCharacterStateGrab::GainFocus() {
  CMainCharacterState::GainFocus();
  CPropMainCharacter* c = MainCharacter();
  c->AllowCollisionWithLandscape(0);
  m_pxActor = c->actorResource ? dynamic_cast<CFAnimTreeActorResource*>(c->actorResource) : nullptr;
  _TBActorInstance* instance = c->actorResource ? c->actorResource->actorInstance : nullptr;
  // Null when the actor or the node is missing; OriginPosition then returns zeros, so the flip
  // adds no forward distance.
  m_pxPlayerOriginNode =
      instance && instance->rootNodeInstance ? baFindNodeByCRC(instance->rootNodeInstance, bkStringCRC(kOriginNode, 0)) : nullptr;
  m_aeShimmyAnimations[ESHIMMYDIRECTION_NONE] =
      m_unLedgeType == 1 ? EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_1_HAND : EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_2_HAND;
  m_eShimmyState = ESHIMMYDIRECTION_NONE;
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem)
    anims->OverlaySingleAnim(m_aeShimmyAnimations[ESHIMMYDIRECTION_NONE], 0.0f, 0.0f, 0);
  AlignPlayerToWall();
  SetPlayerPositionForEdge();
  // Snaps to the ledge on the first frame. The easing in Update only deals with later changes.
  if (c->nextTransform) {
    Copy4(c->nextTransform->position, m_vDesiredPosition);
    Copy4(c->nextTransform->orientation, m_qDesiredOrientation);
    c->nextTransform->flags.dirtyTransform = 1;
    c->Teleport();
  }
  ZeroVelocity(c);
  // The mask and the value are the same here, which sets the flag; LoseFocus passes 0 for the
  // value to clear it.
  if (_TBBody* body = c->Body()) bcBodySetFlags(body, GRAB_BODY_HOLD_FLAG, GRAB_BODY_HOLD_FLAG);
  m_eState = ESTATE_HANGING;
  m_xGrabFlags.un32AllFlags |= PLAYERGRAB_boCanPullUp;
}

void CMainCharacterStateGrab::Input() { CMainCharacterState::Input(); }

void CMainCharacterStateGrab::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  const float dt = CFSystem::deltaT60ths;
  ZeroVelocity(c);
  switch (m_eState) {
    case ESTATE_HANGING: {
      SetPlayerPositionForEdge();
      AlignPlayerToWall();
      if (c->transform && c->nextTransform) {
        // Covers a quarter of the remaining gap per sixtieth of a second. From 100 away, 75 is
        // left after a step of 1.
        bmVanillaVectorLerp(c->nextTransform->position, c->transform->position, m_vDesiredPosition, kHangApproach * dt);
        c->nextTransform->position[3] = 1.0f;
        c->nextTransform->flags.dirtyTransform = 1;
      }
      ZeroVelocity(c);
      if ((m_xGrabFlags.un32AllFlags & PLAYERGRAB_boCanPullUp) && (c->m_xControlData.m_uFlags & CONTROL_boJump)) {
        // Taken before the flip animation starts, because MovePlayerAfterFlip measures the travel
        // from here.
        OriginPosition(m_pxPlayerOriginNode, m_vFlipStartPosition);
        if (anims) {
          anims->StopOverlayAnim(m_aeShimmyAnimations[m_eShimmyState], kOverlayBlend);
          anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_LEDGE_FLIPUP, kOverlayBlend, kOverlayBlend, 0);
        }
        m_eState = ESTATE_PULLINGUP;
        break;  // no shimmying once the pull-up has begun
      }
      // On other ledge types the player can hang and pull up but not move sideways.
      if (m_unLedgeType != ELEDGEGRABTYPE_SHIMMY) break;
      TLEDGEGRABDATA d;
      const auto Record = [&]() {
        memset(&d, 0, sizeof d);
        Copy4(d.vTestPosition, m_vDesiredPosition);
        Copy4(d.qTestOrientation, m_qDesiredOrientation);
        d.fHeightOffset = kShimmyTestHeight;
      };
      const float stick = c->m_xControlData.vRawStickVector[0];
      ESHIMMYDIRECTION direction = ESHIMMYDIRECTION_NONE;
      float lookAhead = 0.0f, step = 0.0f;
      // Distances carry the sign of the direction, and a stick within 0.25 of the centre leaves
      // the player hanging still.
      if (stick < -kShimmyStick)
        direction = ESHIMMYDIRECTION_RIGHT, lookAhead = -kShimmyLookAhead, step = -kShimmyStep;
      else if (stick > kShimmyStick)
        direction = ESHIMMYDIRECTION_LEFT, lookAhead = kShimmyLookAhead, step = kShimmyStep;
      if (direction != ESHIMMYDIRECTION_NONE) {
        Record();
        // The ledge must go on for 30 ahead, well beyond one step, so the player stops and returns
        // to the hang animation before reaching the end.
        if (!CanShimmy(lookAhead, &d)) direction = ESHIMMYDIRECTION_NONE;
      }
      SetShimmyState(direction);
      if (direction != ESHIMMYDIRECTION_NONE) {
        Record();
        // Tests again at the distance of the real step, 6 when dt is 2, and takes the new edge and
        // normals from that result. If it fails, the edge stays where it was.
        if (CanShimmy(step * dt, &d)) {
          SetEdgePosition(d.vEdgePosition, d.vWallNormal);
          Copy4(m_vEdgeSurfaceNormal, d.vVerticalSurfaceNormal);
        }
      }
      break;
    }
    case ESTATE_PULLINGUP:
      // Without an animation system the flip and the landing pass at once, so the player is not
      // stuck in this state.
      if (!anims || !anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LEDGE_FLIPUP]) {
        if (anims) anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_LEDGE_FLIPUPLAND, kOverlayBlend, kOverlayBlend, 0);
        MovePlayerAfterFlip();
        m_eState = ESTATE_LANDING;
      }
      break;
    case ESTATE_LANDING:
      if (!anims || !anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LEDGE_FLIPUPLAND]) {
        m_stateSystem->ChangeToState(&c->m_xStates.xMove);
        m_eState = ESTATE_NONE;
      }
      break;
    case ESTATE_NONE:
      break;
  }
  if (c->transform && c->nextTransform) {
    // Runs in every state, so the turn towards the wall goes on during the flip and landing. It
    // closes a tenth of the angle per sixtieth of a second.
    bmVanillaQuatSlerp(c->nextTransform->orientation, c->transform->orientation, m_qDesiredOrientation,
                       kFacingApproach * dt);
    c->nextTransform->flags.dirtyTransform = 1;
    c->Teleport();
  }
}

void CMainCharacterStateGrab::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  if (_TBBody* body = c->Body()) bcBodySetFlags(body, GRAB_BODY_HOLD_FLAG, 0);
  c->AllowCollisionWithLandscape(1);
}
