// Actor resources: construction, loading and unloading of the instance, levels of detail with frame
// skipping, the per-frame update, preparation, the three render passes, node handles and queries, mesh
// swapping, pose copying and replication.
#include "feCore/CFActorResource.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/resource.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFPackage.h"
#include "feCore/CFRenderParms.h"
#include "feCore/CFResourceHandler.h"
#include "sdk/gx.h"

namespace {

// Ties an animated mesh instance to a transform and draws it in solid, colour-key and alpha
// passes. Load finds the mesh of each detail level and builds the instance on level 0, and Unload
// frees it while leaving the handed-out node handles alive. Update advances the animation, skips
// frames at coarser levels and picks the next level; PreparePosition then copies the placement and
// has the node matrices rebuilt before drawing. The prep flags request that work, and the hasDone
// flags stop it from being repeated until Update clears them.
const float kLodHysteresis = 50.0f;

_TBActor* FindActor(_TBPackageIndex* pak, unsigned int crc) {
  return pak ? (_TBActor*)bkFindResourceByCRC(EBRESTYPE_ACTOR, crc, pak->id, BRESOURCE_KEEPGROUP, 1) : nullptr;
}

}  // namespace

CFActorResource::CFActorResource(unsigned int pakNameCRC, const char* actorName, int queueLength, int flags)
    : CFResourceClient(pakNameCRC, actorName, EFRESCLIENT_ACTOR) {
  renderParmsValid.Refresh();
  // The flags must be stored before fConstruct, which reads createTransform from them and then
  // changes other bits of the same word.
  actorFlags.allFlags = (unsigned)flags;
  animQueueLength = (short)queueLength;
  fConstruct();
}

CFActorResource::CFActorResource(unsigned int pakNameCRC, unsigned int actorNameCRC, int queueLength, int flags)
    : CFResourceClient(pakNameCRC, actorNameCRC, EFRESCLIENT_ACTOR) {
  renderParmsValid.Refresh();
  actorFlags.allFlags = (unsigned)flags;
  animQueueLength = (short)queueLength;
  fConstruct();
}

void CFActorResource::fConstruct() {
  changedLODCallback = nullptr;
  changedLODContext = nullptr;
  getLODCallback = nullptr;
  getLODContext = nullptr;
  renderParms = nullptr;
  lightmapInSeperatePass = 0;
  nodeInstancePtrs = nullptr;
  actorInstance = nullptr;
  for (int i = 0; i < FACTOR_MAX_LODS; ++i) {
    actorCRCs[i] = 0;
    actorPtrs[i] = nullptr;
    squaredDistances[i] = 0.0f;
    // The default rate equals the level: level 0 animates on each Update, while level 2 skips two
    // calls and animates on the third.
    lodUpdateRate[i] = (char)i;
  }
  noofDetailLevels = 0;
  currentDetailLevel = 0;
  fActorAlpha = 1.0f;
  textureFixedFrame = -1;
  textureAnimTime = 0.0f;
  textureAnimSpeed = 1.0f;
  transform = nullptr;
  if (actorFlags.createTransform) {
    CFMovingTransform* t = new ("File", 0, 0x100D) CFMovingTransform(FTRANSFORMFLAG_MOVING);
    if (t) t->flags.moving = 1;
    transform = t;
  }
  // High enough that the first Update after construction is not skipped at any rate up to 99.
  framesSinceUpdate = 99;
  updateAccum = 0.0f;
  RefreshRenderPassFlags();
  actorFlags.firstUpdate = 1;
  // Puts the first real distance far outside the hysteresis band, so the first query does search
  // the levels.
  lastDistance = FLT_MAX;
}

CFActorResource::~CFActorResource() {
  if (actorInstance) {
    baFreeActorInstance(actorInstance);
    actorInstance = nullptr;
  }
  if (renderParms) renderParms->Release();
  if (transform) transform->Release(EFREFTYPE_HARD);
  // The handle records belong to this list, so a pointer from GetNewNodeInstancePtr must not be
  // used after the actor is destroyed.
  while (nodeInstancePtrs) {
    _TFNodeInstancePtr* next = nodeInstancePtrs->nextPtr;
    bkHeapFree(nodeInstancePtrs);
    nodeInstancePtrs = next;
  }
}

void CFActorResource::SetTransform(CFTransform* vTransform) {
  // Taking the new reference first keeps the transform alive when the same one is set again and
  // this actor holds its last reference.
  if (vTransform) vTransform->AddRef(EFREFTYPE_HARD);
  if (transform) transform->Release(EFREFTYPE_HARD);
  transform = vTransform;
}

// Returns the lower-case CRC of the name, or 0 when the table is full. Levels must be added from
// fine to coarse, because the search starts at the last one. The mesh pointer is filled by Load,
// and until then SetLevelOfDetail refuses the level.
unsigned int CFActorResource::AddLevelOfDetail(const char* meshName, float distance) {
  if (noofDetailLevels >= FACTOR_MAX_LODS) {
    bkPrintf("CFActorResource::AddLevelOfDetail: at most %d levels of detail\n", FACTOR_MAX_LODS);
    return 0;
  }
  const unsigned int crc = bkStringLwrCRC(meshName, 0);
  actorCRCs[(int)noofDetailLevels] = crc;
  // A value above 1 is a distance and is squared to match the camera's squared distance, so 20
  // becomes 400. A value up to 1 is a size ratio and stays as it is; GetLevelOfDetailByDist tells
  // the two apart by the same limit.
  squaredDistances[(int)noofDetailLevels] = distance > 1.0f ? distance * distance : distance;
  ++noofDetailLevels;
  return crc;
}

// Returns 1 when the level is in use afterwards, and 0 when it is out of range or has no mesh.
// Choosing the current level succeeds without a retarget or a callback.
int CFActorResource::SetLevelOfDetail(int lodLevel) {
  if (lodLevel < 0 || lodLevel >= noofDetailLevels || !actorPtrs[lodLevel]) return 0;
  if (lodLevel == currentDetailLevel) return 1;
  const int old = currentDetailLevel;
  if (actorInstance) baRetargetActorMesh(actorPtrs[lodLevel], actorInstance);
  actorFlags.prepNodesOnce = 1;
  actorFlags.prepOnce = 1;
  // The callback runs after the mesh is retargeted but before currentDetailLevel changes, so a
  // callback that reads the field still sees the old level.
  if (changedLODCallback) changedLODCallback(this, lodLevel, old, changedLODContext);
  currentDetailLevel = (char)lodLevel;
  return 1;
}

int CFActorResource::GetLevelOfDetailByDist(float d) {
  // The distance is squared, and so is the band: after a search at 400, values up to 450 keep the
  // current level. lastDistance moves only when a search is made, so slow drift adds up until it
  // leaves the band.
  if (d == 0.0f || fabsf(d - lastDistance) <= kLodHysteresis) return currentDetailLevel;
  lastDistance = d;
  // The coarsest level whose threshold is passed wins. With 400 for level 1 and 1600 for level 2,
  // a squared distance of 900 fails level 2 and gives level 1; when no test passes the result is
  // level 0.
  for (int level = noofDetailLevels - 1; level >= 1; --level) {
    const float v = squaredDistances[level];
    if (v <= 1.0f) {
      // For a ratio threshold the level is taken once the mesh looks small enough. A radius of 2
      // at squared distance 400 with xFovSin 0.5 gives 2 / (0.5 * 20) = 0.2, which passes a
      // threshold of 0.25.
      const float r = actorPtrs[0] ? actorPtrs[0]->maxRadius : 0.0f;
      const float size = bViewInfo.xFovSin * sqrtf(d);
      if (size > 0.0f && r / size < v) return level;
    } else if (d > v) {
      return level;
    }
  }
  return 0;
}

int CFActorResource::Load(_TBPackageIndex* pakIndexIn) {
  CFResourceClient::Load(pakIndexIn);
  if (!noofDetailLevels) {
    // Without a level table the client's own name is the mesh, held in slot 0.
    actorPtrs[0] = FindActor(pakIndexIn, nameCRC);
    currentDetailLevel = 0;
  } else {
    for (int i = 0; i < noofDetailLevels; ++i) actorPtrs[i] = FindActor(pakIndexIn, actorCRCs[i]);
  }
  bool any = false;
  for (int i = 0; i < FACTOR_MAX_LODS; ++i) any = any || actorPtrs[i];
  // Loading fails only when no slot found a mesh.
  if (!any) return 0;
  if (actorPtrs[0]) {
    unsigned int flags = 0;
    if (actorFlags.noScale) flags |= BACTORINSTFLAG_NOSCALE;
    if (actorFlags.useAnimTree) flags |= BACTORINSTFLAG_ANIMTREE;
    actorInstance = bInitActorInstance(nullptr, actorPtrs[0], animQueueLength, flags, __FILE__, __LINE__);
    if (actorInstance) {
      actorInstance->feActorResourcePtr = this;
      actorInstance->bbVisible = 0;
      PrepareRenderModes();
      if (currentDetailLevel != 0) {
        const int level = currentDetailLevel;
        // The instance was just built on level 0. Without this reset SetLevelOfDetail would find
        // the wanted level already current and return before retargeting the mesh. If that level's
        // mesh is missing, level 0 stays in use.
        currentDetailLevel = 0;
        SetLevelOfDetail(level);
      }
    }
  }
  // Handles may have been given out before the actor was loaded; their node pointers are filled in
  // here.
  ResolveNodeHandles(false);
  RefreshRenderPassFlags();
  if (actorInstance && (actorInstance->actor->flags & 0x2000)) {
    // The extra test on i makes the loop look at slot 0 even when no level table exists.
    for (int i = 0; i < noofDetailLevels || i == 0; ++i)
      if (actorPtrs[i] && baSetActorTextureFrames(actorPtrs[i], 0)) {
        actorFlags.hasAnimatedTextures = 1;
        break;
      }
  }
  actorFlags.hasDoneNodePrep = 0;
  actorFlags.hasDonePositionPrep = 0;
  actorFlags.prepNodesOnce = 1;
  actorFlags.prepOnce = 1;
  actorFlags.firstUpdate = 1;
  actorFlags.hasMorphTargets = actorInstance && baCountMorphTargets(actorInstance, nullptr) ? 1 : 0;
  const unsigned int af = actorInstance ? actorInstance->actor->flags : 0;
  lightmapInSeperatePass = (af & 0x4000) && (af & 0x10000) ? 1 : 0;
  return 1;
}

void CFActorResource::Unload() {
  CFResourceClient::Unload();
  // The handles point into the instance's nodes, so they are cleared before it is freed. The
  // records stay in the list and the next Load resolves them again.
  ResolveNodeHandles(true);
  if (actorInstance) {
    baFreeActorInstance(actorInstance);
    actorInstance = nullptr;
  }
  for (int i = 0; i < FACTOR_MAX_LODS; ++i) actorPtrs[i] = nullptr;
  RefreshRenderPassFlags();
  actorFlags.hasAnimatedTextures = 0;
}

void CFActorResource::ResolveNodeHandles(bool clear) {
  for (_TFNodeInstancePtr* p = nodeInstancePtrs; p; p = p->nextPtr)
    p->nodeInstance = clear ? nullptr : FindNode(p->crc);
}

_TBActorNodeInstance* CFActorResource::FindNode(unsigned int nodeCRC) {
  return actorInstance ? baFindNodeByCRC(actorInstance->rootNodeInstance, nodeCRC) : nullptr;
}

_TFNodeInstancePtr* CFActorResource::FindNodeInstancePtr(unsigned int nodeCRC) {
  for (_TFNodeInstancePtr* p = nodeInstancePtrs; p; p = p->nextPtr)
    if (p->crc == nodeCRC) return p;
  return nullptr;
}

// Returns one shared record per node CRC, making it on first request, or null when out of memory.
// Its nodeInstance is null while the actor is not loaded or has no such node, so callers must
// check it at each use.
_TFNodeInstancePtr* CFActorResource::GetNewNodeInstancePtr(unsigned int nodeCRC) {
  if (_TFNodeInstancePtr* p = FindNodeInstancePtr(nodeCRC)) return p;
  _TFNodeInstancePtr* p = (_TFNodeInstancePtr*)bkHeapAlloc(sizeof(_TFNodeInstancePtr), "File", 0, 0x200D);
  if (!p) return nullptr;
  p->crc = nodeCRC;
  p->actorResource = this;
  p->nodeInstance = FindNode(nodeCRC);
  p->nextPtr = nodeInstancePtrs;
  nodeInstancePtrs = p;
  return p;
}

int CFActorResource::IsAnimPlaying() { return actorInstance ? baIsActorAnimPlaying(actorInstance, nullptr) : 0; }

// Advances the actor by deltaT60ths and returns 1 when its nodes need preparing, else 0. Without a
// transform nothing happens at all, and without an instance the result is 0.
int CFActorResource::Update(float deltaT60ths) {
  if (!transform) return 0;
  if (actorFlags.prepOnce || actorFlags.prepAlways) actorFlags.hasDonePositionPrep = 0;
  const bool skipped = framesSinceUpdate < lodUpdateRate[(int)currentDetailLevel];
  CFMovingTransform* moving = transform->flags.moving ? static_cast<CFMovingTransform*>(transform) : nullptr;
  if (skipped) {
    // A skipped frame keeps the last pose by marking the nodes as prepared, while the position can
    // still be refreshed by PreparePosition.
    actorFlags.hasDoneNodePrep = 1;
  } else {
    if (actorFlags.prepNodesOnce || actorFlags.prepNodesAlways) actorFlags.hasDoneNodePrep = 0;
    if (actorInstance) {
      if (actorFlags.animPlaying) {
        memcpy(actorInstance->orientation, transform->orientation, sizeof(TBQuaternion));
        if (!actorInstance->bbVisible && actorFlags.fastOffscreenUpdate && !actorFlags.firstUpdate)
          actorInstance->flags |= BACTORINSTFLAG_SKIPINVISIBLE;
        else
          actorInstance->flags &= ~BACTORINSTFLAG_SKIPINVISIBLE;
        const bool motion = moving && transform->flags.motionBone;
        // Time from skipped calls is added so that the animation keeps its speed: at level 2, two
        // skipped calls of 1.0 and this one advance it by 3.0.
        baUpdateNodes(actorInstance, deltaT60ths + updateAccum, motion ? moving->motionVector : nullptr,
                      motion ? moving->motionOrientation : nullptr);
      } else if (transform->flags.motionBone) {
        // With no animation playing there is no motion to hand on, so the instance gets a zero
        // vector and the identity quaternion.
        actorInstance->motionVector[0] = actorInstance->motionVector[1] = actorInstance->motionVector[2] = 0.0f;
        actorInstance->motionOrientation[0] = actorInstance->motionOrientation[1] = 0.0f;
        actorInstance->motionOrientation[2] = 0.0f;
        actorInstance->motionOrientation[3] = 1.0f;
      }
    }
    // At the default rates one animated update covers level + 1 calls, so its motion is shared
    // among them: 6 units at level 2 become 2.
    if (moving && transform->flags.motionBone && currentDetailLevel > 0)
      for (int k = 0; k < 3; ++k) moving->motionVector[k] /= (float)(currentDetailLevel + 1);
  }
  if (moving && !transform->flags.motionBone && actorInstance) {
    actorInstance->motionVector[0] = actorInstance->motionVector[1] = actorInstance->motionVector[2] = 0.0f;
    actorInstance->motionOrientation[0] = actorInstance->motionOrientation[1] = actorInstance->motionOrientation[2] = 0.0f;
    actorInstance->motionOrientation[3] = 1.0f;
  }
  // One sixtieth of a second is about 16.666 ms, so textureAnimTime counts milliseconds: a step of
  // 3 at speed 1 adds about 50.
  if (actorFlags.hasAnimatedTextures && actorFlags.animateTextures)
    textureAnimTime += textureAnimSpeed * 16.666f * deltaT60ths;
  if (actorInstance && noofDetailLevels > 1) {
    // A callback, when set, replaces the distance test. The choice is made after the animation
    // step, so a new level affects frame skipping from the next Update on.
    const int level =
        getLODCallback ? getLODCallback(this, getLODContext) : GetLevelOfDetailByDist(transform->GetCameraSquaredDist());
    if (level != currentDetailLevel) SetLevelOfDetail(level);
  }
  if (actorFlags.doPostUpdate) PostUpdate(deltaT60ths);
  // These requests are not cleared when the transform stops moving, unlike the once flags, which
  // the preparation methods reset after serving them.
  if (transform->flags.moving) actorFlags.prepNodesAlways = 1, actorFlags.prepAlways = 1;
  if (transform->flags.teleported) actorFlags.prepNodesOnce = 1, actorFlags.prepOnce = 1;
  if (!actorInstance) return 0;
  if (!skipped) {
    updateAccum = 0.0f;
    if (actorFlags.firstUpdate) {
      actorFlags.firstUpdate = 0;
      return 1;
    }
    // Restarting at 5 instead of 0 means that levels with a rate of 5 or less are not skipped on
    // the next call.
    framesSinceUpdate = (char)(actorFlags.alwaysUpdateLODs ? 5 : 0);
    return actorFlags.hasDoneNodePrep ? 0 : 1;
  }
  ++framesSinceUpdate;
  updateAccum += deltaT60ths;
  return 0;
}

// Copies the placement into the instance at most once until Update clears hasDonePositionPrep. The
// copy also needs a prep request, so an actor that has not moved keeps its matrices; the node step
// is tested separately.
void CFActorResource::PreparePosition() {
  if (actorFlags.hasDonePositionPrep) return;
  actorFlags.hasDonePositionPrep = 1;
  if (transform && actorInstance && (actorFlags.prepOnce || actorFlags.prepAlways)) {
    memcpy(actorInstance->position, transform->position, sizeof(TBVector));
    memcpy(actorInstance->scale, transform->scale, sizeof(TBVector));
    memcpy(actorInstance->orientation, transform->orientation, sizeof(TBQuaternion));
    transform->GetMatrix(actorInstance->objectToWorld);
    memcpy(actorInstance->objectToWorldNoScale, actorInstance->objectToWorld, sizeof(TBMatrix));
    actorFlags.prepOnce = 0;
    actorInstance->flags &= ~BACTORINSTFLAG_INVVALID;
  }
  if (!actorFlags.hasDoneNodePrep) PrepareNodes();
}

void CFActorResource::PrepareNodes() {
  actorFlags.hasDoneNodePrep = 1;
  if (!actorInstance) return;
  // An invisible actor is marked as done but keeps prepNodesOnce, so the request is still there
  // when a later Update reopens the node step.
  if (!actorInstance->bbVisible && !actorFlags.firstUpdate) return;
  if (actorFlags.prepNodesOnce || actorFlags.prepNodesAlways) {
    const bool first = actorFlags.firstUpdate;
    // The override is set only around this one call, so later preparations respect the locks
    // again.
    if (first) actorInstance->flags |= BACTORINSTFLAG_OVERRIDELOCKS;
    bPrepActorInstance_NodeList(actorInstance);
    if (first) actorInstance->flags &= ~BACTORINSTFLAG_OVERRIDELOCKS;
    actorFlags.prepNodesOnce = 0;
  }
  // Reached with the flag still set only when preparation runs before an Update that clears it.
  // The random start of 0 to 4 staggers frame skipping, so actors prepared together need not
  // animate on the same frames.
  if (actorFlags.firstUpdate) {
    actorFlags.firstUpdate = 0;
    framesSinceUpdate = (char)(bmVanillaRand() % 5);
  }
}

void CFActorResource::PrepareRenderModes() {
  if (!actorInstance) return;
  // Render parameters decide all stages when present; otherwise stage 0 draws normally and stages
  // 1 and 2 are off. Load calls this again because modes cannot be set before there is an
  // instance.
  if (renderParms) {
    renderParms->PrepareRenderModes(actorInstance);
    return;
  }
  baSetActorRenderMode(actorInstance, 0, BACTRENDERMODE_NORMAL, nullptr);
  baSetActorRenderMode(actorInstance, 1, BACTRENDERMODE_NONE, nullptr);
  baSetActorRenderMode(actorInstance, 2, BACTRENDERMODE_NONE, nullptr);
}

void CFActorResource::SetRenderParms(CFRenderParms* newRenderParms) {
  // Referenced before the release, so passing the parameters already in use cannot destroy them.
  // Null returns the actor to the default modes.
  if (newRenderParms) newRenderParms->AddRef();
  if (renderParms) renderParms->Release();
  renderParms = newRenderParms;
  // Remembering the handle here stops the next draw from applying the same modes a second time.
  if (renderParms) renderParmsValid = renderParms->valid;
  PrepareRenderModes();
}

// Must run again whenever the instance, its mesh or fActorAlpha changes, since the bits are
// derived from all three. Below full alpha the solid and colour-key passes are given up, because
// fRenderAlpha then draws that geometry too.
void CFActorResource::RefreshRenderPassFlags() {
  actorFlags.doSolidPass = actorFlags.doCKeyPass = actorFlags.doAlphaPass = 0;
  if (!actorInstance) return;
  const unsigned int f = actorInstance->actor->flags;
  if (fActorAlpha >= 1.0f) {
    actorFlags.doSolidPass = (f & BACTORFLAG_SOLID) ? 1 : 0;
    actorFlags.doCKeyPass = (f & BACTORFLAG_CKEY) ? 1 : 0;
    actorFlags.doAlphaPass = (f & BACTORFLAG_ALPHA) ? 1 : 0;
  } else {
    actorFlags.doAlphaPass = (f & 0x2000) ? 1 : 0;
  }
}

void CFActorResource::SetupForLightmapRendering() {
  // Stage 1 multiplies the previous colour by the texture and doubles it, clamped, while alpha
  // passes through unchanged. A lightmap value of 0.5 is therefore neutral: 0.8 * 0.5 * 2 = 0.8.
  GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO);
  GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
  GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  bRenderState.basicStages = 2;
  bdEnableTextureMatrix(1, (EBTextureMatrixType)5);
  bdSetTextureMatrix(1, bIdentityMatrix, nullptr);
}

// Only the stage count goes back; without this, later draws would still run the lightmap stage.
// The stage 1 settings remain, which is why the setup writes them in full each time.
void CFActorResource::RestoreFromLightmapRendering() { bRenderState.basicStages = 1; }

void CFActorResource::ApplyRenderParmsIfChanged() {
  // The handle changes when the parameters are edited, so edits reach the instance at its next
  // draw without the actor being told.
  if (renderParms && renderParms->valid.handle != renderParmsValid.handle) {
    renderParmsValid = renderParms->valid;
    PrepareRenderModes();
  }
}

void CFActorResource::AnimateTextures() {
  if (!actorFlags.hasAnimatedTextures || !actorInstance) return;
  // A fixed frame takes precedence over running time. The frame is set on the mesh, which other
  // instances can share, so each pass sets it again just before drawing.
  if (textureFixedFrame >= 0)
    baSetActorTextureFrames(actorInstance->actor, textureFixedFrame);
  else if (actorFlags.animateTextures)
    baSetActorTextureFramesByTime(actorInstance->actor, (int)textureAnimTime);
}

void CFActorResource::fRenderSolid() {
  // A faded actor is left to fRenderAlpha; drawing it here as well would show it at full strength
  // beneath.
  if (!actorInstance || !actorInstance->bbVisible || fActorAlpha < 1.0f) return;
  ApplyRenderParmsIfChanged();
  const unsigned int f = actorInstance->actor->flags;
  // The lightmap setup wins when both flags are set. The same tests follow the draw, so the
  // restore matches the setup that was made.
  if (f & BACTORFLAG_LIGHTMAPFIX)
    SetupForLightmapRendering();
  else if (f & 0x10000)
    SetupForVertexAlphaTextureBlend();
  AnimateTextures();
  if (renderParms) renderParms->UpdateTexturePtrs();
  baDrawActorInstance(actorInstance, 1);
  if (f & BACTORFLAG_LIGHTMAPFIX)
    RestoreFromLightmapRendering();
  else if (f & 0x10000)
    RestoreFromVertexAlphaTextureBlend();
}

void CFActorResource::fRenderCKey() {
  if (!actorInstance || !actorInstance->bbVisible || fActorAlpha < 1.0f) return;
  const unsigned int f = actorInstance->actor->flags;
  if (!(f & BACTORFLAG_CKEY)) return;
  ApplyRenderParmsIfChanged();
  if (f & BACTORFLAG_LIGHTMAPFIX) SetupForLightmapRendering();
  AnimateTextures();
  if (renderParms) renderParms->UpdateTexturePtrs();
  baDrawActorInstance(actorInstance, 2);
  if (f & BACTORFLAG_LIGHTMAPFIX) RestoreFromLightmapRendering();
}

void CFActorResource::fRenderAlpha() {
  if (!actorInstance || !actorInstance->bbVisible || fActorAlpha <= 0.0f) return;
  const unsigned int f = actorInstance->actor->flags;
  const bool translucent = fActorAlpha < 1.0f;
  // An opaque actor needs alpha geometry to have work here, while a faded one is drawn whatever
  // its mesh flags say.
  if (!(f & BACTORFLAG_ALPHA) && !translucent) return;
  ApplyRenderParmsIfChanged();
  if (f & BACTORFLAG_LIGHTMAPFIX) SetupForLightmapRendering();
  AnimateTextures();
  if (renderParms) renderParms->UpdateTexturePtrs();
  // Outlines are drawn with the solid geometry only.
  bool outlined[3] = {false, false, false};
  if (renderParms)
    for (int s = 0; s < renderParms->noofActiveStages && s < 3; ++s)
      if (renderParms->renderModes[s] == BACTRENDERMODE_OUTLINED) {
        outlined[s] = true;
        baSetActorRenderMode(actorInstance, s, BACTRENDERMODE_NONE, nullptr);
      }
  if (translucent) {
    // Full strength is 127 and fractions are cut, so an alpha of 0.5 gives 63. Both global values
    // are put back to 127 afterwards, or the fade would spread to later actors.
    const int alpha = (int)(fActorAlpha * 127.0f);
    bSetGlobalAlpha(alpha);
    bGlobalActorAlphaScale = alpha;
    // The mask 7 joins the solid, colour-key and alpha bits 1, 2 and 4, so the whole actor fades
    // in one draw.
    baDrawActorInstance(actorInstance, 7);
    bSetGlobalAlpha(127);
    bGlobalActorAlphaScale = 127;
  } else {
    baDrawActorInstance(actorInstance, 4);
  }
  // Gives the outlined stages their mode and parameters back for the next solid pass. An entry can
  // be true only when renderParms is set, so the pointer is valid here.
  for (int s = 0; s < 3; ++s)
    if (outlined[s]) baSetActorRenderMode(actorInstance, s, BACTRENDERMODE_OUTLINED, &renderParms->renderParms[s]);
  if (f & BACTORFLAG_LIGHTMAPFIX) RestoreFromLightmapRendering();
}

// Searches the node tree on each call; for repeated queries a handle from GetNewNodeInstancePtr
// avoids the search.
int CFActorResource::GetNodeInfo(unsigned int nodeCRC, float* position, const float* posOffset, float* orientation) {
  return GetNodeInfo(FindNode(nodeCRC), position, posOffset, orientation);
}

int CFActorResource::GetNodeInfo(_TFNodeInstancePtr* handle, float* position, const float* posOffset,
                                 float* orientation) {
  return GetNodeInfo(handle ? handle->nodeInstance : nullptr, position, posOffset, orientation);
}

// Returns 0 and leaves the outputs untouched without an instance or node. Either output may be
// null. The matrices are those of the last preparation, so a query before PreparePosition gives
// the earlier placement.
int CFActorResource::GetNodeInfo(_TBActorNodeInstance* node, float* position, const float* posOffset,
                                 float* orientation) {
  if (!actorInstance || !node) return 0;
  if (position) {
    float p[4];
    // The offset is in the node's space. With no rotation or scale, offset (1, 0, 0) on a node at
    // (0, 2, 0) of an actor at (10, 0, 0) gives (11, 2, 0).
    if (posOffset) {
      p[0] = posOffset[0], p[1] = posOffset[1], p[2] = posOffset[2], p[3] = 1.0f;
      bmGCMatMultiplyVector(node->nodeToLocalWorld, p);
    } else {
      p[0] = node->nodeToLocalWorld[3][0], p[1] = node->nodeToLocalWorld[3][1], p[2] = node->nodeToLocalWorld[3][2];
      p[3] = 1.0f;
    }
    bmGCMatMultiplyVector(actorInstance->objectToWorld, p);
    position[0] = p[0], position[1] = p[1], position[2] = p[2];
  }
  if (orientation) {
    TBMatrix m;
    // The node's matrix, then the object's.
    bmGCMatMultiply44(m, actorInstance->objectToWorld, node->nodeToLocalWorld);
    // The squared length of the first row shows whether scale is present. Near 1 the matrix
    // converts directly; a scale of 2 gives 4, and the scale must be separated before the rotation
    // is read.
    const float len = m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2];
    if (fabsf(len - 1.0f) <= 0.001f) {
      bmVanillaMatrixToQuat(orientation, m);
    } else {
      float pos[4], scale[4];
      bmVanillaMatDecompose(m, pos, scale, orientation);
    }
  }
  return 1;
}

void CFActorResource::SetMesh(unsigned int meshCRC, int lod, int forceReload) {
  if (lod < 0 || lod >= FACTOR_MAX_LODS) return;
  actorCRCs[lod] = meshCRC;
  if (!clientFlags.registered) return;
  CFPackage* package = GetPackageHandle();
  if (!package || !package->packagePtr) return;
  _TBActor* mesh = FindActor(package->packagePtr, meshCRC);
  auto setBounds = [this](const _TBActor* a) {
    if (!actorInstance || !a) return;
    actorInstance->boundsMin[0] = a->xMin, actorInstance->boundsMin[1] = a->yMin, actorInstance->boundsMin[2] = a->zMin;
    actorInstance->boundsMax[0] = a->xMax, actorInstance->boundsMax[1] = a->yMax, actorInstance->boundsMax[2] = a->zMax;
    actorInstance->boundsMin[3] = actorInstance->boundsMax[3] = 1.0f;
  };
  if (lod == currentDetailLevel) {
    _TBActor* old = actorPtrs[lod];
    // Meshes with equal node counts are swapped in place, which keeps the instance and its
    // animation state. A different count, a missing mesh or forceReload rebuilds the instance
    // instead.
    if (mesh && old && mesh->noofNodes == old->noofNodes && !forceReload && actorInstance) {
      actorPtrs[lod] = mesh;
      baRetargetActorMesh(mesh, actorInstance);
      actorFlags.prepNodesOnce = 1;
      actorFlags.prepOnce = 1;
    } else {
      // Without a level table Load looks up nameCRC, so it must name the new mesh before the
      // reload.
      if (!noofDetailLevels) nameCRC = meshCRC;
      Reload();
      setBounds(actorPtrs[lod]);
    }
  } else {
    if (actorPtrs[lod]) setBounds(actorPtrs[lod]);
    actorPtrs[lod] = mesh;
  }
  RefreshRenderPassFlags();
}

void CFActorResource::CopyStateFrom(CFActorResource* src, int forceRemap) {
  if (!src || !actorInstance || !src->actorInstance) return;
  _TBActorInstance* d = actorInstance;
  _TBActorInstance* s = src->actorInstance;
  auto copy = [](_TBActorNodeInstance* to, const _TBActorNodeInstance* from) {
    to->animState = from->animState;
    memcpy(to->savedPosition, from->savedPosition, sizeof(TBVector));
    memcpy(to->savedScale, from->savedScale, sizeof(TBVector));
    memcpy(to->savedOrientation, from->savedOrientation, sizeof(TBQuaternion));
  };
  // With equal node counts the nodes are paired by list position, which is right only when both
  // lists have the same order; forceRemap asks for pairing by CRC instead. In that mode nodes
  // without a match keep their own state.
  if (!forceRemap && d->actor->noofNodes == s->actor->noofNodes) {
    for (_TBActorNodeInstance *a = d->rootNodeInstance, *b = s->rootNodeInstance; a && b; a = a->nextInList, b = b->nextInList)
      copy(a, b);
  } else {
    for (_TBActorNodeInstance* a = d->rootNodeInstance; a; a = a->nextInList)
      if (_TBActorNodeInstance* b = baFindNodeByCRC(s->rootNodeInstance, a->crc)) copy(a, b);
  }
  // Only animation state and saved placements were copied, so the node matrices must be rebuilt
  // from them.
  actorFlags.hasDoneNodePrep = 0;
  actorFlags.prepNodesOnce = 1;
}

CFResourceClient* CFActorResource::ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) {
  CFActorResource* copy = static_cast<CFActorResource*>(dest);
  if (!copy)
    copy = new ("File", 0, 0x100D)
        CFActorResource(packageCRC, nameCRC, animQueueLength, (int)(actorFlags.allFlags & ~FACTORFLAG_CREATETRANSFORM));
  if (!copy) return nullptr;
  actorFlags.prepNodesOnce = 1;
  actorFlags.prepOnce = 1;
  copy->fActorAlpha = fActorAlpha;
  for (int i = 0; i < FACTOR_MAX_LODS; ++i) {
    copy->actorCRCs[i] = actorCRCs[i];
    copy->squaredDistances[i] = squaredDistances[i];
  }
  copy->noofDetailLevels = noofDetailLevels;
  // When the copy is loaded, Load uses this value to move it from level 0 to the level the source
  // was showing.
  copy->currentDetailLevel = currentDetailLevel;
  if (renderParms) copy->SetRenderParms(renderParms);
  // The transform is shared, not duplicated, so moving it moves both actors until one is given
  // another.
  copy->SetTransform(transform);
  return CFResourceClient::ReplicateResourceClient(copy, modePtr);
}
