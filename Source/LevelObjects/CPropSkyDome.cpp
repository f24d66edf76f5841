// The sky dome (see the header).
#include "CPropSkyDome.h"

#include <math.h>
#include <string.h>

#include "Effects/CFireEffect.h"
#include "Effects/Graphics.h"
#include "Effects/CLightningSkyEffect.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "bActor/actorLight.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFCamera.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldSector.h"

namespace {
// Draws the sky as a stack of camera-centred layers and keeps their spin, texture scroll and
// ambient light up to date. The first fixup pass creates the layer resources and the lighting
// context from the entity class, the update advances angles and scrolls, and the background pass
// draws the layers in index order. Lightning and fire effects are drawn by the dome between the
// layers. While drawing, the dome may swap its own lighting context into the level, and it puts
// the previous one back after the last layer.
const float kPi = 3.14159265358979f, kTwoPi = 6.28318530717959f;
const float kDegreesToRadians = kPi / 180.0f;
const signed char kDomePriority = -96;
const float kFullAmbient = 127.0f;
const unsigned int kClearAlphaOnly = 8;

// Brings an angle into [-pi, pi] by whole turns: 3.5 becomes about -2.78.
float WrapPi(float a) {
  while (a > kPi) a -= kTwoPi;
  while (a < -kPi) a += kTwoPi;
  return a;
}
}  // namespace

// --- One layer -------------------------------------------------------------------------------------

CSkyBoxResource::CSkyBoxResource(unsigned int i_uPakNameCRC, unsigned int i_uMeshCRC)
    : CFResource(i_uPakNameCRC, i_uMeshCRC, EFRESCLIENT_ACTOR), m_fTextureUScroll(0.0f), m_fTextureVScroll(0.0f),
      m_boHasInstance(0) {
  memset(&m_skyBox, 0, sizeof m_skyBox);
  m_vRotation[0] = m_vRotation[2] = 0.0f;
  m_vRotation[1] = (float)bmVanillaRand() / 32768.0f * kTwoPi;  // layers start at their own angle
  m_vRotation[3] = 1.0f;
}

CSkyBoxResource::~CSkyBoxResource() {
  // Frees the instance only if Unload has not already done so.
  if (m_boHasInstance) baFreeActorInstance(&m_skyBox);
}

void CSkyBoxResource::Orient() {
  // The angles are the lasting values; the quaternion is rebuilt from them before each draw.
  bmVanillaEulerToQuatZXY(m_skyBox.orientation, m_vRotation[0], m_vRotation[1], m_vRotation[2]);
}

int CSkyBoxResource::Load(_TBPackageIndex* i_pxPakIndex) {
  CFResource::Load(i_pxPakIndex);
  if (!actorPtr) return 0;
  // The flag keeps a repeated load from making a second instance. If the instance cannot be made
  // the load still returns 1, and Render then draws nothing.
  if (!m_boHasInstance && baInitActorInstance(&m_skyBox, actorPtr, 0, 0)) m_boHasInstance = 1;
  if (m_boHasInstance) Orient();
  return 1;
}

void CSkyBoxResource::Unload() {
  // The instance goes before the base unload, because it was made from the actor that the resource
  // holds. Clearing the flag prevents a second free in the destructor and lets a later load make a
  // new instance.
  if (m_boHasInstance) baFreeActorInstance(&m_skyBox);
  m_boHasInstance = 0;
  CFResource::Unload();
}

void CSkyBoxResource::IncRotation(float i_fRotInc) {
  float& y = m_vRotation[1];
  // Whole turns are taken off so that the angle stays small however long the level runs: 6.2 + 0.2
  // becomes about 0.117.
  y += i_fRotInc;
  while (y > kTwoPi) y -= kTwoPi;
  while (y <= 0.0f) y += kTwoPi;
}

void CSkyBoxResource::IncUVs(float i_fU, float i_fV) {
  for (float* s : {&m_fTextureUScroll, &m_fTextureVScroll}) {
    *s += s == &m_fTextureUScroll ? i_fU : i_fV;
    // Dropping a whole unit keeps the fraction: 0.9 + 0.3 gives 0.2. Only one unit is taken off
    // per call, so the range holds for steps of at most 1 either way.
    if (*s > 1.0f) *s -= 1.0f;
    if (*s < -1.0f) *s += 1.0f;
  }
}

void CSkyBoxResource::Render() {
  if (!m_boHasInstance) return;
  // Taking the view's position at every draw keeps the layer centred, so the camera can never get
  // nearer to the sky.
  memcpy(m_skyBox.position, bViewInfo.position, sizeof m_skyBox.position);
  Orient();
  const bool scroll = m_fTextureUScroll != 0.0f || m_fTextureVScroll != 0.0f;
  if (scroll) UtilEnableTextureScroll(m_fTextureUScroll, m_fTextureVScroll);
  baPrepActorInstance(&m_skyBox, 0);
  if (m_skyBox.bbVisible) baDrawActorInstance(&m_skyBox, 7);
  // Switched off again so that whatever is drawn next does not scroll too.
  if (scroll) UtilDisableTextureScroll();
}

// --- The dome --------------------------------------------------------------------------------------

CPropSkyDome::CPropSkyDome()
    : m_pxSkyBox{}, m_pxLightningSkyEffect(nullptr), m_pxFireEffect(nullptr), m_pxPrevLightingContext(nullptr),
      m_pxLightingContext(nullptr), m_boLightingActive(0), m_fPreviousCameraRotation(-1.0f) {
  // Drawn in the background pass only, and always.
  pollFlags.testVisibility = 0;
  pollFlags.renderMidground = 0;
  pollFlags.renderForeground = 0;
  pollFlags.renderBackground = 1;
  pollFlags.visibleThisFrame = 1;
}

CPropSkyDome::~CPropSkyDome() {
  for (CSkyBoxResource*& box : m_pxSkyBox)
    if (box) box->Release(), box = nullptr;
  // Deactivated before the delete, as the global would otherwise go on pointing at freed memory.
  if (m_pxLightingContext && fCurrentLightingContext == m_pxLightingContext) m_pxLightingContext->fDeactivate();
  delete m_pxLightingContext;
}

CECSkyDome* CPropSkyDome::SkyInfo() const { return entityClass ? dynamic_cast<CECSkyDome*>(entityClass) : nullptr; }

void CPropSkyDome::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropBase::PostLoadFixup(i_pxWorld, i_nFixupPass);
  const CECSkyDome* info = SkyInfo();
  if (i_nFixupPass != fFirstFixupPassNumber || !info) return;
  backgroundPriority = kDomePriority;
  // Made once, so a repeated fixup neither leaks a context nor replaces the one in use.
  if (!m_pxLightingContext) m_pxLightingContext = new ("File", 0, 0x1001) CFLightingContext("CFLightingContext");
  m_pxLightingContext->SetAmbientColour(info->ambientColour.r, info->ambientColour.g, info->ambientColour.b,
                                        EFCHANGETYPE_INSTANT, 0.0f);
  CFWorldNode* lightning = info->lightningSkyEffect.Node();
  m_pxLightningSkyEffect = lightning ? dynamic_cast<CLightningSkyEffect*>(lightning) : nullptr;
  CFWorldNode* fire = info->fireEffect.Node();
  m_pxFireEffect = fire ? dynamic_cast<CFireEffect*>(fire) : nullptr;
  if (m_pxLightningSkyEffect) {
    // Its background and foreground parts are drawn by the dome, between the layers.
    m_pxLightningSkyEffect->pollFlags.renderBackground = 0;
    m_pxLightningSkyEffect->pollFlags.renderForeground = 0;
    m_pxLightningSkyEffect->pollFlags.renderMidground = 1;
  }
  const unsigned int package = sector ? sector->packageCRC : 0;
  for (int i = 0; i < SKYDOME_LAYERS; ++i) {
    const _TFESkyDomeLayerPSD& layer = info->layers[i];
    // A layer without a mesh leaves its slot null, and the update and draw loops skip null slots.
    // A slot already filled is kept.
    if (!layer.mesh.resourceCrc || m_pxSkyBox[i]) continue;
    CSkyBoxResource* box = new ("File", 0, 0x1001) CSkyBoxResource(package, layer.mesh.resourceCrc);
    // X and Z are a fixed tilt from the data in degrees; Y keeps the starting angle chosen by the
    // constructor.
    box->m_vRotation[0] = layer.xRotation * kDegreesToRadians;
    box->m_vRotation[2] = layer.zRotation * kDegreesToRadians;
    if (feResourceHandler)
      fRegisterResourceClientEx(box, g_globalData.m_pxCurrentLevel, package, package, EFDEPLOYLOCATION_SECTOR, 0);
    m_pxSkyBox[i] = box;
  }
}

void CPropSkyDome::Update() {
  CPropBase::Update();
  const CECSkyDome* info = SkyInfo();
  if (!fCurrentCamera || !info) return;
  if (m_pxLightingContext) m_pxLightingContext->fUpdate(CFSystem::deltaT60ths);
  CFTransform* view = fCurrentCamera->GetViewTransform();
  // The added half turn cancels out in the difference below; it only shifts the angle that is
  // stored.
  const float yaw = (view ? QuatYAngle(view->orientation) : 0.0f) + kPi;
  // The camera's turn this frame, the shorter way round.
  const float turn = m_fPreviousCameraRotation == -1.0f ? 0.0f : WrapPi(m_fPreviousCameraRotation - yaw);
  m_fPreviousCameraRotation = yaw;
  const float dt = CFSystem::deltaTSeconds;
  for (int i = 0; i < SKYDOME_LAYERS; ++i) {
    if (!m_pxSkyBox[i]) continue;
    const _TFESkyDomeLayerPSD& layer = info->layers[i];
    // The spin speed is in degrees per second: 90 at a frame time of 1/30 s adds 3 degrees, about
    // 0.052 radians.
    m_pxSkyBox[i]->IncRotation(layer.rotationSpeed * kDegreesToRadians * dt + layer.cameraRotationModifier * turn * dt);
    m_pxSkyBox[i]->IncUVs(layer.textureUScroll * dt, layer.textureVScroll * dt);
  }
}

void CPropSkyDome::SetAmbientColour(const TFColour* i_pxColour, float i_fFadeTime) {
  if (!m_pxLightingContext || !i_pxColour) return;
  // The context is advanced in sixtieths of a second, so a fade of 2 seconds is passed as 120.
  m_pxLightingContext->SetAmbientColour(i_pxColour->r, i_pxColour->g, i_pxColour->b, EFCHANGETYPE_EASEINOUT,
                                        i_fFadeTime * 60.0f);
}

void CPropSkyDome::RenderCallback_StartBatch(CFMode_World*, void*) {
  // The lock holds for the whole batch, so every start needs its end callback to release it and to
  // pop the fog state.
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdLockRenderState(BDRENDERSTATE_ZWRITE);
  bdPushRenderState(BDRENDERSTATE_DISTANCEFOG, 0, 0);
}

void CPropSkyDome::RenderCallback_EndBatch(CFMode_World*, void*) {
  bdPopRenderState(BDRENDERSTATE_DISTANCEFOG);
  bdUnlockRenderState(BDRENDERSTATE_ZWRITE);
}

void CPropSkyDome::UseOwnLighting() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!m_pxLightingContext || !level) return;
  // Call this at most once per pass: a second call would save the dome's own context as the
  // previous one, and the level's would be lost. Callers check m_boLightingActive first. Without a
  // context or a level the flag stays 0 and nothing has to be restored.
  m_pxPrevLightingContext = level->lightingContext;
  level->SetLightingContext(m_pxLightingContext);
  m_pxLightingContext->fActivate();
  m_boLightingActive = 1;
}

void CPropSkyDome::RenderLayer(int i, TFRoomViewInfo* roomView) {
  // The caller has already checked that the entity class and this layer's resource exist.
  const _TFESkyDomeLayerPSD& layer = SkyInfo()->layers[i];
  // The data counts layers from 1, so an effect set to 0 matches no layer.
  const int number = i + 1;
  const CECSkyDome* info = SkyInfo();
  if (m_pxLightningSkyEffect && info->drawLightningBkgBeforeLayer == number)
    m_pxLightningSkyEffect->Render_Background(roomView);
  bool ambientChanged = false;
  int savedAmbient[3] = {bAmbientLight[0], bAmbientLight[1], bAmbientLight[2]};
  if (layer.useAmbientLight) {
    const float flash = m_pxLightningSkyEffect ? m_pxLightningSkyEffect->m_frontFlashTotalStrength : 0.0f;
    // A flash strength of 255 darkens by 51, while 4 truncates to 0 and changes nothing.
    const int darken = flash != 0.0f ? (int)(flash * SKYDOME_LIGHTNING_DARKEN_FACTOR) : 0;
    if (darken != 0 && !m_boLightingActive) UseOwnLighting();
    if (darken != 0) {
      int c[3];
      // Clamped at zero: with a darkening of 51, an ambient of 127 becomes 76 and one of 40
      // becomes 0.
      for (int k = 0; k < 3; ++k) c[k] = savedAmbient[k] - darken < 0 ? 0 : savedAmbient[k] - darken;
      baSetAmbientLight(c[0], c[1], c[2]);
      ambientChanged = true;
    }
    if (m_boLightingActive) bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
  } else {
    // An unlit layer follows neither the dome's ambient colour nor the flash.
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  }
  const bool opaque = layer.alphaBlendMode == EPSEALPHABLENDMODE_NONE;
  if (opaque) {
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_NONE, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
    bdPushRenderState(BDRENDERSTATE_ALPHATEST, 1, 0);
  } else {
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    // The layer's mode is passed on by a plain cast, so its values must match the renderer's blend
    // modes.
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)layer.alphaBlendMode, 0);
  }
  // When both options are set, alphaOnly wins. The states are locked so that drawing the layer
  // cannot change them.
  if (layer.alphaOnly) {
    bdClear(0, 0, 0, 0, 0.0f, 0, kClearAlphaOnly);
    bdPushRenderState(BDRENDERSTATE_FRAMEWRITE, 16, 0);
    bdLockRenderState(BDRENDERSTATE_FRAMEWRITE);
    bdPushRenderState(BDRENDERSTATE_ALPHATEST, 1, 0);
    bdLockRenderState(BDRENDERSTATE_ALPHATEST);
  } else if (layer.inverseAdditive) {
    bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_INVERSEADDITIVE, 0);
    bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    bdLockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
    bdPushRenderState(BDRENDERSTATE_FRAMEWRITE, 14, 0);
    bdLockRenderState(BDRENDERSTATE_FRAMEWRITE);
  }
  // Locked only now, after the branches above have settled the blend mode.
  bdLockRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  m_pxSkyBox[i]->Render();
  bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  // Without this the darkening would add up from layer to layer: 127, then 76, then 25.
  if (ambientChanged) baSetAmbientLight(savedAmbient[0], savedAmbient[1], savedAmbient[2]);
  if (layer.alphaOnly) {
    // Undone in reverse order, each lock released before its state is popped. An opaque layer's
    // own alpha test was pushed earlier, so it is popped last.
    bdUnlockRenderState(BDRENDERSTATE_ALPHATEST);
    bdPopRenderState(BDRENDERSTATE_ALPHATEST);
    bdUnlockRenderState(BDRENDERSTATE_FRAMEWRITE);
    bdPopRenderState(BDRENDERSTATE_FRAMEWRITE);
  } else if (layer.inverseAdditive) {
    bdUnlockRenderState(BDRENDERSTATE_FRAMEWRITE);
    bdPopRenderState(BDRENDERSTATE_FRAMEWRITE);
    bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
    bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
    bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  }
  if (opaque) bdPopRenderState(BDRENDERSTATE_ALPHATEST);
  if (m_pxLightningSkyEffect && info->drawLightningFgAfterLayer == number)
    m_pxLightningSkyEffect->Render_Foreground(roomView);
  if (m_pxFireEffect && info->drawFireAfterLayer == number) {
    if (m_pxFireEffect->pollFlags.visibleThisFrame) m_pxFireEffect->Render_Foreground(roomView);
    // The children are tested one by one and can be drawn even when the fire effect itself is not
    // visible.
    if (CFWorldNode* first = m_pxFireEffect->children) {
      CFWorldNode* child = first;
      do {
        CFWorldNodeEffect* effect = dynamic_cast<CFWorldNodeEffect*>(child);
        if (effect && effect->pollFlags.visibleThisFrame) effect->Render_Foreground(roomView);
        // The siblings may form a ring, so the walk ends on returning to the first child as well
        // as on null.
        child = child->next;
      } while (child && child != first);
    }
  }
}

void CPropSkyDome::Render_Background(TFRoomViewInfo* roomView) {
  if (!SkyInfo()) return;
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  // Cleared at each pass, so that a context saved in an earlier frame is never put back.
  m_boLightingActive = 0;
  m_pxPrevLightingContext = nullptr;
  if (m_pxLightingContext) {
    const float* a = m_pxLightingContext->ambient;
    // One channel below 127 is enough to switch. At full ambient the level's context stays until a
    // lightning flash needs darkening in RenderLayer.
    if (a[0] < kFullAmbient || a[1] < kFullAmbient || a[2] < kFullAmbient) UseOwnLighting();
  }
  for (int i = 0; i < SKYDOME_LAYERS; ++i)
    if (m_pxSkyBox[i]) RenderLayer(i, roomView);
  // This also covers a switch made by a layer in the middle of the loop.
  if (m_boLightingActive) {
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (level) level->SetLightingContext(m_pxPrevLightingContext);
    if (m_pxPrevLightingContext) m_pxPrevLightingContext->fActivate();
    m_boLightingActive = 0;
  }
}
