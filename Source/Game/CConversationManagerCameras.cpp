// The conversation manager's camera shots: the choice of shot per line, a close shot of one speaker
// and a wide shot of the pair of speakers standing furthest apart.
#include <math.h>
#include <string.h>

#include "CConversationManager.h"
#include "CGlobalData.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CTransitionCameraNode.h"
#include "GameSectorNodes.h"
#include "bCollision/collGeometry.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"
#include "frRuntime/CFWorldNodeProp.h"

// --- Tuning ---
static const int kExtremeCloseUpBelow = 10;  // of 100 draws
// The draw bounds are cumulative: of draws 0 to 99, 0 to 9 give the extreme close-up, 10 to 54 the
// close-up and 55 to 99 the wide shot, so 10, 45 and 45 in 100.
static const int kCloseUpBelow = 55;
static const float kDefaultSpeakerSize = 50.0f;
static const float kLeadCharacterExtraSize = 30.0f;
static const float kExtremeCloseUpScale = 0.6f;
static const float kWideShotScale = 0.333f;

// A camera's field of view is kept in degrees.
static const float kDegreesToRadians = 0.017453292f;

namespace {

/// The distance of (x, z) by a fast square root: a guess from the float's bits and one Newton step.
float FastHorizontalDistance(float dx, float dz) {
  const float d2 = dx * dx + dz * dz;
  const float one = 1.0f;
  int bits, oneBits;
  memcpy(&bits, &d2, sizeof bits);
  memcpy(&oneBits, &one, sizeof oneBits);
  // Halving the bits' offset from 1.0 roughly halves the exponent. For d2 = 2 the guess is 1.5 and
  // the Newton step gives about 1.417; for d2 = 0 the guess is tiny but not zero, so the division
  // below stays defined.
  bits = ((bits - oneBits) >> 1) + oneBits;
  float guess;
  memcpy(&guess, &bits, sizeof guess);
  return 0.5f * (d2 / guess + guess);
}

// Null for a null node and for one that is not a camera node, so callers need a single test.
CCameraBase* CameraOf(CFWorldNode* node) {
  CCameraBaseNode* camera = node ? dynamic_cast<CCameraBaseNode*>(node) : nullptr;
  return camera ? camera->m_pxCamera : nullptr;
}

/// Places the camera at position looking back along direction.
void PlaceCamera(CCameraBase* camera, const float* position, const float* direction) {
  // The pose goes into the next state, while the shot methods read the field of view from the
  // current state and leave it unchanged.
  for (int i = 0; i < 3; ++i) camera->m_xNextState.vPosition[i] = position[i];
  camera->m_xNextState.vPosition[3] = 1.0f;
  bmVanillaDirectionToQuat(camera->m_xNextState.qOrientation, direction, 0.0f);
}

}  // namespace

// The size drives both the camera distance and the fallback focus height. A lead character with a
// bounding radius of 40 counts as 70.
float CConversationManager::SpeakerSize(int i) const {
  CFWorldNode* node = SpeakerNode(i);
  CPropBase* prop = node ? dynamic_cast<CPropBase*>(node) : nullptr;
  if (!prop || !prop->collisionGeometry) return kDefaultSpeakerSize;
  float size = prop->collisionGeometry->boundingRadius;
  if (node == (CFWorldNode*)g_globalData.m_axMainCharacters[0]) size += kLeadCharacterExtraSize;
  return size;
}

void CConversationManager::SpeakerFocus(int i, float size, float* focus) const {
  CFWorldNode* node = SpeakerNode(i);
  const CECConversationSpeakersHeader* row = Speaker(i);
  focus[0] = focus[1] = focus[2] = 0.0f;
  focus[3] = 1.0f;
  // Without a placed node the focus stays at the origin and the row's offset is not added.
  if (!node || !node->transform) return;
  const unsigned int bone = row ? row->cameraFocusNode.attributeCRC : 0;
  bool found = false;
  CFWorldNodeProp* prop = dynamic_cast<CFWorldNodeProp*>(node);
  if (bone && prop && prop->actorResource) found = prop->actorResource->GetNodeInfo(bone, focus, nullptr, nullptr) != 0;
  if (!found) {
    // No bone was named or found: aim above the node's position by half the size, 25 units for a
    // size of 50.
    for (int k = 0; k < 3; ++k) focus[k] = node->transform->position[k];
    focus[1] += size * 0.5f;
  }
  // The offset is added to either kind of focus as it stands, without turning it by the speaker's
  // orientation.
  if (row)
    for (int k = 0; k < 3; ++k) focus[k] += row->cameraFocusOffset[k];
  focus[3] = 1.0f;
}

CFWorldNode* CConversationManager::GetCamera(int speaker) {
  const CECConversationOverrideHeader* row = OverrideRow();
  if (row && row->cameraOverride.Node()) {
    // A generated shot is never RANDOM by the time it is compared below, so this makes the next
    // one count as a change and be set up afresh after the override camera.
    m_eCurrentCameraType = EPSECONVERSATION_CAM_TYPE_RANDOM;
    return row->cameraOverride.Node();
  }
  EPSEConversationCamType type = row ? row->cameraType : EPSECONVERSATION_CAM_TYPE_RANDOM;
  // A row's record is refused with a type outside the shots; one set in code is taken as no choice.
  if (type < EPSECONVERSATION_CAM_TYPE_RANDOM || type >= EPSECONVERSATION_CAM_TYPE_NOOF_ENTRIES)
    type = EPSECONVERSATION_CAM_TYPE_RANDOM;
  // Tested after the override, so a row's own camera is used even when the line has no speaker.
  if (speaker == -1) return nullptr;
  if (type == EPSECONVERSATION_CAM_TYPE_RANDOM) {
    const int r = bmVanillaRand() % 100;
    type = r < kExtremeCloseUpBelow ? EPSECONVERSATION_CAM_TYPE_EXTREME_CLOSE_UP
           : r < kCloseUpBelow      ? EPSECONVERSATION_CAM_TYPE_CLOSE_UP
                                    : EPSECONVERSATION_CAM_TYPE_EVERYONE;
  }
  const bool close = type == EPSECONVERSATION_CAM_TYPE_EXTREME_CLOSE_UP || type == EPSECONVERSATION_CAM_TYPE_CLOSE_UP;
  CFWorldNode* node = SpeakerNode(speaker);
  // A close shot needs a prop to frame; other speakers get the wide shot.
  if (close && !(node && dynamic_cast<CPropBase*>(node))) type = EPSECONVERSATION_CAM_TYPE_EVERYONE;
  // An unchanged shot is kept: a close one while the speaker stays the same, the wide one whoever
  // speaks. m_nLastSpeakerNo must therefore still hold the previous speaker at this call.
  if (type == m_eCurrentCameraType && (speaker == m_nLastSpeakerNo || type == EPSECONVERSATION_CAM_TYPE_EVERYONE))
    return nullptr;
  // Checked before the type is recorded, so m_eCurrentCameraType does not name a shot that was
  // never set up.
  if (!CameraOf(m_pxConversationCameraNode)) return nullptr;
  if (type == EPSECONVERSATION_CAM_TYPE_EVERYONE)
    SetUpWideCamera();
  else
    SetUpCloseCamera(speaker, type == EPSECONVERSATION_CAM_TYPE_EXTREME_CLOSE_UP);
  m_eCurrentCameraType = type;
  return m_pxConversationCameraNode;
}

void CConversationManager::SetUpCloseCamera(int i, int boExtreme) {
  CCameraBase* camera = CameraOf(m_pxConversationCameraNode);
  CFWorldNode* node = SpeakerNode(i);
  if (!camera || !node || !node->transform) return;
  const float size = SpeakerSize(i);
  float focus[4];
  SpeakerFocus(i, size, focus);
  // The distance at which the scaled size spans half the view angle. With a 90 degree field of
  // view the tangent is 1, so a size of 50 puts the camera 50 units away, or 30 for the extreme
  // shot.
  const float distance = size * (boExtreme ? kExtremeCloseUpScale : 1.0f) / tanf(camera->m_xCurrentState.fFoV * kDegreesToRadians * 0.5f);
  TBMatrix turn;
  bmVanillaQuatToMatrix33(turn, node->transform->orientation);
  // The third row of the speaker's rotation is the axis along which the camera is moved off the
  // focus.
  float direction[4] = {turn[2][0] * distance, turn[2][1] * distance, turn[2][2] * distance, 1.0f};
  float position[4] = {focus[0] + direction[0], focus[1] + direction[1], focus[2] + direction[2], 1.0f};
  PlaceCamera(camera, position, direction);
}

void CConversationManager::SetUpWideCamera() {
  // With a single speaker there is no pair to frame: that speaker's close shot instead.
  if (m_nNoOfSpeakers < 2) {
    SetUpCloseCamera(0, 0);
    return;
  }
  CCameraBase* camera = CameraOf(m_pxConversationCameraNode);
  if (!camera) return;
  float best = 0.0f, from[4] = {0, 0, 0, 1}, to[4] = {0, 0, 0, 1};
  for (int i = 0; i < m_nNoOfSpeakers; ++i)
    for (int j = i + 1; j < m_nNoOfSpeakers; ++j) {
      const float sizeI = SpeakerSize(i), sizeJ = SpeakerSize(j);
      float a[4], b[4];
      SpeakerFocus(i, sizeI, a);
      SpeakerFocus(j, sizeJ, b);
      // The span includes both sizes: speakers 100 apart with sizes of 50 each give 200. Height
      // differences are ignored.
      const float span = FastHorizontalDistance(b[0] - a[0], b[2] - a[2]) + sizeI + sizeJ;
      // Starting from 0 with >= means a pair is taken even at zero span; on a tie the later pair
      // wins.
      if (span >= best) {
        best = span;
        memcpy(from, a, sizeof from);
        memcpy(to, b, sizeof to);
      }
    }
  const float half[3] = {(to[0] - from[0]) * 0.5f, (to[1] - from[1]) * 0.5f, (to[2] - from[2]) * 0.5f};
  const float middle[3] = {from[0] + half[0], from[1] + half[1], from[2] + half[2]};
  // half x up (0, 1, 0)
  float direction[4] = {-half[2], 0.0f, half[0], 1.0f};
  // The direction is level and at right angles to the pair, its side set by the speakers' index
  // order. For half = (50, 0, 0) it is (0, 0, 50); with a span of 200 and a 90 degree view it is
  // rescaled to (0, 0, 66.6).
  const float length = sqrtf(direction[0] * direction[0] + direction[2] * direction[2]);
  const float distance = best * kWideShotScale / tanf(camera->m_xCurrentState.fFoV * kDegreesToRadians * 0.5f);
  // Two speakers at the same horizontal spot give a length of 0, which must not be divided by.
  if (length > 0.0f) direction[0] *= distance / length, direction[2] *= distance / length;
  const float position[4] = {middle[0] + direction[0], middle[1] + direction[1], middle[2] + direction[2], 1.0f};
  PlaceCamera(camera, position, direction);
}
