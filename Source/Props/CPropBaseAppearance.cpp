// How a prop looks: its render passes, the outline that follows its size on screen, the environment
// map with its tint, animation, shimmer and orientation styles, the alpha edge, texture scrolling while
// drawing, and its alpha from the fader.
#include <math.h>
#include <string.h>

#include "CFadePropMesh.h"
#include "CPropBase.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Effects/Graphics.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/GameServices.h"
#include "bActor/actorInstance.h"
#include "bActor/actorLight.h"
#include "bCollision/body.h"
#include "bCollision/collGeometry.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/vector.h"
#include "feCore/CFRenderParms.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldSector.h"

// Lays out the actor's render stages once in BuildRenderPasses; from then on UpdateAppearance
// adjusts their parameters per frame and RenderPass draws with them. Update runs the base first,
// drops the cached camera direction, advances the appearance and last puts the fader's alpha on
// the actor. RenderPass changes renderer-wide state (ambient light, environment matrix, texture
// callback, depth writes) and puts it back after the base draw, so nothing in between may return
// early. The tint is applied during the draw by EnvMapTextureSetCallback, which leaves the
// previous ambient light in globals for RenderPass to restore.
const float PROP_BASE_OUTLINE_THICKNESS_MAX_FACTOR = 4.0f;
const float PROP_BASE_OUTLINE_THICKNESS_MIN_SIZE = 0.02f;
const float PROP_BASE_OUTLINE_THICKNESS_MAX_SIZE = 0.14f;
const float PROP_BASE_OUTLINE_OFF_THRESHOLD = 0.02f;
unsigned int g_outlineAlphaThresh = 8;
const float SPECULAR_MAP_DIST_TO_ANGLE = 0.0025f;
const float SPECULAR_MAP_CAMERA_DIR_BIAS = 0.1f;
const float vLightDir[4] = {0.0f, 0.0f, 1.0f, 1.0f};
int g_boAmbientChanged = 0;
int g_nAmbientR = 0, g_nAmbientG = 0, g_nAmbientB = 0;

static const float kOutlineSizeUpdateInterval = 0.25f;
static const float kDistanceFadeTime = 0.25f;
static const float kAlphaSnap = 0.999f;
static const float kPi = 3.14159265f;

// The radius of the body's collision geometry, when the prop has a body with one.
static bool BodyRadius(const CPropBase* prop, float* radius) {
  // On false the radius is left untouched, so the caller supplies its own fallback.
  if (prop->simObjectType != EFSIMOBJECT_BODY || !prop->body || !prop->body->collision) return false;
  *radius = prop->body->collision->boundingRadius;
  return true;
}

// --- Render passes ------------------------------------------------------------------------------------

void CPropBase::BuildRenderPasses(CFMode_World* world) {
  CECPropBase* info = PropInfo();
  // A class with none of the three effects gets no render parms at all, which is why the other
  // methods test renderParms for null before using it.
  if (!info->outlineThickness && !info->envMapAlpha && !info->alphaEdge) return;
  CFRenderParms* parms = new ("File", 0, 0x1001) CFRenderParms();
  if (!parms) return;
  parms->SetRenderMode_Normal(0);
  actorResource->SetRenderParms(parms);
  if (info->zOnlyMode) parms->SetRenderMode_ZOnly(0);
  // Stage 0 is taken by the normal or depth-only pass, and next is the first free stage after it.
  // With depth-only, alpha edge, environment map and outline all on, the stages are 0, 1, 2 and 3;
  // without depth-only the alpha edge replaces the normal pass and they are 0, 1 and 2.
  int next = 1;
  if (info->alphaEdge) {
    static const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Kept in a member because UpdateAppearance and RenderPass later write into this stage's
    // parameters.
    m_nAlphaEdgeStage = info->zOnlyMode ? 1 : 0;
    if (info->zOnlyMode) next = 2;
    parms->SetRenderMode_AlphaEdge(m_nAlphaEdgeStage, info->alphaEdgeMin, info->alphaEdgeMax, 0, identity);
  }
  if (info->envMapAlpha) {
    // The class's own texture wins over the one of the world's sector. With neither, next does not
    // move, so the outline takes the stage the environment map would have had and no gap is left.
    CFTextureResource* texture = static_cast<CFTextureResource*>(info->envMapTexture.clientPtr);
    if (!texture && world && world->worldSector)
      if (CECWorldSector* sector = dynamic_cast<CECWorldSector*>(world->worldSector->entityClass))
        texture = static_cast<CFTextureResource*>(sector->environmentMap.clientPtr);
    if (texture) {
      parms->SetRenderMode_EnvironmentMap(next++, texture, PropEnumValue(info->envMapMode), info->envMapAlpha, 0, 0);
      m_pxEnvMapTextureResource = texture;
    }
  }
  if (info->outlineThickness != 0.0f) {
    m_xLOD.Init(PROP_BASE_OUTLINE_THICKNESS_MAX_FACTOR, 1.0f, PROP_BASE_OUTLINE_THICKNESS_MIN_SIZE,
                PROP_BASE_OUTLINE_THICKNESS_MAX_SIZE, kOutlineSizeUpdateInterval, 1);
    // The outline is sized from the collision geometry where the prop has a body, and from the
    // node's bounding radius otherwise.
    if (!BodyRadius(this, &m_xLOD.m_fRadius)) m_xLOD.m_fRadius = boundingRadius;
    m_nOutlineStage = next;
    // SetOutlineRenderMode works through the actor's renderParms and m_nOutlineStage, so the parms
    // must be attached and the stage chosen before this call.
    SetOutlineRenderMode(1.0f);
  }
  actorResource->PrepareRenderModes();
  parms->Release();
}

// The thickness given to the renderer is the class's value times the multiplier: a class thickness
// of 2 with a multiplier of 4 gives 8. Calling it again overwrites the same stage, so it can run
// per frame. It does nothing, and leaves m_boOutlineOn alone, when the class has no outline.
void CPropBase::SetOutlineRenderMode(float i_fThicknessMul) {
  CECPropBase* info = PropInfo();
  if (!actorResource || !actorResource->renderParms || !info || info->outlineThickness == 0.0f) return;
  m_boOutlineOn = 1;
  actorResource->renderParms->SetRenderMode_Outlined(m_nOutlineStage, info->outlineThickness * i_fThicknessMul, 0, 0, 0,
                                                     127, g_outlineAlphaThresh);
}

// Empties only the outline's stage; the stages before it keep their numbers. m_boOutlineOn follows
// the stage so that UpdateAppearance clears it once and not on each frame the prop stays small.
void CPropBase::ClearOutlineRenderMode() {
  if (!actorResource || !actorResource->renderParms) return;
  actorResource->renderParms->SetRenderMode_None(m_nOutlineStage);
  m_boOutlineOn = 0;
}

// --- Per frame ----------------------------------------------------------------------------------------

// The offset moved on by the rate over the frame, brought back into [-1, 1].
static void Scroll(float& offset, float rate) {
  if (rate == 0.0f) return;
  // An offset of 0.9 moved by 0.3 becomes 1.2 and is brought back to 0.2. The single correction is
  // enough for a step of up to 1 per frame.
  offset += rate * CFSystem::deltaTSeconds;
  if (offset > 1.0f) offset -= 1.0f;
  else if (offset < -1.0f) offset += 1.0f;
}

void CPropBase::UpdateAppearance(CECPropBase* info) {
  Scroll(m_fTextureUScroll, info->textureUScroll);
  Scroll(m_fTextureVScroll, info->textureVScroll);
  if (info->outlineThickness != 0.0f && info->autoAdjustOutlineThickness) {
    // In a cutscene the outline keeps the plain class thickness, and the size on screen is not
    // consulted.
    if (m_boInCutscene) {
      SetOutlineRenderMode(1.0f);
    } else if (transform) {
      m_xLOD.Update(transform->position, m_boForceLODUpdate);
      // A forced update is a one-time request, used up by the call above.
      m_boForceLODUpdate = 0;
      // Below this size the outline is switched off; from it upwards the level-of-detail value
      // multiplies the class thickness, which also brings back an outline that was off.
      if (m_xLOD.m_fSizeOnScreen < PROP_BASE_OUTLINE_OFF_THRESHOLD) {
        if (m_boOutlineOn) ClearOutlineRenderMode();
      } else {
        SetOutlineRenderMode(m_xLOD.m_fValue);
      }
    }
  }
  // The distance fade sets the camera fade direction anew each frame, so it stands aside when the
  // prop fades in front of the camera.
  if (!m_boFadeInFrontOfCamera && m_boFadesAtDistance) UpdateDistanceFade();
  if (info->envMapAnimSpeed != 0.0f) m_fEnvMapAnimTimer += CFSystem::deltaTSeconds * info->envMapAnimSpeed;

  // A nonzero rate is what marks a tint transition as running; there is no separate flag.
  if (m_fEnvMapColDeltaT != 0.0f) {
    m_fEnvMapColT += m_fEnvMapColDeltaT * CFSystem::deltaTSeconds;
    // The end copies the target exactly, so no rounding from the blend remains, and clearing the
    // rate stops the transition. Only red, green and blue are written here and in the blend.
    if (m_fEnvMapColT >= 1.0f) {
      m_xEnvMapCol.r = m_xEnvMapColTarget.r, m_xEnvMapCol.g = m_xEnvMapColTarget.g, m_xEnvMapCol.b = m_xEnvMapColTarget.b;
      m_fEnvMapColDeltaT = m_fEnvMapColT = 0.0f;
    } else {
      // A sine ease that starts and ends slowly: progress 0.25 gives a weight of about 0.146, 0.5
      // gives 0.5 and 0.75 about 0.854.
      const float s = sinf((m_fEnvMapColT - 0.5f) * kPi) * 0.5f + 0.5f;
      // The two weights are 16-bit fractions that add up to 65536, so a blend of two byte values
      // stays within a byte. At progress 0.25, k is 9597, and a channel going from 0 to 255 reads
      // 37.
      const int k = (int)(s * 65536.0f);
      m_xEnvMapCol.r = (unsigned char)((m_xEnvMapColTarget.r * k + m_xEnvMapColStart.r * (65536 - k)) >> 16);
      m_xEnvMapCol.g = (unsigned char)((m_xEnvMapColTarget.g * k + m_xEnvMapColStart.g * (65536 - k)) >> 16);
      m_xEnvMapCol.b = (unsigned char)((m_xEnvMapColTarget.b * k + m_xEnvMapColStart.b * (65536 - k)) >> 16);
    }
  }
  if (m_fEnvMapRotateSpeed != 0.0f) {
    m_fEnvMapRotate += m_fEnvMapRotateSpeed * CFSystem::deltaTSeconds;
    // The shimmer ends after one full unit in either direction. The angle goes back to 0, which
    // CalculateEnvMapMatrix takes as no turn.
    if (m_fEnvMapRotate < -1.0f || m_fEnvMapRotate > 1.0f) m_fEnvMapRotate = m_fEnvMapRotateSpeed = 0.0f;
  }
  if (info->alphaEdge && info->alphaEdgeVariationTime != 0.0f) {
    m_fAlphaEdgeTimer += CFSystem::deltaTSeconds;
    // The weight swings between 0 and 1, with a full cycle of twice the variation time. With a
    // time of 2 it is 0.5 at the start, 1 after 1 second and 0 after 3, moving the edge between
    // the class's first and second pair of limits.
    const float w = (sinf(m_fAlphaEdgeTimer * kPi / info->alphaEdgeVariationTime) + 1.0f) * 0.5f;
    const float lo = info->alphaEdgeMin * (1.0f - w) + info->alphaEdgeMin2 * w;
    const float hi = info->alphaEdgeMax * (1.0f - w) + info->alphaEdgeMax2 * w;
    CFRenderParms* parms = actorResource ? actorResource->renderParms : nullptr;
    // The stage is checked first because its parameters belong to the alpha edge only while it is
    // in that mode.
    if (parms && parms->renderModes[m_nAlphaEdgeStage] == BACTRENDERMODE_ALPHAEDGE) {
      parms->renderParms[m_nAlphaEdgeStage].alphaEdge.min = (int)lo;
      // The two limits are blended separately, so the upper one is held at or above the lower.
      parms->renderParms[m_nAlphaEdgeStage].alphaEdge.max = (int)(lo > hi ? lo : hi);
      parms->valid.Refresh();
    }
  }
}

// Needs a fader. Update passes true, which skips the work when the alpha has not changed;
// LoadFadeStatus passes false, which sets the alpha and rebuilds the render flags in any case.
void CPropBase::ApplyFadeAlpha(bool snapAndCompare) {
  m_pxFadeManager->Update();
  float alpha = m_pxFadeManager->GetCalculatedActorAlpha();
  // Opacity is tested below and in RenderPass against exactly 1. Without the snap a fade resting
  // at 0.9995 would keep the prop out of the midground pass and drawn without depth writes.
  if (snapAndCompare && alpha > kAlphaSnap) alpha = 1.0f;
  if (!actorResource || (snapAndCompare && actorResource->fActorAlpha == alpha)) return;
  actorResource->fActorAlpha = alpha;
  actorResource->RefreshRenderPassFlags();
  SetPollingFlags(alpha == 1.0f ? FFLAGBIT(4) : 0, FFLAGBIT(4));  // renderMidground only while opaque
  // The render lists of the node's type are rebuilt (SetPollingFlags marks the sector and the world).
  if (sector) sector->dirtyNodePolls |= 1u << (31 - type);
}

// --- Fades --------------------------------------------------------------------------------------------

void CPropBase::UpdateDistanceFade() {
  CECPropBase* info = PropInfo();
  if (!info) return;
  // Both sides are compared as squares, which saves a root. A fade distance of 10 gives a limit of
  // 100; a prop at distance 12 (144) fades out when the class fades beyond the distance and fades
  // in when it fades within it. Exactly on the limit, both kinds fade out.
  const float limit = info->fadeDistance * info->fadeDistance;
  const bool fadeOut = info->greaterThanDistance ? sqrCurRenderDistance >= limit : sqrCurRenderDistance <= limit;
  FadeCameraAlpha(fadeOut ? 1 : 0, kDistanceFadeTime);
}

static bool FaderLive(const CFadePropMesh* fader) { return fader && fader->m_boInitialised; }

void CPropBase::FadeMeshAlpha(float i_fTargetAlpha, float i_fFadeTime) {
  // The request is dropped, not kept for later, when there is no initialised fader; the next two
  // methods do the same.
  if (FaderLive(m_pxFadeManager)) m_pxFadeManager->FadeActorAlpha(i_fTargetAlpha, i_fFadeTime);
}

void CPropBase::AlterMeshAlphaByAmount(float i_fAmount, float i_fFadeTime) {
  if (FaderLive(m_pxFadeManager)) m_pxFadeManager->AlterActorAlphaByAmount(i_fAmount, i_fFadeTime);
}

void CPropBase::FadeCameraAlpha(int i_boFadeDown, float i_fFadeTime) {
  if (FaderLive(m_pxFadeManager)) m_pxFadeManager->FadeCameraAlpha(i_boFadeDown, i_fFadeTime);
}

// A prop without an actor reads as fully transparent.
float CPropBase::GetCurentAlpha() { return actorResource ? actorResource->fActorAlpha : 0.0f; }

// --- Environment map ----------------------------------------------------------------------------------

void CPropBase::EnvMapColourFlash(TFColour* i_xFlashCol, float i_fDuration) {
  m_xEnvMapColStart = *i_xFlashCol;
  // The tint as it stands at the call is the colour the flash returns to. The flash colour itself
  // shows from the next UpdateAppearance on.
  m_xEnvMapColTarget = m_xEnvMapCol;
  m_fEnvMapColT = 0.0f;
  // The rate is progress per second, so a duration of 0.5 gives 2 and the transition ends after
  // half a second.
  m_fEnvMapColDeltaT = 1.0f / i_fDuration;
}

void CPropBase::EnvMapColourFade(TFColour* i_xTargetCol, float i_fDuration) {
  // Starting from the current tint means a fade begun during another transition continues without
  // a jump.
  m_xEnvMapColStart = m_xEnvMapCol;
  m_xEnvMapColTarget = *i_xTargetCol;
  m_fEnvMapColT = 0.0f;
  m_fEnvMapColDeltaT = 1.0f / i_fDuration;
}

void CPropBase::EnvMapShimmer(float i_fDuration, int i_nAxis) {
  m_nEnvMapRotateAxis = i_nAxis;
  m_fEnvMapRotateSpeed = 1.0f / i_fDuration;
}

// The frame whose rows are U, S = F x U and F = -n for the direction d (n = d normalised).
static void FrameFromDirection(TBMatrix m, const float* d) {
  float n[4];
  bmVanillaVectorNorm(n, d);
  const float f[3] = {-n[0], -n[1], -n[2]};
  // U is horizontal and at right angles to n, since the products of its two parts cancel. For d =
  // (0, 0, 1) the rows come out as U = (-1, 0, 0), S = (0, 1, 0) and F = (0, 0, -1).
  float u[4] = {-n[2], 0.0f, n[0], 0.0f};
  // For a nearly vertical direction the first choice of U shrinks towards zero and cannot be
  // normalised reliably, so one across the X axis is used. The test reads d before normalising, so
  // d should have unit length.
  if (fabsf(d[1]) > 0.999f) u[0] = 0.0f, u[1] = -n[2], u[2] = n[1];
  bmVanillaVectorNorm(u, u);
  const float s[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
  for (int i = 0; i < 3; ++i) m[0][i] = u[i], m[1][i] = s[i], m[2][i] = f[i], m[3][i] = 0.0f;
  m[0][3] = m[1][3] = m[2][3] = 0.0f;
  m[3][3] = 1.0f;
}

// The first directional or spot light of the rig that lights the prop; null without one.
static CFWorldNodeLight* SpecularLight(CPropBase* prop, CFMode_World* world) {
  TFLightingRig* rig = world->globalLightingRig;
  // The prop's own rig counts only with the override flag set; its influential lights are worked
  // out for this prop before the list is scanned.
  if (prop->propFlags.overrideWorldLighting && prop->lightingRig) {
    rig = prop->lightingRig;
    world->GetMostInfluentialLights(prop, rig, prop->lightGroups, nullptr);
  }
  if (!rig) return nullptr;
  for (int i = 0; i < rig->noofLights; ++i) {
    CFWorldNodeLight* light = rig->lights[i].lightPtr;
    // CalculateEnvMapMatrix uses the light's direction, so other kinds of light are passed over,
    // as are empty slots.
    if (light && (light->lightType == BLIGHTTYPE_DIRECTIONAL || light->lightType == BLIGHTTYPE_SPOT)) return light;
  }
  return nullptr;
}

// A result of 1 makes RenderPass put the default matrix back after the draw. A new style must
// therefore return 1 if it writes bEnvTextureMatrix, and leave the matrix alone when it returns 0.
int CPropBase::CalculateEnvMapMatrix() {
  CECPropBase* info = PropInfo();
  if (!info) return 0;
  TBMatrix m;
  switch (PropEnumValue(info->envMapStyle)) {
    case EPSEENV_MAP_STYLE_SPECULAR: {
      CFMode_World* world = m_pxWorld ? (CFMode_World*)m_pxWorld : (CFMode_World*)g_globalData.m_pxCurrentLevel;
      if (!world || world->manageLights != EFLIGHTMANAGEMENT_FULL || !transform) return 0;
      CFWorldNodeLight* light = SpecularLight(this, world);
      if (!light) return 0;
      baSetEnvTextureMatrixForSpecular(light->direction, transform->position, SPECULAR_MAP_CAMERA_DIR_BIAS);
      return 1;
    }
    case EPSEENV_MAP_STYLE_REFLECTION:
      bmGCMatMultiply44(bEnvTextureMatrix, bViewInfo.invRotMatrix);
      return 1;
    case EPSEENV_MAP_STYLE_FAKE_CAMERA_MOVEMENT: {
      const CGameDisplay* display = g_globalData.m_pxGameDisplay;
      float angle = (display ? display->m_fEnvMapValue : 0.0f) * SPECULAR_MAP_DIST_TO_ANGLE * info->envMapFakeMovement;
      if (angle != 0.0f) {
        const float turn = 2.0f * kPi;
        // Takes off whole turns and keeps the sign. A display value of 2800 with a class factor of
        // 1 gives an angle of 7, which becomes about 0.717; -7 becomes about -0.717.
        const float k = floorf(fabsf(angle) / turn);
        angle = angle > 0.0f ? angle - k * turn : angle + k * turn;
      }
      float d[4] = {vLightDir[0], vLightDir[1], vLightDir[2], vLightDir[3]};
      bmVanillaVectorRotateY(d, angle);
      FrameFromDirection(m, d);
      bmGCMatMultiply44(bEnvTextureMatrix, bDefaultEnvTextureMatrix, m);
      return 1;
    }
    case EPSEENV_MAP_STYLE_IGNORE_CAMERA_ANGLE: {
      CalcDirToCentre();
      float d[4];
      bmGCMatMultiply33Vector2(d, bViewInfo.worldToView, m_vDirToCentre);
      d[3] = 1.0f;
      if (m_fEnvMapRotate != 0.0f) {
        const float r = m_fEnvMapRotate;
        // Eases the shimmer so the turn starts and stops gently: an angle of 0.25 gives about
        // 0.073 of a turn, 0.5 gives half a turn, 0.75 about 0.927 and 1 a whole one. The two
        // halves meet at 0.5.
        const float w = sinf((r - 0.5f) * kPi) * 0.5f + 0.5f;
        const float a = r < 0.5f ? 2.0f * w * r : 1.0f - 2.0f * (1.0f - w) * (1.0f - r);
        if (m_nEnvMapRotateAxis == 0) bmVanillaVectorRotateX(d, a * 2.0f * kPi);
        else bmVanillaVectorRotateY(d, a * 2.0f * kPi);
      }
      FrameFromDirection(m, d);
      TBMatrix t;
      // The transpose of a pure rotation is its inverse; this style uses the inverse frame, while
      // the fake camera movement uses the frame as it is.
      bmGCMatTranspose(t, m);
      bmGCMatMultiply44(bEnvTextureMatrix, bDefaultEnvTextureMatrix, t);
      return 1;
    }
    default:
      return 0;
  }
}

int CPropBase::EnvMapTextureSetCallback(_TBTexture*, int, void* pContext) {
  CPropBase* prop = static_cast<CPropBase*>(pContext);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (prop && level && level->lightingContext) {
    // The callback may run more than once in a draw. Only the first run saves the ambient light,
    // since after it the current value is already the tint.
    if (!g_boAmbientChanged) {
      g_nAmbientR = bAmbientLight[0], g_nAmbientG = bAmbientLight[1], g_nAmbientB = bAmbientLight[2];
      g_boAmbientChanged = 1;
    }
    level->SetLightingRig(nullptr);
    baSetAmbientLight(prop->m_xEnvMapCol.r, prop->m_xEnvMapCol.g, prop->m_xEnvMapCol.b);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
  }
  return 1;
}

// The vector runs from the prop's centre to the camera. Update clears the valid flag, so the draws
// that follow an update share one result.
void CPropBase::CalcDirToCentre() {
  if (m_boDirToCentreValid) return;
  float centre[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (m_pxCentreNode && m_pxCentreNode->nodeInstance && actorResource) {
    actorResource->GetNodeInfo(m_pxCentreNode, centre, nullptr, nullptr);
    centre[3] = 1.0f;
  } else {
    // The box is in the prop's own space, so its middle goes through the transform: a box from
    // (-1, 0, -1) to (1, 2, 1) gives (0, 1, 0) before it. The fourth component of 1 lets the
    // translation count.
    for (int i = 0; i < 3; ++i) centre[i] = (bounds.min[i] + bounds.max[i]) * 0.5f;
    if (transform) {
      TBMatrix m;
      transform->GetMatrix(m);
      bmGCMatMultiplyVector(m, centre);
    }
  }
  float toCamera[4] = {bViewInfo.position[0] - centre[0], bViewInfo.position[1] - centre[1],
                       bViewInfo.position[2] - centre[2], 1.0f};
  bmVanillaVectorNorm(m_vDirToCentre, toCamera);
  m_vDirToCentre[3] = 1.0f;
  m_boDirToCentreValid = 1;
}

// --- Drawing ------------------------------------------------------------------------------------------

void CPropBase::RenderPass(TFRoomViewInfo* roomView, bool foreground) {
  CECPropBase* info = PropInfo();
  const bool alphaOnly = info && info->alphaChannelOnly;
  if (alphaOnly) {
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 16, 0);
    // Both states are set before they are locked, and the locks hold through the base draw until
    // the end of the method.
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdLockRenderState(BDRENDERSTATE_FRAMEWRITE);
    bdLockRenderState(BDRENDERSTATE_ZWRITE);
  }
  const bool scroll = m_fTextureUScroll != 0.0f || m_fTextureVScroll != 0.0f;
  if (scroll) UtilEnableTextureScroll(m_fTextureUScroll, m_fTextureVScroll);
  int matrixChanged = 0;
  _TBTexture* envTexture = nullptr;
  // Texture scrolling and the environment map exclude each other: while either offset is nonzero,
  // the map's matrix and callback are not set up.
  if (info && info->envMapAlpha && !scroll) {
    matrixChanged = CalculateEnvMapMatrix();
    if (m_pxEnvMapTextureResource && m_pxEnvMapTextureResource->texturePtr) {
      envTexture = m_pxEnvMapTextureResource->texturePtr;
      m_pxEnvMapTextureResource->SetFrameByTime(m_fEnvMapAnimTimer);
      // With the slot emptied, the environment texture has to be set again during the draw, and
      // that is when the callback applies the tint.
      bdSetTexture(0, nullptr);
      bdSetTextureCallback(envTexture, EBTEXTURECALLBACK_SET, EnvMapTextureSetCallback, this);
      if (foreground && !propFlags.isDynamicLit) baSetAmbientLight(127, 127, 127);
    }
  }
  bool depthLocked = false;
  // A translucent prop must not write depth, or it would hide what is drawn behind it later. A
  // depth-only first stage is the exception, as writing depth is its whole purpose.
  if (foreground && actorResource && actorResource->fActorAlpha < 1.0f &&
      !(actorResource->renderParms && actorResource->renderParms->renderModes[0] == BACTRENDERMODE_ZONLY)) {
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdLockRenderState(BDRENDERSTATE_ZWRITE);
    depthLocked = true;
  }
  if (foreground && info && info->alphaEdge) {
    CalcDirToCentre();
    CFRenderParms* parms = actorResource ? actorResource->renderParms : nullptr;
    if (parms && parms->renderModes[m_nAlphaEdgeStage] == BACTRENDERMODE_ALPHAEDGE) {
      // The edge is computed against the direction to the camera, which changes as either moves,
      // so it is handed over before each foreground draw.
      memcpy(parms->renderParms[m_nAlphaEdgeStage].alphaEdge.userVector, m_vDirToCentre, sizeof(TBVector));
      parms->valid.Refresh();
    }
  }
  if (foreground) CFWorldNodeSimulationObject::Render_Foreground(roomView);
  else CFWorldNodeSimulationObject::Render_Midground(roomView);
  // Set only if the callback ran; clearing it lets the next prop's draw save the ambient light
  // afresh.
  if (g_boAmbientChanged) {
    g_boAmbientChanged = 0;
    baSetAmbientLight(g_nAmbientR, g_nAmbientG, g_nAmbientB);
  }
  if (depthLocked) bdUnlockRenderState(BDRENDERSTATE_ZWRITE);
  // The matrix is global, so a prop drawn later would otherwise inherit this one's environment
  // mapping.
  if (matrixChanged) memcpy(bEnvTextureMatrix, bDefaultEnvTextureMatrix, sizeof(TBMatrix));
  // The callback names this prop: it must not outlive the draw (the texture may be drawn by others).
  if (envTexture) bdSetTextureCallback(envTexture, EBTEXTURECALLBACK_SET, nullptr, nullptr);
  if (scroll) UtilDisableTextureScroll();
  if (alphaOnly) {
    bdUnlockRenderState(BDRENDERSTATE_FRAMEWRITE);
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
    bdUnlockRenderState(BDRENDERSTATE_ZWRITE);
  }
}

void CPropBase::Render_Midground(TFRoomViewInfo* roomView) { RenderPass(roomView, false); }
void CPropBase::Render_Foreground(TFRoomViewInfo* roomView) { RenderPass(roomView, true); }

void CPropBase::Update() {
  CFWorldNodeSimulationObject::Update();
  // The prop or the camera may have moved since the last frame, so the direction is worked out
  // again on first use.
  m_boDirToCentreValid = 0;
  if (CECPropBase* info = PropInfo()) UpdateAppearance(info);
  // Comes after UpdateAppearance because the distance fade there gives the fader its direction,
  // and this call advances the fader and applies the result.
  if (FaderLive(m_pxFadeManager)) ApplyFadeAlpha(true);
}
