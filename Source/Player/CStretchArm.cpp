/*
 * Animates, places and draws a stretching arm from a ring of four point buffers. StartArm begins a
 * stretch; each frame then needs Update, which advances the ring and shapes the new buffer in arm
 * space, PreRenderUpdate, which turns that buffer into world points and poses the hand and sleeve,
 * and RenderArm, which draws it with the older buffers as its trail. The three share
 * m_nCurrRenderArm, so out of order they pair a new point count with world points from four frames
 * earlier. A hold on a target point lasts until CancelArm or StopArm; other stretches collapse by
 * themselves.
 */
#include "CStretchArm.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "CPropMainCharacter.h"
#include "Effects/Graphics.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/CStringCRC.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CPickup.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/TFAttachmentInfo.h"

static const float kPi = 3.14159265f;
// The shape: point 1 stands this far out and along; the corkscrew's radius and turns, the stretch's
// reach along z, and the wobble's amplitude and dying time.
static const float kShoulderOffset = 0.03f;
// The value called turns is in radians: at full stretch the last point's angle is 38 * 16 / 39,
// about 15.6, roughly two and a half windings. The left arm multiplies its angle by 1.3 and starts
// half a turn round, so the two arms are not exact mirror images.
static const float kCorkscrewRadius = 0.08f, kCorkscrewTurns = 16.0f, kCorkscrewLift = 0.2f, kLeftTwist = 1.3f;
static const float kStretchReach = 0.94f;
static const float kWobbleAmplitude = 0.15f, kWobbleLift = 0.2f, kWobbleTime = 0.3f;
// The stretch lasts this long; a collapse pulls the tip in at this rate and ends this near the shoulder.
static const float kStretchDuration = 0.4f;
static const float kCollapseRate = 3.0f, kCollapsedTipZ = 0.1f;
// A stretch longer than this plays the pull-in sound when it collapses.
static const float kPullInSoundAfter = 0.2f;
// The sleeve's offset transform turns only.
static const unsigned int kOffsetTransformFlags = 0x40000000u;
static const unsigned int kAttachPositionAndOrientation = 0xc0000000u;
// The ribbon: its width, the trail's passes and its colours (the bonus model's arms are greener).
static const float kRibbonWidth = 3.0f;
static const int kRibbonColour[4] = {127, 127, 0, 127}, kBonusRibbonColour[4] = {60, 68, 42, 127};
static const int kBonusModelSelection = 3;
static const int kAlphaRampVertices = 10;
static char kArmLabel[] = "Arm";

CStretchArm::CStretchArm() {
  // Clearing the raw memory relies on the class holding just plain numbers, pointers and float
  // vectors, with no virtual methods. A virtual method, or a member with its own constructor,
  // would have its hidden state wiped here.
  memset(this, 0, sizeof *this);
  m_nWobbleSide = 1;
  m_vTarget[3] = 1.0f;
}

float CStretchArm::Side() const { return m_bLeftArm ? -kShoulderOffset : kShoulderOffset; }

void CStretchArm::GlobalInit(CFWorldNodeAdvanced* i_pxCharacter, CPropBase* i_pxHand, CPropBase* i_pxSleeve,
                             CFResource* i_pxTexture, int i_bLeftArm) {
  m_pxHand = i_pxHand;
  m_pxSleeve = i_pxSleeve;
  m_pxTexture = i_pxTexture;
  // Set before the buffer loop below, because Side() reads it to place point 1.
  m_bLeftArm = i_bLeftArm;
  m_nWobbleSide = 1;
  m_nNumPoints = m_nCurrRenderArm = m_bTarget = 0;
  m_pxArmTargetPickup = nullptr;
  m_eArmState = ESTRETCHARMSTATE_OFF;
  m_fStateTime = m_fDuration = m_fArmLength = 0.0f;
  memset(m_vaPoints, 0, sizeof m_vaPoints);
  memset(m_vaArmRenderPoints, 0, sizeof m_vaArmRenderPoints);
  for (int b = 0; b < STRETCH_ARM_NOOF_BUFFERS; ++b) {
    m_nArmRenderNumPoints[b] = 0;
    // StretchOut and Wobble start at index 2, so points 0 and 1 keep these values and pin the arm
    // to the shoulder in all four buffers.
    float* p0 = m_vaPoints[b][0];
    float* p1 = m_vaPoints[b][1];
    p0[0] = p0[1] = p0[2] = 0.0f, p0[3] = 1.0f;
    p1[0] = Side(), p1[1] = 0.0f, p1[2] = kShoulderOffset, p1[3] = 1.0f;
  }
  m_vTarget[0] = m_vTarget[1] = m_vTarget[2] = 0.0f, m_vTarget[3] = 1.0f;
  if (!m_pxSleeve) return;
  const int bone = m_bLeftArm ? ESTRINGCRC_BONE_LSHOULDER : ESTRINGCRC_BONE_RSHOULDER;
  m_pxSleeve->MakeAttachment(i_pxCharacter, g_globalData.m_xStringCRCs[bone], kAttachPositionAndOrientation, nullptr);
  // The creating reference is released once the sleeve has the transform; from then on
  // PreRenderUpdate reaches it through the sleeve's attachmentInfo.
  CFTransform* offset = new ("File", 0, 0x1001) CFTransform(kOffsetTransformFlags);
  m_pxSleeve->SetAttachmentOffset(offset);
  offset->Release(EFREFTYPE_HARD);
}

void CStretchArm::GlobalShutdown() {
  if (!m_pxSleeve) return;
  // The hand needs no undoing here, since GlobalInit attaches the sleeve alone.
  m_pxSleeve->SetAttachmentOffset(nullptr);
  m_pxSleeve->BreakAttachment();
}

int CStretchArm::StartArm(float* i_vTargetPoint, float i_fArmLength, CPickup* i_pTargetPickup) {
  // The stretch places and shows both props every frame: without either the arm cannot run.
  if (!m_pxHand || !m_pxSleeve) {
    bkPrintf("CStretchArm: the %s arm has no %s node and is not started\n", m_bLeftArm ? "left" : "right",
             m_pxHand ? "sleeve" : "hand");
    return 0;
  }
  m_eArmState = ESTRETCHARMSTATE_STRETCH_OUT;
  m_fDuration = kStretchDuration;
  m_fStateTime = 0.0f;
  m_pxArmTargetPickup = i_pTargetPickup;
  m_nCurrRenderArm = 0;
  // Zero means no shape yet, which is how CancelArm recognises a stretch that has not had its
  // first Update.
  m_nNumPoints = 0;
  m_bTarget = i_vTargetPoint != nullptr;
  m_fArmLength = i_fArmLength;
  // Empty counts keep the last stretch's buffers out of the new trail and hold the hand back until
  // the ring has gone round once.
  for (int& count : m_nArmRenderNumPoints) count = 0;
  // The target is copied once, at the start, so a pickup that moves during the stretch is not
  // followed. A target point must supply all four components, as the whole vector is copied.
  if (i_vTargetPoint) {
    memcpy(m_vTarget, i_vTargetPoint, sizeof m_vTarget);
  } else if (i_pTargetPickup && i_pTargetPickup->m_pxNode && i_pTargetPickup->m_pxNode->nextTransform) {
    memcpy(m_vTarget, i_pTargetPickup->m_pxNode->nextTransform->position, sizeof m_vTarget);
  }
  // The sleeve appears at once, whereas the hand is left to ShowHand in Update.
  m_pxSleeve->EnableNode(1);
  m_pxSleeve->ShowNode(1);
  UtilSwitchOnEffectRecursive(m_pxHand->children, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  return 1;
}

void CStretchArm::StopArm() {
  m_eArmState = ESTRETCHARMSTATE_OFF;
  m_fStateTime = 0.0f;
  for (int& count : m_nArmRenderNumPoints) count = 0;
  if (m_pxHand) {
    UtilSwitchOffEffectRecursive(m_pxHand->children, 0, 0, 0);
    m_pxHand->EnableNode(0);
    m_pxHand->ShowNode(0);
  }
  if (m_pxSleeve) {
    m_pxSleeve->EnableNode(0);
    m_pxSleeve->ShowNode(0);
  }
}

void CStretchArm::CancelArm() {
  // A collapse already under way is left out, so a second cancel does not restart its clock and
  // bring the wobble back to full strength.
  if (m_eArmState != ESTRETCHARMSTATE_STRETCH_OUT && m_eArmState != ESTRETCHARMSTATE_OUT_WOBBLE) return;
  // Cancelled before its first frame the arm has no shape to collapse.
  if (m_nNumPoints == 0) {
    StopArm();
    return;
  }
  m_eArmState = ESTRETCHARMSTATE_WOBBLE_IN;
  m_fStateTime = 0.0f;
}

void CStretchArm::FinishStretchOut(int i_bPlaySound) {
  // A bare target point is something to hold on to, and no case in Update leaves that state. With
  // a pickup, or with no target, the arm comes straight back.
  const EStretchArmState next =
      m_bTarget && !m_pxArmTargetPickup ? ESTRETCHARMSTATE_OUT_WOBBLE : ESTRETCHARMSTATE_WOBBLE_IN;
  // The stretch's time has to be read here, before it is reset for the next state below.
  if (i_bPlaySound && next == ESTRETCHARMSTATE_WOBBLE_IN && m_fStateTime > kPullInSoundAfter) {
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
    if (level && level->m_pxSFXManager && lead)
      level->m_pxSFXManager->PlayAdvancedSound(g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_PLATFORM_QF_GRAPPLE_IN], 255, 0,
                                               lead->transform, nullptr, 1, 0, 0, (unsigned int)-1, 0.0f);
  }
  m_eArmState = next;
  m_fStateTime = 0.0f;
}

void CStretchArm::StretchOut(TBVector* io_points, float i_t, float i_T) {
  // Eases the stretch in: halfway through its time e is 1 - cos(45 degrees), about 0.29. Past the
  // end the cosine turns negative, so the cap at 1 keeps a late frame from overshooting.
  const float e = std::min(1.0f - cosf(1.5708f * i_t / i_T), 1.0f);
  for (int i = 2; i < STRETCH_ARM_NOOF_POINTS; ++i) {
    // The angle grows with both the point's index and e, so the coil winds up as the arm
    // lengthens.
    float a = (float)(i - 1) * kCorkscrewTurns * e / 39.0f;
    if (m_bLeftArm) a = a * kLeftTwist + kPi;
    float* p = io_points[i];
    p[0] = sinf(a) * kCorkscrewRadius + Side();
    // The height runs at a different and changing phase from the sideways swing and is five times
    // flatter, 0.016 against 0.08, so the coil is not a regular helix.
    p[1] = sinf(a * 0.75f * i_t / i_T) * kCorkscrewRadius * kCorkscrewLift;
    // At full stretch the last point, index 39, lies at 39 * 0.94 / 40 + 0.03 = 0.9465, a little
    // short of the full reach of 1.
    p[2] = (float)i * e * kStretchReach / (float)STRETCH_ARM_NOOF_POINTS + kShoulderOffset;
    p[3] = 1.0f;
  }
  m_nNumPoints = STRETCH_ARM_NOOF_POINTS;
}

void CStretchArm::Wobble(TBVector* io_points, float i_fAmplitude) {
  const int N = m_nNumPoints;
  for (int i = 2; i < N; ++i) {
    // Half a sine wave along the arm: zero at point 1, widest in the middle and nearly zero at the
    // tip, so the hand hardly shakes. With amplitude 1 the middle swings 0.15 to one side.
    const float w = sinf((float)(i - 1) * kPi / (float)(N - 1)) * i_fAmplitude * (float)m_nWobbleSide * kWobbleAmplitude;
    // Overwrites x and y outright, which replaces the corkscrew the moment a wobble starts; z is
    // left to the caller.
    io_points[i][0] = w + Side();
    io_points[i][1] = kWobbleLift * w + io_points[1][1] * (float)(N - i) / (float)N;
  }
}

int CStretchArm::Update() {
  // Advancing first leaves the last three frames intact for the trail and overwrites the oldest.
  m_nCurrRenderArm = (m_nCurrRenderArm + 1) % STRETCH_ARM_NOOF_BUFFERS;
  const int b = m_nCurrRenderArm;
  TBVector* points = m_vaPoints[b];
  // The buffer count is added before the subtraction because % would give a negative index: for b
  // = 0 this picks buffer 3.
  const TBVector* previous = m_vaPoints[(b + STRETCH_ARM_NOOF_BUFFERS - 1) % STRETCH_ARM_NOOF_BUFFERS];
  const float t = m_fStateTime, T = m_fDuration;
  // Measured from the start of the current state: 0.15 s in it is 0.5, and from 0.3 s on the arm
  // is still.
  const float amplitude = std::max(1.0f - t / kWobbleTime, 0.0f);
  switch (m_eArmState) {
    case ESTRETCHARMSTATE_STRETCH_OUT:
      StretchOut(points, t, T);
      // The shape is written before the state changes, so the last stretch frame is still drawn at
      // full length. Passing the side makes the left arm alone ask for the sound, so a pair
      // finishing together plays it once.
      if (t >= T) FinishStretchOut(m_bLeftArm);
      break;
    case ESTRETCHARMSTATE_OUT_WOBBLE:
      // Swapping sides on each Update makes the vibration follow the frame rate, not the clock.
      m_nWobbleSide = -m_nWobbleSide;
      // This buffer still holds the shape of four frames ago, so the latest one is brought over
      // first; Wobble supplies no z of its own.
      memcpy(points, previous, sizeof m_vaPoints[0]);
      Wobble(points, amplitude);
      break;
    case ESTRETCHARMSTATE_WOBBLE_IN: {
      m_nWobbleSide = -m_nWobbleSide;
      memcpy(points, previous, sizeof m_vaPoints[0]);
      const int N = m_nNumPoints;
      if (N < 3) {  // no shape to pull in
        StopArm();
        break;
      }
      // Each point moves in proportion to its index, so the arm shortens evenly. With 40 points
      // the tip covers 3 * 39 / 40, about 2.9 units a second, and gets from 0.9465 to 0.1 in
      // roughly 0.29 s.
      const float k = kCollapseRate * CFSystem::deltaTSeconds / (float)N;
      for (int i = 2; i < N; ++i) {
        points[i][2] -= k * (float)i;
        // Point 2 has already moved in this loop, and no later point may pass behind it, which
        // would fold the arm back on itself.
        points[i][2] = std::max(points[i][2], points[2][2]);
      }
      Wobble(points, amplitude);
      if (points[N - 1][2] <= kCollapsedTipZ) StopArm();
      break;
    }
    default: break;
  }
  // Reads the count this buffer got four Updates ago, before it is replaced below. After StartArm
  // the ring fills 1, 2, 3, 0, so the hand first shows on the fifth Update; StopArm clears the
  // counts, which hides it in the same frame.
  ShowHand(m_nArmRenderNumPoints[b] > 1);
  // Softens the joint between the fixed point 1 and the moving points.
  for (int k = 0; k < 3; ++k) points[2][k] = (points[1][k] + points[2][k] + points[3][k]) / 3.0f;
  m_fStateTime += CFSystem::deltaTSeconds;
  m_nArmRenderNumPoints[b] = m_nNumPoints;
  return m_eArmState == ESTRETCHARMSTATE_OFF ? 0 : 1;
}

void CStretchArm::ShowHand(int i_bShow) {
  if (!m_pxHand) return;
  m_pxHand->EnableNode(i_bShow);
  m_pxHand->ShowNode(i_bShow);
}

static void Cross(float* o, const float* a, const float* b) {
  o[0] = a[1] * b[2] - a[2] * b[1];
  o[1] = a[2] * b[0] - a[0] * b[2];
  o[2] = a[0] * b[1] - a[1] * b[0];
  o[3] = 1.0f;
}

void CStretchArm::GetVectorOrientation(float* o_qOri, float* i_point0, float* i_point1, float* i_qCharOri,
                                       float i_fArmOffset, float i_fAngleOffset) {
  const float d[4] = {i_point0[0] - i_point1[0], i_point0[1] - i_point1[1], i_point0[2] - i_point1[2], 1.0f};
  float r[4], u[4];
  bmVanillaQuatToRightVector(r, i_qCharOri);
  // Up is taken square to both the character's right and the arm's direction, which stops the
  // result rolling freely about the arm.
  Cross(u, r, d);
  // The sign mirrors the turn between the arms. It matters for the hand's quarter turn but not for
  // a half turn, where plus and minus give the same orientation.
  bmVanillaQuatYRotation(o_qOri, m_bLeftArm ? -i_fArmOffset : i_fArmOffset);
  if (i_fAngleOffset != 0.0f) QuatYAdd(o_qOri, i_fAngleOffset);
  float q[4];
  bmVanillaDirectionToQuat(q, d, u);
  bmVanillaQuatMultiply(o_qOri, o_qOri, q);
}

void CStretchArm::PreRenderUpdate(float* i_qCharacterOrientation, float* i_vAnchor) {
  if (m_eArmState == ESTRETCHARMSTATE_OFF) return;
  const int b = m_nCurrRenderArm;
  float reach, q[4];
  if (m_bTarget || m_pxArmTargetPickup) {
    const float d[3] = {m_vTarget[0] - i_vAnchor[0], m_vTarget[1] - i_vAnchor[1], m_vTarget[2] - i_vAnchor[2]};
    reach = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    GetVectorOrientation(q, m_vTarget, i_vAnchor, i_qCharacterOrientation, kPi, 0.0f);
  } else {
    // Without a target the arm follows the character's facing, with the same half turn as the
    // aimed case.
    reach = m_fArmLength;
    memcpy(q, i_qCharacterOrientation, sizeof q);
    QuatYAdd(q, kPi);
  }
  const int count = m_nArmRenderNumPoints[b];
  TBVector* render = m_vaArmRenderPoints[b];
  for (int i = 0; i < count; ++i) {
    // The whole shape scales with the distance, its sideways width included: at a reach of 5 the
    // full stretch ends 4.73 away and the coil's radius is 0.4.
    const float scaled[4] = {m_vaPoints[b][i][0] * reach, m_vaPoints[b][i][1] * reach, m_vaPoints[b][i][2] * reach, 1.0f};
    bmVanillaQuatRotateVector2(render[i], q, scaled);
    for (int k = 0; k < 3; ++k) render[i][k] += i_vAnchor[k];
  }
  if (count <= 1 || !m_pxHand) return;
  float hand[4];
  GetVectorOrientation(hand, render[count - 1], render[count - 2], i_qCharacterOrientation, kPi / 2.0f, 0.0f);
  // The hand sits on the last point but one and faces along the final segment, so the ribbon runs
  // on into it.
  m_pxHand->TeleportToPoint(render[count - 2], hand, m_pxSleeve ? m_pxSleeve->room : m_pxHand->room);
  if (m_pxSleeve && m_pxSleeve->attachmentInfo && m_pxSleeve->attachmentInfo->attachOffset) {
    CFTransform* offset = m_pxSleeve->attachmentInfo->attachOffset;
    GetVectorOrientation(offset->orientation, render[1], render[0], i_qCharacterOrientation, 0.0f, kPi / 2.0f);
    // The orientation was written in place, so the transform has to be marked as changed by hand.
    offset->flags.dirtyTransform = 1;
  }
}

/// The texture coordinates of ribbon vertex j of n: the ends take the texture's edges, the rest its
/// middle column, the two sides by parity.
static void RibbonUV(int j, int n, float* u, float* v) {
  // The ends are tested before the parity rule. For n = 80, vertices 0 and 1 take u = 0, 78 and 79
  // take u = 1, and the 76 between them take 0.5.
  if (j == 1) {
    *u = 0.0f, *v = 0.0f;
  } else if (j == 0) {
    *u = 0.0f, *v = 1.0f;
  } else if (j == n - 1) {
    *u = 1.0f, *v = 0.0f;
  } else if (j == n - 2) {
    *u = 1.0f, *v = 1.0f;
  } else {
    *u = 0.5f, *v = (j & 1) ? 0.0f : 1.0f;
  }
}

void CStretchArm::RenderArm(CFTransform* i_pxTrans) {
  const int b = m_nCurrRenderArm;
  if (m_eArmState == ESTRETCHARMSTATE_OFF || m_nArmRenderNumPoints[b] < 2) return;
  // The level's shared buffer; outside a level, that of the world the hand is in.
  CFMode_World* world = g_globalData.m_pxCurrentLevel;
  if (!world && m_pxHand && m_pxHand->sector) world = m_pxHand->sector->world;
  if (!world) return;
  int colour[4];
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  const bool bonus = progress && progress->m_axBonusItemSelections[kBonusModelSelection].boCharacterModelSelected;
  memcpy(colour, bonus ? kBonusRibbonColour : kRibbonColour, sizeof colour);
  // One normal serves the whole ribbon, so it is lit evenly whichever way it twists; without a
  // transform it is the world's up.
  float normal[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  if (i_pxTrans) bmVanillaQuatToUpVector(normal, i_pxTrans->orientation);
  bmVanillaVectorNorm(normal, normal);
  // The passes change these states; the caller gets them back as they were.
  static const unsigned int kStates[] = {BDRENDERSTATE_LIGHTING,         BDRENDERSTATE_BACKFACECULL,
                                         BDRENDERSTATE_ZWRITE,           BDRENDERSTATE_ALPHABLENDENABLE,
                                         BDRENDERSTATE_ZTEST,            BDRENDERSTATE_ALPHABLENDMODE};
  // A state newly set in the passes must be added to kStates too. The early returns stand above
  // this loop, so each push meets its pop.
  for (unsigned int state : kStates) {
    unsigned int second = 0;
    const unsigned int first = bdGetRenderState(state, &second);
    bdPushRenderState(state, first, second);
  }
  // Pass 0 is the current buffer and later passes go back one frame each. Alpha halves in the loop
  // header, 127, 63, 31, 15, so a skipped buffer still counts as a step.
  for (int pass = 0; pass < STRETCH_ARM_NOOF_BUFFERS; ++pass, colour[3] /= 2) {
    const int buffer = (b + STRETCH_ARM_NOOF_BUFFERS - pass) % STRETCH_ARM_NOOF_BUFFERS;
    const int count = m_nArmRenderNumPoints[buffer];
    if (count < 2) continue;
    int available = 0;
    // Room for two vertices per point, one for each edge of the ribbon.
    _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 2 * count);
    if (!verts) continue;
    bdSetIdentityObjectMatrix();
    bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
    const int n = UtilPlotMultiStreak3D(count, &m_vaArmRenderPoints[buffer][0][0], &kRibbonWidth, colour, verts, 1, 0, 0, 1);
    if (n > 0) {
      bdSetTexture(0, m_pxTexture ? m_pxTexture->texturePtr : nullptr);
      bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
      bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
      bdSetRenderState(BDRENDERSTATE_ZTEST, 2, 0);
      // The newest arm is drawn solid and writes depth; the trail is blended over the scene and
      // leaves depth alone, so its layers do not hide one another.
      if (pass == 0) {
        bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
        bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
      } else {
        bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
        bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
        bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
      }
      for (int j = 0; j < n; ++j) {
        _TBPrimVertex& v = verts[j];
        v.xn = normal[0], v.yn = normal[1], v.zn = normal[2];
        RibbonUV(j, n, &v.u, &v.v);
        if (pass == 0) continue;
        // The trail fades in over its first ten vertices and out over its last ten.
        if (j < kAlphaRampVertices) v.rgba[3] = (unsigned char)((float)v.rgba[3] * (float)(j & ~1) / 10.0f);
        if (j >= n - kAlphaRampVertices) v.rgba[3] = (unsigned char)((float)v.rgba[3] * (float)((n - j) & ~1) / 10.0f);
      }
    }
    // Reached even when nothing was plotted, since the buffer was locked and has to be given back;
    // the count is then 0.
    world->UnlockAndDraw3DVertexBuffer(n > 3 ? n : 0, BDPRIMTYPE_TRIANGLESTRIP, kArmLabel);
  }
  for (unsigned int state : kStates) bdPopRenderState(state);
}
