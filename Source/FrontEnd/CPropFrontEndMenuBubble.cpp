// A front-end menu bubble (see the header).
#include "CPropFrontEndMenuBubble.h"

#include <math.h>
#include <string.h>

#include "CGameMode_FullFrontEnd.h"
#include "CPauseMenuScreens.h"
#include "CGroupFrontEndMenu.h"
#include "COverlayFrontEndBubbleLabel.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_Videos.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CLoadSaveManager.h"
#include "Game/CMusicHandler.h"
#include "Game/CStringTableManager.h"
#include "CGameMode_PauseMenu.h"
#include "bActor/actorInstance.h"
#include "bActor/actorLight.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "bSound/soundBank.h"
#include "bSound/wave.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFAnimationResource.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"
#include "qexp_GroupFrontEndMenu.h"
#include "qexp_PropFrontEndMenuBubble.h"
#include "qexp_PropLockedFrontendMenuBubble.h"

// --- Tuning ---
static const float BUBBLE_PI = 3.14159265f;
// In seconds; a random share of it staggers both the appearing and the removal of bubbles.
static const float BUBBLE_APPEAR_DELAY = 0.15f;
// A bubble starts between 210 and 360 units below zero height, the second value being the random
// extra.
static const float BUBBLE_START_DEPTH = 210.0f;
static const float BUBBLE_START_DEPTH_VAR = 150.0f;
static const float BUBBLE_RISE_PER_FRAME = 5.0f;
static const float BUBBLE_REMOVED_HEIGHT = 350.0f;
static const float BUBBLE_FULL_PULL_DISTANCE = 200.0f;
static const float BUBBLE_MAX_FOREGROUND = 0.999f;
static const float BUBBLE_LOCKED_ALPHA = 0.5f;
static const float BUBBLE_UNLOCKED_ALPHA = 0.99f;
static const int BUBBLE_SHELL_QUEUE = 5;
static const float BUBBLE_ANIM_BLEND = 0.12f;
static const float BUBBLE_ANIM_SPEED = 0.9f;
static const float BUBBLE_ANIM_SPEED_VAR = 0.2f;
static const float BUBBLE_VIDEO_FADE = 0.5f;
static const char* const BUBBLE_BREATHE_ANIM = "breathe";
static const char* const BUBBLE_SCALE_NODE = "joint1";
static const char* const BUBBLE_STORY_GROUP = "2a story mode group";
static const char* const BUBBLE_MAIN_WORLDS = "2b main worlds";
static const char* const BUBBLE_NEW_GAME_LEVEL = "QF 1_1_RACE";
static const char* const BUBBLE_NEW_GAME_TRANSITION = "L1 Loading TransWorld";
static const char* const BUBBLE_NEW_GAME_WARNING = "PAUSEMENU_NEWGAMEWARNING";
static const unsigned int BUBBLE_SHELL_FLAGS = FACTORFLAG_PREPNODESONCE | FACTORFLAG_PREPONCE | FACTORFLAG_CREATETRANSFORM |
                                               FACTORFLAG_CREATEANIMRESOURCE | FACTORFLAG_ANIMATETEXTURES |
                                               FACTORFLAG_FASTOFFSCREENUPDATE;

// Scales the shared generator's number by 1/32767, so 32767 gives 1.0 and 16384 about 0.5.
static float RandomFraction() { return (float)bmVanillaRand() * (1.0f / 32767.0f); }
static CGameMode_FullFrontEnd* FrontEnd() { return g_globalData.m_pxFullFrontEnd; }
// Used before a pause-menu page opens over the front end; the page callbacks below switch the
// hints on again when the page reports 1.
static void HintsOff() {
  if (CGameMode_FullFrontEnd* frontEnd = FrontEnd()) frontEnd->EnableHintStrings(0, 0, 0, 0);
}
// A reference whose client is missing or is no CFResource gives null, which the drawing code takes
// as "no replacement".
static _TBTexture* TextureOf(const TFAssetRef& ref) {
  const CFResource* resource = dynamic_cast<const CFResource*>(ref.clientPtr);
  return resource ? resource->texturePtr : nullptr;
}

CPropFrontEndMenuBubble::CPropFrontEndMenuBubble() : CFWorldNodeProp(EFWORLDNODETYPE_PROP) {}

CPropFrontEndMenuBubble::~CPropFrontEndMenuBubble() {
  // Gives back the reference taken by CreateShell. The inside actor is only a typed pointer to the
  // node's own actorResource, so it is not released here.
  if (m_pxOutsideActorResource) m_pxOutsideActorResource->Release();
  m_pxOutsideActorResource = nullptr;
}

// --- Set-up ---

void CPropFrontEndMenuBubble::PostLoadFixup(CFMode_World* world, int i_nFixupPass) {
  // Looked up before the base call and on every pass; the remaining set-up runs on the first pass
  // alone, so that the shell and the start state are set up once.
  m_pxEntityInfo = dynamic_cast<CECPropFrontEndMenuBubble*>(entityClass);
  CFWorldNodeAdvanced::PostLoadFixup(world, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  m_pxInsideActorResource = dynamic_cast<CFAnimatingActorResource*>(actorResource);
  CreateShell(world);
  if (m_pxEntityInfo) {
    m_pxOverlaySet = dynamic_cast<CFWorldNodeOverlaySet*>(m_pxEntityInfo->overlaySet.nodePtr);
    m_pxBubbleLabel = dynamic_cast<COverlayFrontEndBubbleLabel*>(m_pxEntityInfo->label.nodePtr);
  }
  m_fForegroundFactor = 0.0f;
  // Entering the inactive state disables and hides the node and its overlay set, so this comes
  // after the overlay set has been found.
  ChangeState(ESTATE_INACTIVE);
}

// Builds the outer skin as a second animating actor beside the node's own. It does nothing when
// there is no mesh CRC, no resource handler or a shell already, so repeated calls do not register
// another one.
void CPropFrontEndMenuBubble::CreateShell(CFMode_World* world) {
  if (!m_pxEntityInfo || !m_pxEntityInfo->outsideMesh.resourceCrc || !feResourceHandler || m_pxOutsideActorResource)
    return;
  // The package is found the way the inside actor's location says: actorDeployLocation chooses
  // with the lower-case CRCs of the sector's and the world's package names, 0 standing for a
  // missing one.
  const unsigned int sectorCRC = sector ? bkStringLwrCRC(sector->packageName, 0) : 0;
  const unsigned int worldCRC = world && world->worldSector ? bkStringLwrCRC(world->worldSector->packageName, 0) : 0;
  const unsigned int pakCRC =
      feGetPackageCRCFromLocation((EFDeployLocation)actorDeployLocation, sectorCRC, worldCRC);
  CFAnimatingActorResource* shell = new ("File", 0, 0x1001)
      CFAnimatingActorResource(pakCRC, m_pxEntityInfo->outsideMesh.resourceCrc, BUBBLE_SHELL_QUEUE, (int)BUBBLE_SHELL_FLAGS);
  if (!shell) return;
  // The pointer that comes back from RegisterClient is the one kept and later released, not the
  // one passed in.
  m_pxOutsideActorResource = static_cast<CFAnimatingActorResource*>(feResourceHandler->RegisterClient(shell, world, 0));
  // A shell whose animations nobody else holds keeps one more reference, so that a second bubble's
  // release of the shared animation data cannot free it under this one.
  if (m_pxOutsideActorResource && m_pxOutsideActorResource->animationResource &&
      m_pxOutsideActorResource->animationResource->refCount == 1)
    m_pxOutsideActorResource->animationResource->AddRef();
}

void CPropFrontEndMenuBubble::PreShutdown(int pass) { CFWorldNode::PreShutdown(pass); }

// --- Operations ---

void CPropFrontEndMenuBubble::Select(int) {
  if (m_pxBubbleLabel) m_pxBubbleLabel->ShowNode(1);
}

// Only records the goal. UpdateState passes it on to the position the bubble is pulled towards, in
// full when idle and only sideways and in depth while appearing.
void CPropFrontEndMenuBubble::SetDesiredPosition(const float* vPosition) {
  for (int k = 0; k < 4; ++k) m_vDesiredPosition[k] = vPosition[k];
}

void CPropFrontEndMenuBubble::AlterToScale(float i_fStartScale, float i_fEndScale, float i_fTime) {
  // A scaling still under way continues from its present size and the given start is ignored, so
  // the bubble does not jump: interrupted at 1.4 with an end of 0.5, it starts at 1.4 with a width
  // of -0.9.
  const float start = m_boScaling ? m_fCurrentScale : i_fStartScale;
  m_fStartScale = start;
  m_fScaleWidth = i_fEndScale - start;
  m_fCurrentScaleTime = 0.0f;
  m_fTotalScaleTime = i_fTime;
  m_boScaling = 1;
}

// The result points into the live transform, so callers that need the position to stay fixed copy
// it first. A node without a transform counts as standing at the origin.
const float* CPropFrontEndMenuBubble::Position() const {
  static const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  return transform ? transform->position : origin;
}

float CPropFrontEndMenuBubble::DistanceToDesired() const {
  const float* p = Position();
  const float dx = m_vDesiredPosition[0] - p[0], dy = m_vDesiredPosition[1] - p[1], dz = m_vDesiredPosition[2] - p[2];
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

void CPropFrontEndMenuBubble::SetNextPosition(const float* p) {
  // Writing to the next transform leaves Position() at the present place for the rest of this
  // step; only a node without one is moved directly.
  CFTransform* t = nextTransform ? nextTransform : transform;
  if (!t) return;
  for (int k = 0; k < 3; ++k) t->position[k] = p[k];
  t->position[3] = 1.0f;
  t->flags.dirtyTransform = 1;
}

// Clears velocity and wobble offset so that a reused bubble does not carry on its old movement.
// The wobble timer runs on.
void CPropFrontEndMenuBubble::ResetMotion() {
  const float rest[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  memcpy(m_vLinearVelocity, rest, sizeof rest);
  memcpy(m_vWobbleOffset, rest, sizeof rest);
}

// --- States ---

void CPropFrontEndMenuBubble::ChangeState(EState state) {
  // Asking for the current state does nothing, so a state's entry actions, such as restarting its
  // timer, run once per change. The state is stored before StartState, so code called from there
  // sees the new one.
  if (state == m_eState) return;
  m_eState = state;
  StartState(state);
}

void CPropFrontEndMenuBubble::StartState(EState state) {
  CGameMode_FullFrontEnd* frontEnd = FrontEnd();
  switch (state) {
    case ESTATE_INACTIVE:
      EnableNode(0);
      ShowNode(0);
      if (m_pxOverlaySet) m_pxOverlaySet->ShowNode(0);
      break;
    case ESTATE_WAITINGTOAPPEAR:
      // Enabled but still hidden: UpdateState must run to wait for the actors, and
      // ESTATE_APPEARING shows the node.
      EnableNode(1);
      ResetMotion();
      m_fTimer = RandomFraction() * BUBBLE_APPEAR_DELAY;
      break;
    case ESTATE_APPEARING: {
      ShowNode(1);
      if (m_pxOverlaySet) m_pxOverlaySet->ShowNode(1);
      const unsigned int breathe = bkStringCRC(BUBBLE_BREATHE_ANIM, 0);
      // The speed lies between 0.9 and 1.1 and the starting point is random, so bubbles do not
      // breathe in step. Both are drawn once, outside the loop, so that inside and shell of one
      // bubble stay together.
      const float speed = BUBBLE_ANIM_SPEED + RandomFraction() * BUBBLE_ANIM_SPEED_VAR;
      const float start = RandomFraction();
      for (CFAnimatingActorResource* actor : {m_pxInsideActorResource, m_pxOutsideActorResource})
        if (actor)
          actor->PlayAnimOfType(breathe, EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, -1, BUBBLE_ANIM_BLEND, speed, start,
                                nullptr);
      // The bubble starts straight below its goal: the desired position is copied, then its height
      // replaced by a value from -210 to -360.
      memcpy(m_vMoveToPosition, m_vDesiredPosition, sizeof m_vMoveToPosition);
      m_vMoveToPosition[1] = -(BUBBLE_START_DEPTH + RandomFraction() * BUBBLE_START_DEPTH_VAR);
      // Both transforms are set, so the bubble is already below when it is first shown and is not
      // pulled there from its last place.
      for (CFTransform* t : {transform, nextTransform}) {
        if (!t) continue;
        for (int k = 0; k < 3; ++k) t->position[k] = m_vMoveToPosition[k];
        t->flags.dirtyTransform = 1;
      }
      break;
    }
    case ESTATE_BURSTING:
      ShowNode(0);
      if (m_pxOverlaySet) m_pxOverlaySet->ShowNode(0);
      if (frontEnd) {
        float position[4];
        // Copied to a local array, so that the front end gets a position that does not change with
        // the transform.
        memcpy(position, Position(), sizeof position);
        frontEnd->BurstBubble(position, this);
      }
      break;
    case ESTATE_WAITINGTOREMOVE:
      ResetMotion();
      m_fTimer = RandomFraction() * BUBBLE_APPEAR_DELAY;
      break;
    case ESTATE_REMOVING:
      // The removal climbs from where the bubble really is, not from its desired position, so
      // nothing jumps.
      memcpy(m_vMoveToPosition, Position(), sizeof m_vMoveToPosition);
      break;
    default:
      break;
  }
}

void CPropFrontEndMenuBubble::UpdateState() {
  const float rise = BUBBLE_RISE_PER_FRAME + CFSystem::deltaT60ths;
  switch (m_eState) {
    case ESTATE_WAITINGTOAPPEAR: {
      const int inside = m_pxInsideActorResource && m_pxInsideActorResource->clientFlags.inMemory;
      const int shell = m_pxOutsideActorResource && m_pxOutsideActorResource->clientFlags.inMemory;
      // The delay does not begin until both actors are in memory; a bubble lacking either one goes
      // on waiting.
      if (!inside || !shell) return;
      m_fTimer -= CFSystem::deltaTSeconds;
      if (m_fTimer <= 0.0f) ChangeState(ESTATE_APPEARING);
      break;
    }
    case ESTATE_APPEARING:
      // Sideways and in depth the goal is followed at once, even if it changes during the rise;
      // only the height climbs step by step.
      m_vMoveToPosition[0] = m_vDesiredPosition[0];
      m_vMoveToPosition[2] = m_vDesiredPosition[2];
      m_vMoveToPosition[1] += rise;
      // A step past the goal is cut back to it: with a desired height of 40, a climb to 43 ends at
      // 40 and the bubble becomes idle. The bubble itself may still be lower, since MoveBubble
      // draws it after this point.
      if (m_vMoveToPosition[1] > m_vDesiredPosition[1]) {
        m_vMoveToPosition[1] = m_vDesiredPosition[1];
        ChangeState(ESTATE_IDLE);
      }
      break;
    case ESTATE_IDLE:
      memcpy(m_vMoveToPosition, m_vDesiredPosition, sizeof m_vMoveToPosition);
      break;
    case ESTATE_WAITINGTOREMOVE:
      m_fTimer -= CFSystem::deltaTSeconds;
      if (m_fTimer <= 0.0f) ChangeState(ESTATE_REMOVING);
      break;
    case ESTATE_REMOVING:
      m_vMoveToPosition[1] += rise;
      // Tests the height of the pulling point, which the bubble trails. Hiding is done here
      // because StartState has no entry actions for ESTATE_REMOVED.
      if (m_vMoveToPosition[1] > BUBBLE_REMOVED_HEIGHT) {
        ShowNode(0);
        if (m_pxOverlaySet) m_pxOverlaySet->ShowNode(0);
        ChangeState(ESTATE_REMOVED);
      }
      break;
    default:
      break;
  }
}

// --- The frame ---

void CPropFrontEndMenuBubble::Update() {
  // The order matters: the state sets the pulling point and the wobble its offset, MoveBubble
  // turns both into the next position, and only then does the base class update the node. The
  // depth fade comes before the overlay set and the actor's alpha, which both use its factor.
  UpdateState();
  UpdateWobble();
  MoveBubble();
  UpdateScale();
  CFWorldNodeProp::Update();
  // The shell is not the node's actorResource, so it is updated separately here.
  if (m_pxOutsideActorResource) m_pxOutsideActorResource->Update(CFSystem::deltaT60ths);
  UpdateDepthFade();
  UpdateOverlaySet();
  if (m_pxInsideActorResource) {
    // The inside actor takes the fade factor as its alpha, and its render pass flags are refreshed
    // after that change. Drawing below requires the alpha pass flag.
    m_pxInsideActorResource->fActorAlpha = m_fForegroundFactor;
    m_pxInsideActorResource->RefreshRenderPassFlags();
  }
}

void CPropFrontEndMenuBubble::UpdateWobble() {
  // A bubble whose menu has not yet asked it to appear is hidden and its wobble is cleared when it
  // does: it draws nothing from the shared generator, so a closed front end leaves the game's random
  // sequence as it is.
  if (m_eState == ESTATE_NONE || m_eState == ESTATE_INACTIVE) return;
  // The offset stays in force until its timer runs out, then a new one is drawn.
  m_fWobbleOffsetTimer -= CFSystem::deltaTSeconds;
  if (m_fWobbleOffsetTimer > 0.0f || !m_pxEntityInfo) return;
  const float u1 = RandomFraction(), u2 = RandomFraction(), u3 = RandomFraction(), u4 = RandomFraction();
  // A vector along the depth axis is turned by two random angles of up to a full circle. Its
  // length is the minimum plus a random share of the variation: 5 and 10 with a share of 0.5 give
  // 10 units.
  const float offset[4] = {0.0f, 0.0f, -(m_pxEntityInfo->wobbleMin + u3 * m_pxEntityInfo->wobbleVar), 1.0f};
  bmVanillaVectorRotateXY(m_vWobbleOffset, offset, u1 * 2.0f * BUBBLE_PI, u2 * 2.0f * BUBBLE_PI);
  m_vWobbleOffset[3] = 1.0f;
  m_fWobbleOffsetTimer = m_pxEntityInfo->wobbleTimeMin + u4 * m_pxEntityInfo->wobbleTimeVar;
}

// Pulls the bubble towards its goal like a damped spring. The wobble offset is part of the goal,
// so an idle bubble keeps drifting instead of coming to rest.
void CPropFrontEndMenuBubble::MoveBubble() {
  if (!m_pxEntityInfo) return;
  const float dt = CFSystem::deltaT60ths;
  const float* position = Position();
  float n[3];
  for (int k = 0; k < 3; ++k) n[k] = m_vMoveToPosition[k] + m_vWobbleOffset[k] - position[k];
  const float d = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // At distance 0 there is no direction, and the test avoids dividing by it.
  for (int k = 0; k < 3; ++k) n[k] = d > 0.0f ? n[k] / d : 0.0f;
  // The pull grows with distance up to 200 units: 50 units away gives a quarter of moveForce, 200
  // or more the full force.
  float f = d / BUBBLE_FULL_PULL_DISTANCE;
  f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
  float a[3] = {0.0f, 0.0f, 0.0f};
  if (f > 0.0f)
    for (int k = 0; k < 3; ++k) a[k] = n[k] * (m_pxEntityInfo->moveForce * f);
  // The share of the velocity that survives the frame. For an inertia of 0.1 it is 0.9 at one
  // sixtieth of a second and 0.79 at two, so longer frames damp more.
  const float keep = 2.0f - powf(1.0f + m_pxEntityInfo->moveInertia, dt);
  float next[4];
  for (int k = 0; k < 3; ++k) {
    m_vLinearVelocity[k] = (m_vLinearVelocity[k] + a[k] * dt) * keep;
    // The new velocity and half the acceleration times the squared time move the bubble. The
    // result is collected in next before anything is written, because position may point into the
    // very transform that SetNextPosition changes.
    next[k] = position[k] + m_vLinearVelocity[k] * dt + a[k] * (0.5f * dt * dt);
  }
  next[3] = 1.0f;
  SetNextPosition(next);
}

void CPropFrontEndMenuBubble::UpdateScale() {
  if (!m_boScaling) return;
  m_fCurrentScaleTime += CFSystem::deltaTSeconds;
  // A total time of 0 counts as finished, which avoids the division and applies the end scale in
  // this update. Otherwise the scale runs in a straight line: from 1.0 with a width of 0.5 over 2
  // seconds, it is 1.125 after half a second.
  float fraction = m_fTotalScaleTime > 0.0f ? m_fCurrentScaleTime / m_fTotalScaleTime : 1.0f;
  if (fraction > 1.0f) fraction = 1.0f;
  m_fCurrentScale = m_fStartScale + fraction * m_fScaleWidth;
  const float scale[4] = {m_fCurrentScale, m_fCurrentScale, m_fCurrentScale, 1.0f};
  const unsigned int joint = bkStringCRC(BUBBLE_SCALE_NODE, 0);
  for (CFAnimatingActorResource* actor : {m_pxInsideActorResource, m_pxOutsideActorResource}) {
    // An actor that is not loaded yet has no instance and is skipped, while the timing goes on.
    if (!actor || !actor->actorInstance) continue;
    if (_TBActorNodeInstance* node = actor->FindNode(joint)) baSetActorNodeScale(node, scale, actor->actorInstance);
  }
  // Checked after the scale has been applied, so the last step still sets the exact end scale.
  if (m_fCurrentScaleTime >= m_fTotalScaleTime) {
    m_boScaling = 0;
    m_fCurrentScaleTime = 0.0f;
  }
}

void CPropFrontEndMenuBubble::UpdateDepthFade() {
  // A bubble without a menu fades with the fallback radius and distance.
  const CECGroupFrontEndMenu* menu = m_pxMenu ? m_pxMenu->m_pxEntityInfo : nullptr;
  const float radius = menu ? menu->groupRadius : 80.0f;
  const float distance = menu ? menu->distanceFromCamera : 250.0f;
  float position[4];
  memcpy(position, Position(), sizeof position);
  position[3] = 1.0f;
  float view[4];
  bmGCMatMultiplyVector2(view, bViewInfo.worldToView, position);
  // The view looks along negative z, so the negated value is the depth in front of the camera.
  // Subtracting the menu's distance makes 0 the middle of the group.
  const float z = -view[2] - distance;
  // Fades from 1 at the group's near edge to 0 at its far edge. With radius 80 and distance 250, a
  // bubble at depth 210 has z = -40 and a factor of 0.75, multiplied by m_fActorAlpha. A radius of
  // 0 gives 0 instead of a division by zero.
  float factor = radius != 0.0f ? (1.0f - (z + radius) / (2.0f * radius)) * m_fActorAlpha : 0.0f;
  factor = factor < 0.0f ? 0.0f : factor > BUBBLE_MAX_FOREGROUND ? BUBBLE_MAX_FOREGROUND : factor;
  m_fForegroundFactor = factor;
}

void CPropFrontEndMenuBubble::UpdateOverlaySet() {
  CFWorldNodeOverlaySet* set = m_pxOverlaySet;
  if (!set) return;
  if (CFTransform* t = set->nextTransform ? set->nextTransform : set->transform) {
    // The set goes to the bubble's present position, not to the next one that MoveBubble has just
    // computed.
    for (int k = 0; k < 3; ++k) t->position[k] = Position()[k];
    t->flags.dirtyTransform = 1;
  }
  // The set's own visibility test is turned off and it is marked visible for this frame; its
  // ShowNode state and the alpha below decide what is seen.
  set->pollFlags.testVisibility = 0;
  set->pollFlags.visibleThisFrame = 1;
  // The text fades with the bubble: a factor of 0.5 gives an alpha of 63, and 127 is the upper
  // bound.
  if (set->rootOverlay)
    set->rootOverlay->AlterToColour(255, 255, 255, (unsigned char)(int)(m_fForegroundFactor * 127.0f), 0.001f,
                                    EFCHANGETYPE_NONE);
}

// --- Drawing ---

void CPropFrontEndMenuBubble::ChooseInsideTextures() {
  // Called before each foreground drawing, so a change of textures shows at once. Without entity
  // info the two pointers keep their last values.
  if (!m_pxEntityInfo) return;
  m_pxTextureToReplace = TextureOf(m_pxEntityInfo->insideReplaceTexture);
  m_pxReplacementTexture = TextureOf(m_pxEntityInfo->insideReplaceWithTexture);
}

void CPropFrontEndMenuBubble::Render_Foreground(TFRoomViewInfo* view) {
  ChooseInsideTextures();
  Render_BubbleForeground(view);
}

// Draws the inside first, then the shell over it. Each texture replacement is in force only around
// its own drawing, so other users of the same textures are not affected. The two texture members
// must have been chosen beforehand.
void CPropFrontEndMenuBubble::Render_BubbleForeground(TFRoomViewInfo* view) {
  SetTextureCallback(m_pxTextureToReplace, m_pxReplacementTexture, InsideTextureCallback, m_pxReplacementTexture);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  Render_BubbleForegroundWithLighting(view);
  UnsetTextureCallback(m_pxTextureToReplace);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, propFlags.isDynamicLit, 0);
  _TBTexture* outside = m_pxEntityInfo ? TextureOf(m_pxEntityInfo->outsideReplaceTexture) : nullptr;
  _TBTexture* outsideWith = m_pxEntityInfo ? TextureOf(m_pxEntityInfo->outsideReplaceWithTexture) : nullptr;
  SetTextureCallback(outside, outsideWith, OutsideTextureCallback, outsideWith);
  // Back faces are culled for the shell alone; the state is switched off again after it.
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 1, 0);
  CFAnimatingActorResource* shell = m_pxOutsideActorResource;
  if (shell && shell->actorInstance && shell->transform && transform) {
    // The shell has a transform of its own, so the node's position, orientation and scale are
    // copied over at every drawing. The scale flag is set only if some axis differs from 1.
    CFTransform* t = shell->transform;
    memcpy(t->position, transform->position, sizeof t->position);
    memcpy(t->orientation, transform->orientation, sizeof t->orientation);
    memcpy(t->scale, transform->scale, sizeof t->scale);
    t->flags.scale = !(transform->scale[0] == 1.0f && transform->scale[1] == 1.0f && transform->scale[2] == 1.0f);
    t->flags.dirtyTransform = 1;
    shell->actorFlags.prepOnce = 1;
    // The position preparation is marked as not yet done, so that PreparePosition takes up the
    // transform just copied.
    shell->actorFlags.hasDonePositionPrep = 0;
    shell->PreparePosition();
    // The shell takes over the visibility that the lit inside pass stored in the inside actor,
    // which is one more reason for drawing the inside first.
    if (actorResource && actorResource->actorInstance)
      shell->actorInstance->bbVisible = actorResource->actorInstance->bbVisible;
    baDrawActorInstance(shell->actorInstance, 7);
  }
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
  UnsetTextureCallback(outside);
}

void CPropFrontEndMenuBubble::Render_BubbleForegroundWithLighting(TFRoomViewInfo*) {
  if (!actorResource || !actorResource->actorInstance) return;
  // Only an actor with an alpha pass that is not hidden is drawn; the shell is still handled by
  // the caller.
  if (!actorResource->actorFlags.doAlphaPass || actorResource->actorFlags.hidden) return;
  actorResource->actorInstance->bbVisible = visibilityResult;
  bdSetProjectionMode(1, 0);
  // The node's own state block takes the place of the defaults below. With dontSetRenderStates and
  // no block, the states already in force are used.
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 2, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
  }
  baSetAmbientLight(m_anLightColour[0], m_anLightColour[1], m_anLightColour[2]);
  actorResource->fRenderAlpha();
}

void CPropFrontEndMenuBubble::SetTextureCallback(_TBTexture* pxTextureToReplace, _TBTexture* pxReplacementTexture,
                                                 int (*callback)(_TBTexture*, int, void*), void* pContext) {
  if (!pxTextureToReplace) return;
  // Without a replacement a null callback is set, so the texture is drawn as it is.
  bdSetTextureCallback(pxTextureToReplace, EBTEXTURECALLBACK_SET, pxReplacementTexture ? callback : nullptr, pContext);
  // Stage 0 is emptied so that no binding made before the callback changed is carried over.
  bdSetTexture(0, nullptr);
}

void CPropFrontEndMenuBubble::UnsetTextureCallback(_TBTexture* pxTextureToReplace) {
  if (pxTextureToReplace) bdSetTextureCallback(pxTextureToReplace, EBTEXTURECALLBACK_SET, nullptr, nullptr);
  bdSetTexture(0, nullptr);
}

int CPropFrontEndMenuBubble::InsideTextureCallback(_TBTexture*, int stage, void* context) {
  // Returns 1 when there is nothing to put in place, and 0 after binding the replacement at the
  // requested stage itself.
  if (!context) return 1;
  bdSetTexture(stage, static_cast<_TBTexture*>(context));
  return 0;
}

int CPropFrontEndMenuBubble::OutsideTextureCallback(_TBTexture* texture, int stage, void* context) {
  return InsideTextureCallback(texture, stage, context);
}

// --- Actions ---

void CPropFrontEndMenuBubble::RecordMenu() {
  // Stores the CRC of the bubble's menu, or 0 without a menu. The actions that start a level, the
  // credits, a saved game or the shop call it before they do so.
  if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->m_unLastMenuCRC = m_pxMenu ? m_pxMenu->crc : 0;
}

// Carries out the option set in the entity. Actions that leave the front end burst the bubble and
// record the menu first. Those that open a pause-menu page switch the hints off and pass a static
// callback with this bubble as its context.
void CPropFrontEndMenuBubble::PerformAction() {
  if (!m_pxEntityInfo) return;
  const CECPropFrontEndMenuBubble* e = m_pxEntityInfo;
  CGameMode_FullFrontEnd* frontEnd = FrontEnd();
  CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  switch (e->menuOptionType) {
    case EPSEMENU_OPTION_TYPE_SUB_MENU:
      if (CGroupFrontEndMenu* sub = dynamic_cast<CGroupFrontEndMenu*>(e->subMenu.nodePtr)) sub->OpenMenu();
      break;
    case EPSEMENU_OPTION_TYPE_LOAD_LEVEL: {
      // An empty level name ends the action before the bubble bursts, so it stays usable.
      if (!e->levelToLoad[0]) break;
      Burst();
      RecordMenu();
      const unsigned int menu = m_pxMenu ? m_pxMenu->crc : 0;
      // Only these two menus change the story mode flag; a level started from another menu keeps
      // the mode in force.
      if (menu == bkStringLwrCRC(BUBBLE_MAIN_WORLDS, 0)) g_globalData.m_uFlags.boStoryMode = 0;
      if (menu == bkStringLwrCRC(BUBBLE_STORY_GROUP, 0)) g_globalData.m_uFlags.boStoryMode = 1;
      if (frontEnd) {
        // Both flags are set before LoadLevel, so they already describe the new level when loading
        // begins.
        frontEnd->m_boContinuingGame = 0;
        frontEnd->m_boLevelIsMinigame = e->miniGame ? 1 : 0;
        frontEnd->LoadLevel(e->levelToLoad, e->loadingTransWorld);
      }
      break;
    }
    case EPSEMENU_OPTION_TYPE_NO_ACTION:
      break;
    case EPSEMENU_OPTION_TYPE_LOAD_GAME:
      HintsOff();
      if (g_globalData.m_pxLoadSaveManager) g_globalData.m_pxLoadSaveManager->StartLoadSave(ELOADSAVEMODE_LOADONLY);
      break;
    case EPSEMENU_OPTION_TYPE_SHOW_OPTIONS:
      HintsOff();
      if (frontEnd) frontEnd->StopLoopingSounds();
      if (pause) pause->ActivateOptionsMenu(OptionsScreenCallback, this, 1);
      break;
    case EPSEMENU_OPTION_TYPE_START_NEW_GAME:
      // With a saved game the player is asked first, and NewGameWarningCallback starts the game
      // after a yes. Without one it starts at once.
      if (g_globalData.m_uFlags.boSaveGameResident) {
        if (!pause) break;
        unsigned short* text =
            g_globalData.m_pxGameText ? g_globalData.m_pxGameText->FindString(BUBBLE_NEW_GAME_WARNING) : nullptr;
        if (pause->ActivateQuestionMenu(NewGameWarningCallback, this))
          if (CPauseMenuScreen_Question* question = dynamic_cast<CPauseMenuScreen_Question*>(pause->m_pxCurrentScreen)) {
            question->SetQuestionString(text);
            // The selection starts on "no", so accepting without moving keeps the current game.
            question->SetDefaultSelection(EQUESTIONITEM_NO);
          }
      } else {
        StartNewGame();
      }
      break;
    case EPSEMENU_OPTION_TYPE_PLAY_VIDEO:
      // Music, sound patches and channels are stopped before the movie is pushed, so they do not
      // play on beneath it.
      if (CMusicHandler* music = g_globalData.m_pxMusicHandler) music->StopStream(0.0f);
      bsStopAllSoundPatches();
      bsStopAllChannels();
      if (g_globalData.m_pxScreenFade)
        g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEOUT, BUBBLE_VIDEO_FADE, nullptr, nullptr, 0, 0);
      PlayVideo(nullptr);
      break;
    case EPSEMENU_OPTION_TYPE_CHARACTER_ENTRY:
      HintsOff();
      if (pause) pause->ActivateCharacterEntry(CheatEntryCallback, this);
      break;
    case EPSEMENU_OPTION_TYPE_START_CREDITS:
      Burst();
      RecordMenu();
      if (frontEnd) frontEnd->PlayCredits();
      break;
    case EPSEMENU_OPTION_TYPE_CONTINUE_GAME:
      Burst();
      RecordMenu();
      if (frontEnd) frontEnd->m_boContinuingGame = 1;
      g_globalData.m_uFlags.boStoryMode = 1;
      if (progress) {
        // The saved data is put back to the checkpoint first, then the game is loaded from it.
        progress->RestoreSaveDataToCheckpoint();
        progress->LoadSavedGame();
      }
      break;
    case EPSEMENU_OPTION_TYPE_ENTER_SHOP:
      Burst();
      RecordMenu();
      if (frontEnd) frontEnd->LoadShop();
      break;
    case EPSEMENU_OPTION_TYPE_OPEN_BONUS_SCREEN:
      HintsOff();
      if (pause) pause->ActivateBonusItemsMenu(BonusSelectionCallback, this, e->levelID);
      break;
    case EPSEMENU_OPTION_TYPE_OPEN_GAME_STATUS:
      HintsOff();
      if (pause) pause->ActivateGameStatusMenu(BonusSelectionCallback, this);
      break;
    default:
      break;
  }
}

void CPropFrontEndMenuBubble::PlayVideo(char*) {
  // The name is emptied first, so a call that gives up leaves no earlier movie's name behind.
  m_szVideoName[0] = 0;
  if (!m_pxEntityInfo) return;
  const char* folder = "";
  // UK and US have no folder of their own and use the plain name. The range test protects the
  // index into the folder table.
  if (m_pxEntityInfo->playLocalisedVersion && bLanguage != BLANGUAGEID_UK && bLanguage != BLANGUAGEID_US &&
      bLanguage >= 0 && bLanguage < BLANGUAGEID_NOOF)
    folder = CStringTableManager::ms_aszLanguageFolders[bLanguage];
  // The length is limited to the field's size, so a name that fills it without a closing zero is
  // not read past its end.
  const size_t length = strlen(folder) + strnlen(m_pxEntityInfo->videoToPlay, sizeof m_pxEntityInfo->videoToPlay);
  // A name cut short would name another movie: a name too long for the field plays nothing.
  if (length >= sizeof m_szVideoName) {
    bkPrintf("CPropFrontEndMenuBubble: *** WARNING the movie name '%s%.*s' is longer than %d characters; nothing"
             " plays\n",
             folder, (int)sizeof m_pxEntityInfo->videoToPlay, m_pxEntityInfo->videoToPlay, (int)sizeof m_szVideoName - 1);
    return;
  }
  memcpy(m_szVideoName, folder, strlen(folder));
  // The length was checked to be below the field's size, so the closing zero fits: a folder of 3
  // and a name of 10 characters put it at index 13.
  memcpy(m_szVideoName + strlen(folder), m_pxEntityInfo->videoToPlay, length - strlen(folder));
  m_szVideoName[length] = 0;
  if (!feModeStack) return;
  if (CGameMode_Videos* videos = new ("File", 0, 0x1001) CGameMode_Videos(1)) feModeStack->Push(videos, m_szVideoName);
}

void CPropFrontEndMenuBubble::StartNewGame() {
  // The progress is reset before RecordMenu writes into it, so the recorded menu is not cleared
  // with the old game.
  if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->ClearCurrentGameToDefaults();
  Burst();
  RecordMenu();
  g_globalData.m_uFlags.boStoryMode = 1;
  if (CGameMode_FullFrontEnd* frontEnd = FrontEnd()) {
    frontEnd->m_boContinuingGame = 0;
    frontEnd->m_boLevelIsMinigame = 0;
    frontEnd->LoadLevel(BUBBLE_NEW_GAME_LEVEL, BUBBLE_NEW_GAME_TRANSITION);
  }
}

// A missing result counts as 0, which the callbacks waiting for 1 ignore.
static int Result(void* result) { return result ? *static_cast<const int*>(result) : 0; }

void CPropFrontEndMenuBubble::OptionsScreenCallback(const char*, void* result, void*) {
  if (Result(result) != 1) return;
  if (CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu) pause->Deactivate(0);
  CGameMode_FullFrontEnd* frontEnd = FrontEnd();
  if (!frontEnd) return;
  frontEnd->EnableHintStrings(1, 1, 1, 0);
  // The options are saved only if they changed and there is a saved game to hold them.
  if (g_globalData.m_uFlags.boSaveGameResident && g_globalData.m_uFlags.boOptionsChanged) frontEnd->SaveChangedOptions();
}

void CPropFrontEndMenuBubble::CheatEntryCallback(const char*, void* result, void*) {
  if (Result(result) == 1 && FrontEnd()) FrontEnd()->EnableHintStrings(1, 1, 1, 0);
}

void CPropFrontEndMenuBubble::BonusSelectionCallback(const char*, void* result, void*) {
  if (Result(result) == 1 && FrontEnd()) FrontEnd()->EnableHintStrings(1, 1, 1, 0);
}

void CPropFrontEndMenuBubble::NewGameWarningCallback(const char*, void* result, void* context) {
  const int answer = Result(result);
  // Other reasons leave the question open, waiting for a real answer.
  if (answer != EQUESTIONMENUREASON_CLOSEDYES && answer != EQUESTIONMENUREASON_CLOSEDNO) return;
  CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  // The question is closed before a new game starts, because it would otherwise go on reporting
  // its answer on every update.
  if (pause && pause->m_pxCurrentScreen) pause->m_pxCurrentScreen->CloseMenu(0);
  if (answer == EQUESTIONMENUREASON_CLOSEDYES && context) static_cast<CPropFrontEndMenuBubble*>(context)->StartNewGame();
}

// --- The locked bubble ---

void CPropLockedFrontEndMenuBubble::PostLoadFixup(CFMode_World* world, int i_nFixupPass) {
  CPropFrontEndMenuBubble::PostLoadFixup(world, i_nFixupPass);
  // The base class does its work on the first pass; the lock is read from the entity on the last
  // one.
  if (i_nFixupPass != fLastFixupPassNumber) return;
  m_pxLockedEntityInfo = dynamic_cast<CECPropLockedFrontendMenuBubble*>(entityClass);
  if (m_pxLockedEntityInfo) SetLocked(m_pxLockedEntityInfo->locked);
}

void CPropLockedFrontEndMenuBubble::ChooseInsideTextures() {
  if (!m_pxEntityInfo) return;
  m_pxTextureToReplace = TextureOf(m_pxEntityInfo->insideReplaceTexture);
  if (m_boLocked && m_pxLockedEntityInfo) {
    m_pxReplacementTexture = TextureOf(m_pxLockedEntityInfo->lockedTexture);
    // UpdateDepthFade multiplies by this alpha in the next Update. In the middle of the group a
    // locked bubble is thus drawn with 0.25 and an unlocked one with 0.495.
    m_fActorAlpha = BUBBLE_LOCKED_ALPHA;
  } else {
    m_pxReplacementTexture = TextureOf(m_pxEntityInfo->insideReplaceWithTexture);
    m_fActorAlpha = BUBBLE_UNLOCKED_ALPHA;
  }
}

void CPropLockedFrontEndMenuBubble::Render_Foreground(TFRoomViewInfo* view) {
  ChooseInsideTextures();
  Render_BubbleForeground(view);
}

void CPropLockedFrontEndMenuBubble::PerformAction() {
  // A locked bubble can still be selected and drawn, but choosing it does nothing.
  if (!m_boLocked) CPropFrontEndMenuBubble::PerformAction();
}
