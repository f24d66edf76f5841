// Falling leaves (see the header).
#include "CFallingLeaves.h"

#include <math.h>
#include <string.h>

#include "Game/CGlobalData.h"
#include "Game/PowLookUpTables.h"
#include "Graphics.h"
#include "LevelObjects/CPropLeafPile.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fAttributeTypes.h"

#define LEAVES_TAG "File", 0, 0x1001

// --- Tuning ---
static const float FALLING_LEAVES_FASTEST_UPDATE_DIST = 0.0f;
// From here outwards the update runs at its slowest, a quarter of the leaves at a time; the share
// shrinks in whole steps between distance 0 and this.
static const float FALLING_LEAVES_SLOWEST_UPDATE_DIST = 4000.0f;
// Beyond this distance from the bounding sphere Update returns before moving a leaf, unless the
// tuning ignores the level of detail.
static const float FALLING_LEAVES_NO_UPDATE_DIST = 10000.0f;
static const float FALLING_LEAVES_SLOWEST_DIVISOR = 4.0f;
static const unsigned int FALLING_LEAVES_ALPHA_THRESHOLD = 0;
static const float FP_FALLING_LEAVES_LEAF_PILE_VEL_Y_BASE = 3.0f;
static const float FP_FALLING_LEAVES_LEAF_PILE_VEL_Y_RAND = 0.5f;
static const float FP_FALLING_LEAVES_LEAF_PILE_VEL_XZ_RAND = 2.0f;
// The local point a destroyed pile's leaves burst from, 10 above the node's origin.
static const float FP_FALLING_LEAVES_LEAF_PILE_VECTOR[4] = {0.0f, 10.0f, 0.0f, 1.0f};
// A leaf lies flat once both tilting parts of its orientation are below this.
static const float FALLING_LEAVES_FLAT = 0.01f;
// The share of the remaining tilt a landed leaf loses at each of its updates.
static const float FALLING_LEAVES_FLATTEN_STEP = 0.1f;
static const float FALLING_LEAVES_KICKUP_RAND_RADIUS = 5.0f;
// A pile effect's generation box reaches at least this high.
static const float FALLING_LEAVES_PILE_MIN_TOP = 100.0f;
static const int FALLING_LEAVES_SPARE_VERTS = 5;

// Stands in for the locked cache where a host runs without one.
alignas(16) static unsigned char s_abScratch[CFallingLeaves::SCRATCH_BYTES];

namespace {

float R01() { return (float)bmVanillaRand() / 32767.0f; }
// Both helpers include their end values: a draw of 0 gives -1 here and a draw of 32767 gives 1.
float R11() { return (float)bmVanillaRand() * 2.0f / 32767.0f - 1.0f; }

void Normalise4(float* q) {
  const float l = sqrtf(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (l > 0.0f) {
    for (int i = 0; i < 4; ++i) q[i] /= l;
  } else {
    // A quaternion of length 0 has no direction to keep and would divide by zero, so it becomes
    // the identity.
    q[0] = q[1] = q[2] = 0.0f, q[3] = 1.0f;
  }
}

/// The matrix of the orientation with the position in row 3.
void LeafMatrix(float (*m)[4], const float* q, const float* p) {
  bmVanillaQuatToMatrix(m, q);
  m[3][0] = p[0], m[3][1] = p[1], m[3][2] = p[2], m[3][3] = 1.0f;
}

/// The node's world matrix (the identity without a transform).
void NodeMatrix(const CFTransform* t, float (*m)[4]) {
  if (t) {
    t->GetMatrix(m);
    return;
  }
  static const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bmVanillaQuatToMatrix(m, identity);
}

/// The bytes a list of n leaves and its flags need.
size_t ScratchNeed(int n) {
  const size_t list = sizeof(CFallingLeaves::Leaf*) * (size_t)n;
  // The same buffer serves as a list of leaf pointers in Update and as one flag byte per leaf in
  // Render_Foreground, so it must hold the larger of the two.
  return list > (size_t)n ? list : (size_t)n;
}

}  // namespace

CFallingLeaves::CFallingLeaves()
    : TGameNode<CFWorldNodeEffect>("CFallingLeaves", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_fSize(0.0f),
      m_anLeafColBase{},
      m_anLeafColRand{},
      m_xGenerationBox(),
      m_mInverseMatrix{},
      m_nNumCollisionCylinders(0),
      m_avCollPos{},
      m_afCollRadius{},
      m_afCollRadiusSquared{},
      m_nLastFrameNumber(-1),
      m_pxLeafPile(nullptr),
      m_pxTriggerZone(nullptr),
      m_boIsBeam(0),
      m_fRadius(0.0f),
      m_fRadiusSquared(0.0f),
      m_fLeafRadius(0.0f),
      m_axLeafVerts{},
      m_avLeafVertXYZ{},
      m_fLandY(0.0f),
      m_fKillY(0.0f),
      m_nMaxNumVerts(0),
      m_axLeaves(nullptr),
      m_axLeavesExtra(nullptr),
      m_anActive(nullptr),
      m_activeLeafPtrPtr(nullptr),
      m_nNumLeaves(0),
      m_nNumActive(0),
      m_nNumStatic(0),
      m_fFractionToUpdate(1.0f),
      m_fFraction(0.0f),
      m_nNumFalling(0),
      m_nNumKickedUp(0),
      m_nCopies(1),
      m_nNumFrames(1),
      m_boLandLeavesOnFloor(0),
      m_boKeepLeavesInZone(0),
      m_boRespawnOrKillImmediately(0),
      m_pxScratch(nullptr) {
  m_xGenerationBox.m_minPos[0] = m_xGenerationBox.m_minPos[1] = m_xGenerationBox.m_minPos[2] = 0.0f;
  m_xGenerationBox.m_maxPos[0] = m_xGenerationBox.m_maxPos[1] = m_xGenerationBox.m_maxPos[2] = 0.0f;
  m_xGenerationBox.m_minPos[3] = m_xGenerationBox.m_maxPos[3] = 1.0f;
  // The matrix starts as zeros; the ones on the diagonal make it the identity, so positions pass
  // through unchanged until a real inverse is taken.
  for (int i = 0; i < 4; ++i) m_mInverseMatrix[i][i] = 1.0f;
}

CFallingLeaves::~CFallingLeaves() {
  delete[] m_axLeaves;
  delete[] m_axLeavesExtra;
  delete[] m_anActive;
  delete[] m_pxScratch;
}

const CECFallingLeavesEffect* CFallingLeaves::Tuning() const {
  // The node's own parameter block goes before the settings of its class.
  if (const CECFallingLeavesEffect* p = dynamic_cast<const CECFallingLeavesEffect*>(parmBlock.parameters)) return p;
  return entityClass ? dynamic_cast<const CECFallingLeavesEffect*>(entityClass) : nullptr;
}

EPSELeafPileType CFallingLeaves::LeafPileType() const {
  // The pile type is read from the class alone; unlike Tuning, a parameter block on the node is
  // not looked at.
  const CECFallingLeavesEffect* c = entityClass ? dynamic_cast<const CECFallingLeavesEffect*>(entityClass) : nullptr;
  return c ? c->leafPileType : EPSELEAF_PILE_TYPE_NONE;
}

// The node's own buffer is used when it has one, then the locked cache, then the static array. The
// last two are shared between nodes, so what is written there counts only within the current
// update or draw.
unsigned char* CFallingLeaves::Scratch() const {
  if (m_pxScratch) return m_pxScratch;
  return bLockedCache ? (unsigned char*)bLockedCache : s_abScratch;
}

// --- Set-up ---

void CFallingLeaves::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fLastFixupPassNumber) return;
  const CECFallingLeavesEffect* t = Tuning();
  // Without tuning the leaf count stays 0, and Update and Render_Foreground then return early.
  if (!t) return;
  m_pxTriggerZone = t->zone.nodePtr;
  m_boLandLeavesOnFloor = t->landLeavesOnFloor != 0;
  m_boKeepLeavesInZone = t->keepLeavesInZone != 0;
  m_boRespawnOrKillImmediately = t->respawnOrKillImmediately != 0;
  // Such leaves neither settle nor belong to a pile, so nothing is lost when they stop while out
  // of view.
  if (t->leafPileType == EPSELEAF_PILE_TYPE_NONE && !m_boLandLeavesOnFloor) nodeFlags.pauseWhenNotVisible = 1;
  const int f = t->numberOfFrames;
  // The count is also the index into particleUVs when drawing, so a count outside this list, such
  // as 6, falls back to one frame.
  m_nNumFrames = (f == 1 || f == 2 || f == 4 || f == 8 || f == 16) ? f : 1;

  if (!m_pxTriggerZone) {
    m_boIsBeam = 0;
    // Landing, keeping and killing are all measured against a zone; without one, the leaves fall
    // through the node's own bounds and are handled at the kill height.
    m_boLandLeavesOnFloor = m_boKeepLeavesInZone = m_boRespawnOrKillImmediately = 0;
    for (int i = 0; i < 4; ++i) m_xGenerationBox.m_minPos[i] = bounds.min[i], m_xGenerationBox.m_maxPos[i] = bounds.max[i];
  } else {
    CFWorldNode* zone = m_pxTriggerZone;
    bounds = zone->bounds;
    float e[3];
    // The sphere is centred on the node's origin, so each axis counts its farther side: a range of
    // -3 to 4 gives 4.
    for (int i = 0; i < 3; ++i) e[i] = fmaxf(fabsf(bounds.min[i]), fabsf(bounds.max[i]));
    boundingRadius = sqrtf(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    if (zone->transform && nextTransform) {
      // The box taken from the zone is in the zone's local space, so the effect has to take over
      // the zone's placement for the two to agree.
      nextTransform->CopyPlacement(zone->transform);
      Teleport();
    }
    for (int i = 0; i < 4; ++i) m_xGenerationBox.m_minPos[i] = bounds.min[i], m_xGenerationBox.m_maxPos[i] = bounds.max[i];
    // A zone that is not a trigger box is treated as an upright cylinder; its radius stays 0 if it
    // is no beam either.
    m_boIsBeam = zone->subType != EFWORLDNODESUBTYPE_TRIGGERBOX;
    if (m_boIsBeam) {
      const CFWorldNodeTriggerBeam* beam = dynamic_cast<const CFWorldNodeTriggerBeam*>(zone);
      m_fRadius = beam ? beam->radius : 0.0f;
      m_fRadiusSquared = m_fRadius * m_fRadius;
      // Both ends of a beam are drawn in by its radius: with a radius of 2, a height range of -5
      // to 5 becomes -3 to 3. The floor and the starting height follow from this smaller range.
      m_xGenerationBox.m_maxPos[1] -= m_fRadius;
      m_xGenerationBox.m_minPos[1] += m_fRadius;
    }
  }
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_TESTVISIBILITY,
                  FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_TESTVISIBILITY);

  // A texture's colours are modulated: half the attribute values give the same shade.
  const unsigned char base[3] = {t->baseColour.r, t->baseColour.g, t->baseColour.b};
  const unsigned char range[3] = {t->randomColour.r, t->randomColour.g, t->randomColour.b};
  const int half = t->texture.resourceCrc != 0;
  for (int i = 0; i < 3; ++i) {
    m_anLeafColBase[i] = half ? base[i] / 2 : base[i];
    m_anLeafColRand[i] = half ? range[i] / 2 : range[i];
  }
  m_anLeafColBase[3] = m_anLeafColRand[3] = 0;

  // This has to come after the move to the zone and before the cylinders below, whose centres are
  // brought into local space with it.
  if (transform) transform->GetInverseMatrix(m_mInverseMatrix);

  m_nNumCollisionCylinders = 0;
  if (CFWorldNode* first = children) {
    CFWorldNode* c = first;
    do {
      // Up to two trigger beams among the children, the zone itself left out, become cylinders
      // that push leaves aside; further beams are ignored.
      if (c != m_pxTriggerZone && c->type == EFWORLDNODETYPE_TRIGGER && c->subType == EFWORLDNODESUBTYPE_TRIGGERBEAM &&
          m_nNumCollisionCylinders < 2) {
        const CFWorldNodeTriggerBeam* beam = dynamic_cast<const CFWorldNodeTriggerBeam*>(c);
        const int k = m_nNumCollisionCylinders++;
        const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        bmVanillaMatMultiplyVector2(m_avCollPos[k], m_mInverseMatrix, c->transform ? c->transform->position : origin);
        m_afCollRadius[k] = beam ? beam->radius : 0.0f;
        m_afCollRadiusSquared[k] = m_afCollRadius[k] * m_afCollRadius[k];
      }
      // The children form a ring, so the walk stops on meeting the first child again.
      c = c->next;
    } while (c && c != first);
  }

  const float h = t->size * 0.5f, c = t->curve;
  m_fSize = h;
  // Corners 1 and 2 hang lower by the curve, and the two triangles of the leaf share the edge
  // between them, so the leaf is creased along that diagonal with its other two tips raised.
  const float corners[4][3] = {{-h, 0.0f, h}, {-h, -c, -h}, {h, -c, h}, {h, 0.0f, -h}};
  const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) m_avLeafVertXYZ[i][k] = corners[i][k];
    m_avLeafVertXYZ[i][3] = 1.0f;
    _TBPrimVertex& v = m_axLeafVerts[i];
    v.x = corners[i][0], v.y = corners[i][1], v.z = corners[i][2];
    v.xn = 0.0f, v.yn = 1.0f, v.zn = 0.0f;
    for (int k = 0; k < 4; ++k) v.rgba[k] = 0x7F;
    v.u = uv[i][0], v.v = uv[i][1];
  }
  // The distance from the leaf's centre to a lowered corner: half size 10 and curve 5 give the
  // root of 25 + 200, which is 15. Widen uses it so that the bounds take in the whole leaf in
  // whatever way it is turned.
  m_fLeafRadius = sqrtf(c * c + 2.0f * h * h);

  // Counts from world data: a leaf's extra record holds at most four copies, and none is no leaf.
  int copies = (unsigned char)t->numTimesToDrawEachLeaf;
  if (copies < 1 || copies > MAX_COPIES) {
    bkPrintf("Falling leaves: numTimesToDrawEachLeaf %d is not 1 to %d; clamped\n", copies, MAX_COPIES);
    copies = copies < 1 ? 1 : MAX_COPIES;
  }
  int falling = t->numberFalling, kicked = t->numberKickedUp;
  if (falling < 0 || kicked < 0) {
    bkPrintf("Falling leaves: negative leaf count (%d falling, %d kicked up) taken as 0\n", falling, kicked);
    if (falling < 0) falling = 0;
    if (kicked < 0) kicked = 0;
  }
  m_nCopies = copies;
  // One simulated leaf stands for several drawn ones: 100 falling leaves with 3 copies give 33
  // simulated leaves and 99 drawn.
  m_nNumFalling = falling / copies;
  m_nNumKickedUp = kicked;
  // The arrays of an earlier set-up are released first, so running the fix-up again does not leak
  // them.
  delete[] m_axLeaves;
  delete[] m_axLeavesExtra;
  delete[] m_anActive;
  delete[] m_pxScratch;
  m_axLeaves = nullptr, m_axLeavesExtra = nullptr, m_anActive = nullptr, m_pxScratch = nullptr;
  m_nNumLeaves = m_nNumFalling + m_nNumKickedUp;
  // InitLeaf marks the falling leaves active without counting them, so the count is set here in
  // advance.
  m_nNumActive = m_nNumFalling;
  m_nNumStatic = 0;
  // A drawn leaf takes six vertices: 33 leaves of 3 copies and 20 kicked-up ones need (99 + 20) *
  // 6 = 714.
  m_nMaxNumVerts = (m_nNumFalling * copies + m_nNumKickedUp) * 6;
  m_fFractionToUpdate = 1.0f;
  m_fFraction = 0.0f;
  if (!m_nNumLeaves) return;
  m_axLeaves = new (LEAVES_TAG) Leaf[m_nNumLeaves];
  memset(m_axLeaves, 0, sizeof(Leaf) * (size_t)m_nNumLeaves);
  // Extra records exist for the falling leaves alone, so code that reads them first checks that
  // the index is below m_nNumFalling.
  if (copies > 1 && m_nNumFalling) {
    m_axLeavesExtra = new (LEAVES_TAG) LeafExtra[m_nNumFalling];
    memset(m_axLeavesExtra, 0, sizeof(LeafExtra) * (size_t)m_nNumFalling);
  }
  m_anActive = new (LEAVES_TAG) unsigned char[m_nNumLeaves];
  memset(m_anActive, 0, (size_t)m_nNumLeaves);
  // The lists of an update live in the locked cache; a node with more leaves than it holds has its own.
  if (ScratchNeed(m_nNumLeaves) > SCRATCH_BYTES) m_pxScratch = new (LEAVES_TAG) unsigned char[ScratchNeed(m_nNumLeaves)];

  // The array is split for good: the first m_nNumFalling slots hold the falling leaves, the rest
  // wait inactive for KickupLeaves. The zeroed memory matters, as ResetLeaf reads the static flag
  // of the leaf it is given.
  for (int i = 0; i < m_nNumLeaves; ++i) InitLeaf(&m_axLeaves[i], i < m_nNumFalling);
  // The height at which a leaf's centre comes to rest: the lowered corners hang down by the curve,
  // and the extra 1 holds them above the floor.
  m_fLandY = m_xGenerationBox.m_minPos[1] + c + 1.0f;
  // Half a leaf below the floor, so that a falling leaf sinks through before it is respawned or
  // removed.
  m_fKillY = m_xGenerationBox.m_minPos[1] - h;

  // A cloned node does not ask for a pile pool, so the copies of an effect do not each start one
  // of their own.
  if (!nodeFlags.cloned && t->leafPileType != EPSELEAF_PILE_TYPE_NONE && g_globalData.m_pxLeafManager)
    g_globalData.m_pxLeafManager->CreateLeafPilePool(this);
}

void CFallingLeaves::RandomStart(float* o_vPos) const {
  const Util_CBox& b = m_xGenerationBox;
  if (m_boIsBeam) {
    // The distance is drawn evenly along the radius, which places leaves more densely towards the
    // axis than at the rim.
    const float d = R01() * m_fRadius;
    const float a = R01() * 6.2831853f;
    o_vPos[0] = (b.m_minPos[0] + b.m_maxPos[0]) * 0.5f + d * sinf(a);
    o_vPos[2] = (b.m_minPos[2] + b.m_maxPos[2]) * 0.5f + d * cosf(a);
  } else {
    o_vPos[0] = b.m_minPos[0] + (b.m_maxPos[0] - b.m_minPos[0]) * R01();
    o_vPos[2] = b.m_minPos[2] + (b.m_maxPos[2] - b.m_minPos[2]) * R01();
  }
  // Starts lie at the top of the box; callers that want another height overwrite it.
  o_vPos[1] = b.m_maxPos[1];
}

void CFallingLeaves::Colour(unsigned char* o_rgb) const {
  const CECFallingLeavesEffect* t = Tuning();
  // For grey scale, one draw from the red range is added to all three channels, so they vary
  // together. A base of 100 with a range of 50 gives 100 to 149.
  const int grey = t && t->greyScaleOnly;
  // A range of 0 gives no variation rather than a remainder by zero; a channel stops at 255.
  const int shared = grey && m_anLeafColRand[0] > 0 ? bmVanillaRand() % m_anLeafColRand[0] : 0;
  for (int i = 0; i < 3; ++i) {
    int v = m_anLeafColBase[i];
    if (grey)
      v += shared;
    else if (m_anLeafColRand[i] > 0)
      v += bmVanillaRand() % m_anLeafColRand[i];
    o_rgb[i] = (unsigned char)(v > 255 ? 255 : v);
  }
}

void CFallingLeaves::Flatten(Leaf* l) const {
  // Clearing the x and z parts leaves a turn about the vertical axis, so the leaf lies level but
  // keeps its heading. If nothing remains, Normalise4 gives the identity.
  l->m_qOrientation[0] = l->m_qOrientation[2] = 0.0f;
  Normalise4(l->m_qOrientation);
}

void CFallingLeaves::InitLeaf(Leaf* i_pxLeaf, int i_boRespawing) {
  Leaf* l = i_pxLeaf;
  const int wasStatic = l->m_boStatic;
  l->m_boLiveForever = l->m_boMultiple = l->m_boOnFloor = 0;
  l->m_boStatic = wasStatic;  // ResetLeaf counts it out
  if (i_boRespawing) {
    // m_nNumActive is left alone here; the caller has already counted the falling leaves.
    m_anActive[IndexOf(l)] = 1;
    l->m_boLiveForever = 1;
    l->m_boMultiple = m_nCopies > 1;
  }
  ResetLeaf(l);
  if (!m_boLandLeavesOnFloor) {
    const Util_CBox& b = m_xGenerationBox;
    // A random height spreads the first leaves through the box; started by ResetLeaf alone, they
    // would all come down together from the top.
    l->m_mLocalMatrix[3][1] = b.m_minPos[1] + (b.m_maxPos[1] - b.m_minPos[1]) * R01();
  } else {
    // With landing on, the level opens with leaves already on the ground. They start on the box
    // floor, below the landing height, so their first update lifts them to m_fLandY and makes them
    // static.
    l->m_mLocalMatrix[3][1] = m_xGenerationBox.m_minPos[1];
    Flatten(l);
    float p[3] = {l->m_mLocalMatrix[3][0], l->m_mLocalMatrix[3][1], l->m_mLocalMatrix[3][2]};
    LeafMatrix(l->m_mLocalMatrix, l->m_qOrientation, p);
  }
}

void CFallingLeaves::ResetLeaf(Leaf* i_pxLeaf) {
  Leaf* l = i_pxLeaf;
  // The flag and the counter must change together: Update stops work once m_nNumStatic reaches
  // m_nNumActive, and a count too high would freeze leaves still in the air.
  if (l->m_boStatic) {
    l->m_boStatic = 0;
    --m_nNumStatic;
  }
  l->m_boOnFloor = 0;
  for (int i = 0; i < 4; ++i) l->m_vVel[i] = l->m_qAngVel[i] = 0.0f;
  for (int i = 0; i < 4; ++i) l->m_qOrientation[i] = R11();
  Normalise4(l->m_qOrientation);
  unsigned char rgb[3];
  Colour(rgb);
  // Red sits in the highest byte, then green and blue, with an alpha of 127 in the lowest;
  // Render_Foreground unpacks it in the same order.
  l->m_xCol = (unsigned int)rgb[0] << 24 | (unsigned int)rgb[1] << 16 | (unsigned int)rgb[2] << 8 | 127u;
  float p[4];
  RandomStart(p);
  LeafMatrix(l->m_mLocalMatrix, l->m_qOrientation, p);
  const int fewer = m_nNumFalling < m_nNumKickedUp ? m_nNumFalling : m_nNumKickedUp;
  // Neighbouring leaves share a frame in runs, so drawing changes texture coordinates less often.
  // With 64 falling, 40 kicked up and 4 frames, n is 40 / 8 = 5: leaves 0 to 4 get frame 0, 5 to 9
  // frame 1, and leaf 20 starts again at frame 0.
  int n = fewer / (2 * m_nNumFrames);
  if (n < 1) n = 1;
  l->m_nFrameNumber = (unsigned short)((IndexOf(l) / n) % m_nNumFrames);
  if (l->m_boMultiple && m_axLeavesExtra && IndexOf(l) < m_nNumFalling) {
    LeafExtra& x = m_axLeavesExtra[IndexOf(l)];
    for (int k = 0; k < m_nCopies - 1; ++k) {
      Colour(x.m_anCol[k]);
      float q[4];
      RandomStart(q);
      // In the extra record m_qAngVel holds a copy's offset from its leaf, not a spin. Both starts
      // are at the top of the box, so the height part is 0 and the copies fall level with their
      // leaf.
      for (int i = 0; i < 3; ++i) x.m_qAngVel[k][i] = q[i] - p[i];
      x.m_qAngVel[k][3] = 0.0f;
    }
  }
}

void CFallingLeaves::Deactivate(Leaf* l) {
  const int i = IndexOf(l);
  // A leaf already inactive is left alone, so that it is not counted out twice.
  if (!m_anActive[i]) return;
  if (l->m_boStatic) {
    l->m_boStatic = 0;
    --m_nNumStatic;
  }
  m_anActive[i] = 0;
  --m_nNumActive;
}

void CFallingLeaves::Unstatic(Leaf* l) {
  if (!l->m_boStatic) return;
  l->m_boStatic = 0;
  --m_nNumStatic;
}

// Just x and z are tested; height is dealt with by the landing and kill levels.
int CFallingLeaves::OutsideZone(const float* p) const {
  if (m_boIsBeam) {
    const float cx = (m_xGenerationBox.m_minPos[0] + m_xGenerationBox.m_maxPos[0]) * 0.5f;
    const float cz = (m_xGenerationBox.m_minPos[2] + m_xGenerationBox.m_maxPos[2]) * 0.5f;
    const float dx = p[0] - cx, dz = p[2] - cz;
    return dx * dx + dz * dz > m_fRadiusSquared;
  }
  const Util_CBox& b = m_xGenerationBox;
  return p[0] < b.m_minPos[0] || p[0] > b.m_maxPos[0] || p[2] < b.m_minPos[2] || p[2] > b.m_maxPos[2];
}

// Only the sides grow: the height range of the bounds stays as it was set up.
void CFallingLeaves::Widen(const float* p) {
  const float r = m_fLeafRadius;
  if (p[0] - r < bounds.min[0]) bounds.min[0] = p[0] - r;
  if (p[0] + r > bounds.max[0]) bounds.max[0] = p[0] + r;
  if (p[2] - r < bounds.min[2]) bounds.min[2] = p[2] - r;
  if (p[2] + r > bounds.max[2]) bounds.max[2] = p[2] + r;
}

// --- Update ---

void CFallingLeaves::Update() {
  CFWorldNode::Update();
  const CECFallingLeavesEffect* t = Tuning();
  if (!m_nNumLeaves || !m_axLeaves || !t) return;

  float fraction = 1.0f;
  if (!t->ignoreLod) {
    // Measured to the edge of the bounding sphere, so it is negative with the viewpoint inside,
    // and the full update runs.
    const float d = sqrtf(sqrCurRenderDistance) - boundingRadius;
    if (d > FALLING_LEAVES_NO_UPDATE_DIST) return;
    if (d > FALLING_LEAVES_FASTEST_UPDATE_DIST) {
      float s = d / FALLING_LEAVES_SLOWEST_UPDATE_DIST;
      s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
      // The divisor runs from 1 to 4 and is cut to a whole number: at 2000, s is 0.5 and 2.5
      // becomes 2, so half the leaves move in one update.
      fraction = 1.0f / (float)(int)(FALLING_LEAVES_SLOWEST_DIVISOR * s + (1.0f - s));
    }
  }
  m_fFractionToUpdate = fraction;
  if (m_nNumActive && t->leafPileType == EPSELEAF_PILE_TYPE_NONE && !m_boLandLeavesOnFloor)
    nodeFlags.pauseWhenNotVisible = 1;

  // The active-leaf list; kick-ups during the sphere checks append to it.
  Leaf** list = (Leaf**)Scratch();
  // Until it is cleared below, this member marks the end of the list. KickupLeaves tests it, so a
  // kick from outside the sphere checks adds nothing to the shared buffer.
  m_activeLeafPtrPtr = list;
  for (int i = 0; i < m_nNumLeaves; ++i)
    if (m_anActive[i]) *m_activeLeafPtrPtr++ = &m_axLeaves[i];
  CheckSpheres();
  // Counted after the sphere checks, so that leaves kicked up just now are included.
  const int count = (int)(m_activeLeafPtrPtr - list);
  m_activeLeafPtrPtr = nullptr;

  if (!m_nNumActive) {
    // With no leaf left the node is hidden, and it is disabled too once it is shutting down.
    // KickupLeaves shows it again.
    ShowNode(0);
    if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) EnableNode(0);
    return;
  }
  // When all active leaves rest on the floor there is nothing to move; a sphere has to make one
  // non-static first.
  if (m_nNumStatic >= m_nNumActive) return;

  // The list is worked through in slices. With 100 leaves and a fraction of 1/4, four updates take
  // leaves 0 to 24, 25 to 49, 50 to 74 and 75 to 99, and the last sets m_fFraction back to 0.
  int start = (int)(m_fFraction * (float)count);
  if (start >= count) start = 0;
  int end = start + (int)((float)count * fraction);
  if (end >= count) {
    end = count;
    m_fFraction = 0.0f;
  } else {
    m_fFraction += fraction;
    m_fFraction -= floorf(m_fFraction);
  }
  // A leaf moved in one update out of four has to cover the time of all four, so the step grows as
  // the fraction shrinks.
  const float dt = CFSystem::deltaT60ths / fraction;

  const int keep = m_boKeepLeavesInZone, kill = m_boRespawnOrKillImmediately;
  // Leaves that may leave the zone need fresh bounds: they shrink back to the box here and grow
  // again around the leaves visited below.
  if (!keep) {
    bounds.min[0] = m_xGenerationBox.m_minPos[0], bounds.max[0] = m_xGenerationBox.m_maxPos[0];
    bounds.min[2] = m_xGenerationBox.m_minPos[2], bounds.max[2] = m_xGenerationBox.m_maxPos[2];
  }
  // Raising the kept share to the time step makes the damping independent of its length: with 0.1
  // lost per unit, a step of 2 keeps 0.9 * 0.9 = 0.81.
  const float k = HomerPow(1.0f - t->dampingAngular, dt);

  for (int at = start; at < end && m_nNumActive > 0; ++at) {
    Leaf* l = list[at];
    if (!m_anActive[IndexOf(l)]) continue;  // removed by a sphere check
    float* pos = l->m_mLocalMatrix[3];
    if (l->m_boStatic) {
      // A resting leaf is not moved, but it still has to lie within the bounds rebuilt above.
      if (!keep && !kill) Widen(pos);
      continue;
    }
    // Row 1 of the matrix is the leaf's own up axis, the normal of its face. Splitting the
    // velocity into a part along it and a part in the leaf's plane lets the two have different
    // drag.
    const float* n = l->m_mLocalMatrix[1];
    float* v = l->m_vVel;
    const float vdotn = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
    float vp[3], a[3] = {0.0f, 0.0f, 0.0f}, p[3];
    for (int i = 0; i < 3; ++i) vp[i] = v[i] - vdotn * n[i];
    if (!l->m_boOnFloor) {
      // Drag acts against both parts of the velocity, each with its own factor, so a tilted leaf
      // slides off sideways instead of dropping straight down.
      for (int i = 0; i < 3; ++i) a[i] = -t->dragParallel * vdotn * n[i] - t->dragPerpendicular * vp[i];
      a[1] -= t->gravity;
      for (int i = 0; i < 3; ++i) p[i] = pos[i] + v[i] * dt + a[i] * dt * dt * 0.5f;
    } else {
      // A leaf on the floor slides on its velocity alone; its acceleration stays 0, without
      // gravity or air drag.
      for (int i = 0; i < 3; ++i) p[i] = pos[i] + v[i] * dt;
    }
    for (int c = 0; c < m_nNumCollisionCylinders; ++c) {
      const float dx = p[0] - m_avCollPos[c][0], dz = p[2] - m_avCollPos[c][2];
      const float d2 = dx * dx + dz * dz;
      // A leaf inside a cylinder is moved straight out to its surface: with a radius of 6, a leaf
      // 3 from the axis is scaled by 2. On the axis itself there is no direction to push in, and
      // the division would fail.
      if (d2 < m_afCollRadiusSquared[c] && d2 > 0.0f) {
        const float s = m_afCollRadius[c] / sqrtf(d2);
        p[0] = m_avCollPos[c][0] + dx * s, p[2] = m_avCollPos[c][2] + dz * s;
      }
    }
    if (!keep) {
      if (kill) {
        if (OutsideZone(p)) {
          if (t->respawnLeaves)
            ResetLeaf(l);
          else
            Deactivate(l);
          continue;
        }
      } else {
        Widen(p);
      }
    } else if (m_boIsBeam) {
      const float cx = (m_xGenerationBox.m_minPos[0] + m_xGenerationBox.m_maxPos[0]) * 0.5f;
      const float cz = (m_xGenerationBox.m_minPos[2] + m_xGenerationBox.m_maxPos[2]) * 0.5f;
      const float dx = p[0] - cx, dz = p[2] - cz, d2 = dx * dx + dz * dz;
      // Kept leaves are drawn back to the rim of the beam; their velocity is not changed.
      if (d2 > m_fRadiusSquared) {
        const float s = m_fRadius / sqrtf(d2);
        p[0] = cx + dx * s, p[2] = cz + dz * s;
      }
    } else {
      const Util_CBox& b = m_xGenerationBox;
      // The step of 2 visits x and z and leaves the height free.
      for (int i = 0; i < 3; i += 2) p[i] = p[i] < b.m_minPos[i] ? b.m_minPos[i] : (p[i] > b.m_maxPos[i] ? b.m_maxPos[i] : p[i]);
    }

    int integrate = 1;
    if (p[1] > m_fLandY) {
      if (l->m_boOnFloor) {
        l->m_boOnFloor = 0;  // off the floor this frame; simulated from the next
        integrate = 0;
      }
    } else if (!l->m_boLiveForever) {
      // Kicked-up leaves do not land: they sink through the floor and free their slot at the kill
      // height. Until then they go on to the normal integration below.
      if (p[1] < m_fKillY) {
        Deactivate(l);
        continue;
      }
    } else if (!m_boLandLeavesOnFloor || (!keep && !kill && OutsideZone(p))) {
      if (p[1] < m_fKillY) {
        if (t->respawnLeaves)
          ResetLeaf(l);
        else
          Deactivate(l);
        continue;
      }
    } else {
      p[1] = m_fLandY;
      l->m_boOnFloor = 1;
      // Sliding loses a tenth of its speed at each update of the leaf, whatever the time step.
      v[0] *= 0.9f, v[2] *= 0.9f, v[1] = 0.0f;
      float* q = l->m_qOrientation;
      if (fabsf(q[0]) >= FALLING_LEAVES_FLAT || fabsf(q[2]) >= FALLING_LEAVES_FLAT) {
        // The target keeps the y and w parts alone, so the leaf settles level without turning to
        // another heading.
        float flat[4] = {0.0f, q[1], 0.0f, q[3]};
        Normalise4(flat);
        bmVanillaQuatSlerp(q, q, flat, FALLING_LEAVES_FLATTEN_STEP);
      } else {
        // Static leaves are skipped earlier in the loop, so a leaf is counted once here. It then
        // rests until a sphere blows it or it is reset.
        l->m_boStatic = 1;
        ++m_nNumStatic;
      }
      LeafMatrix(l->m_mLocalMatrix, q, p);
      continue;
    }
    if (!integrate) {
      for (int i = 0; i < 3; ++i) pos[i] = p[i];
      continue;
    }
    for (int i = 0; i < 3; ++i) v[i] += a[i] * dt;
    // The torque is the cross product of the normal and the in-plane velocity, scaled by
    // curveTorque. A leaf moving exactly face-on has no in-plane part and is not turned.
    const float tau[3] = {(n[1] * vp[2] - n[2] * vp[1]) * t->curveTorque, (n[2] * vp[0] - n[0] * vp[2]) * t->curveTorque,
                          (n[0] * vp[1] - n[1] * vp[0]) * t->curveTorque};
    float* w = l->m_qAngVel;
    for (int i = 0; i < 3; ++i) w[i] = w[i] * k + tau[i] * dt;
    float* q = l->m_qOrientation;
    // q += (w q) dt / 2, the product of the angular velocity (w part 0) and the orientation.
    const float dq[4] = {q[3] * w[0] + w[1] * q[2] - w[2] * q[1], q[3] * w[1] + w[2] * q[0] - w[0] * q[2],
                         q[3] * w[2] + w[0] * q[1] - w[1] * q[0], -(w[0] * q[0] + w[1] * q[1] + w[2] * q[2])};
    for (int i = 0; i < 4; ++i) q[i] += dq[i] * dt * 0.5f;
    // Adding the change lengthens the quaternion a little each step; unless it is brought back to
    // length 1, the matrix would distort the leaf.
    Normalise4(q);
    LeafMatrix(l->m_mLocalMatrix, q, p);
  }

  if (!keep) {
    // The sides may have moved outwards, so the radius used for the distance test has to follow
    // the new bounds.
    float e[3];
    for (int i = 0; i < 3; ++i) e[i] = fmaxf(fabsf(bounds.min[i]), fabsf(bounds.max[i]));
    boundingRadius = sqrtf(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  }
}

// --- Check spheres ---

void CFallingLeaves::CheckSpheres() {
  CLeafManager* manager = g_globalData.m_pxLeafManager;
  const CECFallingLeavesEffect* t = Tuning();
  if (!manager || !t) return;
  const float bottom = m_xGenerationBox.m_minPos[1], top = m_xGenerationBox.m_maxPos[1];
  for (int i = 0; i < manager->m_nNumSpheres; ++i) {
    const CLeafCheckSphere* s = manager->m_apxCheckSpheres[i];
    if (!s || !s->m_pfPos) continue;
    int kick = 0;
    // The chance of a kick grows with the speed above the threshold. With speed 30, threshold 10,
    // kickupProbability 0.5 and a random threshold of 20, a draw times 20 must be below 10, so
    // about half the tries succeed.
    if (!Flag(FEFFECTFLAG_SHUTTINGDOWN) && m_nNumKickedUp > 0 && s->m_fSpeed > s->m_fKickupSpeedThreshold &&
        R01() * s->m_fKickupRandomThreshold < (s->m_fSpeed - s->m_fKickupSpeedThreshold) * t->kickupProbability)
      kick = 1;
    // Leaves may still be kicked up when none is active, so the sphere is passed by only if there
    // is neither a kick nor a leaf to blow.
    if (!kick && !m_nNumActive) continue;
    float c[4];
    bmVanillaMatMultiplyVector2(c, m_mInverseMatrix, s->m_pfPos);
    if (m_nNumActive) {
      // The margin equals the reach the collision methods use: radius plus speed for a moving
      // sphere, the radius alone for a blast. A smaller margin would miss leaves that they would
      // have blown.
      const float g = s->m_fRadius + (s->m_boBlast ? 0.0f : s->m_fSpeed);
      int inside = 1;
      for (int k = 0; k < 3; ++k) inside &= c[k] >= bounds.min[k] - g && c[k] <= bounds.max[k] + g;
      if (inside) {
        if (s->m_boBlast)
          CheckCollisionsBlast(s, c);
        else if (m_nCopies == 1)
          CheckCollisionsSingle(s, c);
        else
          CheckCollisions(s, c);
      }
    }
    // A kick needs a sphere that reaches down to the floor and whose centre is not above the box.
    if (!kick || c[1] - s->m_fRadius > bottom || c[1] > top) continue;
    const float cx = (m_xGenerationBox.m_minPos[0] + m_xGenerationBox.m_maxPos[0]) * 0.5f;
    const float cz = (m_xGenerationBox.m_minPos[2] + m_xGenerationBox.m_maxPos[2]) * 0.5f;
    const float dx = c[0] - cx, dz = c[2] - cz, d2 = dx * dx + dz * dz;
    if (m_boIsBeam) {
      // A blast counts when its edge touches the beam; another sphere must have its centre inside.
      const float reach = m_fRadius + (s->m_boBlast ? s->m_fRadius : 0.0f);
      if (d2 > reach * reach) continue;
    } else if (OutsideZone(c)) {
      continue;
    }
    float at[4] = {0.0f, bottom, 0.0f, 1.0f};
    if (!s->m_boBlast) {
      // The higher the sphere is above the floor, the wider the scatter: at a height of 4, leaves
      // rise up to 4 to either side in x and z.
      const float h = fabsf(c[1] - bottom);
      at[0] = c[0] + R11() * h, at[2] = c[2] + R11() * h;
      KickupLeaves(s->m_pfVel, s->m_fVelXZKickupMul, at, 1, FALLING_LEAVES_KICKUP_RAND_RADIUS, s->m_fVelYKickupBase,
                   s->m_fVelYKickupRand, s->m_fVelXZKickupRand, 1, s->m_ePower);
      continue;
    }
    const float r = s->m_fRadius;
    if (!m_boIsBeam) {
      at[0] = c[0] + R11() * r, at[2] = c[2] + R11() * r;
    } else if (sqrtf(d2) + m_fRadius <= r) {
      const float d = R01() * 0.8f * m_fRadius, ang = R01() * 6.2831853f;
      at[0] = cx + d * sinf(ang), at[2] = cz + d * cosf(ang);
    } else if (m_fRadius > r) {
      at[0] = c[0] + R11() * r, at[2] = c[2] + R11() * r;
    } else {
      continue;
    }
    float dir[4] = {at[0] - c[0], at[1] - c[1], at[2] - c[2], 0.0f};
    const float l = sqrtf(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // A start exactly at the blast's centre has no direction; it stays zero and the leaf gets just
    // the random speeds.
    if (l > 0.0f)
      for (int k = 0; k < 3; ++k) dir[k] /= l;
    // The direction is local already: back to world space, as the kick turns it into local space.
    float world[4];
    TBMatrix m;
    NodeMatrix(transform, m);
    bmGCMatMultiply33Vector2(world, m, dir);
    world[3] = 0.0f;
    KickupLeaves(world, s->m_fVelXZKickupMul, at, 1, FALLING_LEAVES_KICKUP_RAND_RADIUS, s->m_fVelYKickupBase,
                 s->m_fVelYKickupRand, s->m_fVelXZKickupRand, 0, s->m_ePower);
  }
}

void CFallingLeaves::Blow(Leaf* l, const CLeafCheckSphere* s, const float* localVel, float w) {
  // Update skips static leaves, so without this the new velocity would have no effect.
  Unstatic(l);
  l->m_vVel[0] += localVel[0] * s->m_fVelXZBlowMul * w;
  l->m_vVel[2] += localVel[2] * s->m_fVelXZBlowMul * w;
  // The lift is for leaves on the floor and grows with the sphere's speed; it carries them above
  // the landing height, where Update lets them fly again.
  if (l->m_boOnFloor) l->m_vVel[1] += s->m_fVelYBlowMul * s->m_fSpeed * w;
}

namespace {

/// The sphere's velocity in the node's space (zero without one).
void LocalVelocity(const CLeafCheckSphere* s, const TBMatrix inverse, float* o_v) {
  o_v[0] = o_v[1] = o_v[2] = o_v[3] = 0.0f;
  // The 3x3 part leaves out the translation, as a velocity has a direction but no place.
  if (s->m_pfVel) bmGCMatMultiply33Vector2(o_v, inverse, s->m_pfVel);
}

float Dist2(const float* a, const float* b, const float* offset) {
  float d2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] + (offset ? offset[i] : 0.0f) - b[i];
    d2 += d * d;
  }
  return d2;
}

}  // namespace

void CFallingLeaves::CheckCollisions(const CLeafCheckSphere* i_pxSphere, const float* i_vLocalPos) {
  // The sphere's speed widens its reach, so a fast one also stirs leaves it just passes.
  const float R = i_pxSphere->m_fRadius + i_pxSphere->m_fSpeed, R2 = R * R;
  if (R2 <= 0.0f) return;
  float v[4];
  LocalVelocity(i_pxSphere, m_mInverseMatrix, v);
  for (int i = 0; i < m_nNumLeaves; ++i) {
    if (!m_anActive[i]) continue;
    Leaf* l = &m_axLeaves[i];
    float d2 = Dist2(l->m_mLocalMatrix[3], i_vLocalPos, nullptr);
    // The copies are tried only if the leaf itself is out of reach, and the first one within it is
    // enough. The push goes to the leaf, so its copies all move along.
    if (d2 >= R2 && l->m_boMultiple && m_axLeavesExtra && i < m_nNumFalling)
      for (int k = 0; k < m_nCopies - 1 && d2 >= R2; ++k)
        d2 = Dist2(l->m_mLocalMatrix[3], i_vLocalPos, m_axLeavesExtra[i].m_qAngVel[k]);
    // The push fades with the square of the distance: at half the reach it is 1 - 0.25 = 0.75, at
    // the edge 0.
    if (d2 < R2) Blow(l, i_pxSphere, v, 1.0f - d2 / R2);
  }
}

void CFallingLeaves::CheckCollisionsSingle(const CLeafCheckSphere* i_pxSphere, const float* i_vLocalPos) {
  const float R = i_pxSphere->m_fRadius + i_pxSphere->m_fSpeed, R2 = R * R;
  if (R2 <= 0.0f || !m_activeLeafPtrPtr) return;
  float v[4];
  LocalVelocity(i_pxSphere, m_mInverseMatrix, v);
  // Without copies the list built by Update is enough, which saves passing over inactive slots. It
  // includes leaves kicked up by earlier spheres of the same update.
  for (Leaf** at = (Leaf**)Scratch(); at < m_activeLeafPtrPtr; ++at) {
    Leaf* l = *at;
    const float d2 = Dist2(l->m_mLocalMatrix[3], i_vLocalPos, nullptr);
    if (d2 < R2) Blow(l, i_pxSphere, v, 1.0f - d2 / R2);
  }
}

void CFallingLeaves::CheckCollisionsBlast(const CLeafCheckSphere* i_pxSphere, const float* i_vLocalPos) {
  const float R = i_pxSphere->m_fRadius, R2 = R * R;
  if (R2 <= 0.0f) return;
  const float mul = i_pxSphere->m_fVelXZBlowMul;
  for (int i = 0; i < m_nNumLeaves; ++i) {
    if (!m_anActive[i]) continue;
    Leaf* l = &m_axLeaves[i];
    const float* offset = nullptr;
    float d2 = Dist2(l->m_mLocalMatrix[3], i_vLocalPos, nullptr);
    if (d2 >= R2 && l->m_boMultiple && m_axLeavesExtra && i < m_nNumFalling)
      for (int k = 0; k < m_nCopies - 1 && d2 >= R2; ++k) {
        // The offset that scored the hit is kept, as the push below has to point from the blast to
        // that copy.
        offset = m_axLeavesExtra[i].m_qAngVel[k];
        d2 = Dist2(l->m_mLocalMatrix[3], i_vLocalPos, offset);
      }
    if (d2 >= R2) continue;
    const float w = 1.0f - d2 / R2, d = sqrtf(d2);
    Unstatic(l);
    // Dividing by the distance makes the outward vector unit length, so its strength comes from
    // the multiplier and the falloff. At distance 0 there is no outward direction and this push is
    // left out.
    if (d > 0.0f)
      for (int k = 0; k < 3; ++k)
        l->m_vVel[k] += (l->m_mLocalMatrix[3][k] + (offset ? offset[k] : 0.0f) - i_vLocalPos[k]) * mul * w / d;
    if (l->m_boOnFloor) l->m_vVel[1] += i_pxSphere->m_fVelYBlowMul * i_pxSphere->m_fSpeed * w;
  }
}

void CFallingLeaves::KickupLeaves(const float* i_vVel, float i_fVelMul, const float* i_vLocalPos, int i_nNum,
                                  float i_fRandRadius, float i_fVelYBase, float i_fVelYRand, float i_fVelXZRand,
                                  int i_boFlatten, EPSELeafBlowingPower i_ePower) {
  if (CPropLeafPile* pile = dynamic_cast<CPropLeafPile*>(m_pxLeafPile)) {
    const CECLeafPile* info = pile->entityClass ? dynamic_cast<const CECLeafPile*>(pile->entityClass) : nullptr;
    // A power above the pile's defence destroys the pile, and the burst's own values replace the
    // caller's. With an equal or lower power the pile stays and the kick goes on as asked.
    if (info && info->blowingDefence < i_ePower) {
      pile->Destroy();
      // With the pointer cleared, later kicks are ordinary ones and the burst happens once.
      m_pxLeafPile = nullptr;
      SwitchOff();
      static const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      i_vVel = none;
      i_fVelMul = 1.0f;
      i_vLocalPos = FP_FALLING_LEAVES_LEAF_PILE_VECTOR;
      i_nNum = info->numberOfLeavesWhenDestroyed;
      i_fRandRadius = info->radius;
      i_fVelYBase = FP_FALLING_LEAVES_LEAF_PILE_VEL_Y_BASE;
      i_fVelYRand = FP_FALLING_LEAVES_LEAF_PILE_VEL_Y_RAND;
      i_fVelXZRand = FP_FALLING_LEAVES_LEAF_PILE_VEL_XZ_RAND;
      i_boFlatten = 0;
    }
  }
  float dir[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (i_vVel) bmGCMatMultiply33Vector2(dir, m_mInverseMatrix, i_vVel);
  for (int i = 0; i < 3; ++i) dir[i] *= i_fVelMul;
  // The direction acts sideways only; the upward speed comes from the base and random values,
  // which for a pile's burst give 3.0 to 3.5.
  dir[1] = 0.0f;
  // Free slots are sought behind the falling leaves, and the search goes on from the last slot
  // used. When the slots run out, the remaining leaves of the request are dropped.
  int slot = m_nNumFalling;
  for (int made = 0; made < i_nNum; ++made) {
    while (slot < m_nNumLeaves && m_anActive[slot]) ++slot;
    if (slot >= m_nNumLeaves) return;
    Leaf* l = &m_axLeaves[slot];
    // ResetLeaf gives a fresh colour and orientation but also puts the leaf at the top of the box,
    // so the position has to be written after it.
    ResetLeaf(l);
    if (i_boFlatten) Flatten(l);
    m_anActive[slot] = 1;
    ++m_nNumActive;
    // Update hides the node once no leaf is active, so a kick has to bring it back.
    ShowNode(1);
    const float p[3] = {i_vLocalPos[0] + R11() * i_fRandRadius, i_vLocalPos[1], i_vLocalPos[2] + R11() * i_fRandRadius};
    LeafMatrix(l->m_mLocalMatrix, l->m_qOrientation, p);
    l->m_vVel[1] = R01() * i_fVelYRand + i_fVelYBase;
    l->m_vVel[0] = R11() * i_fVelXZRand + dir[0];
    l->m_vVel[2] = R11() * i_fVelXZRand + dir[2];
    // During the sphere checks the leaf joins the current list, so it can be blown by later
    // spheres and moved in the same update.
    if (m_activeLeafPtrPtr) *m_activeLeafPtrPtr++ = l;
  }
}

void CFallingLeaves::AssignToNode(CFWorldNode* i_pxNode, float i_fRadius) {
  if (!i_pxNode) return;
  if (i_pxNode->transform && nextTransform) {
    nextTransform->CopyPlacement(i_pxNode->transform);
    Teleport();
  }
  bounds = i_pxNode->bounds;
  boundingRadius = i_pxNode->boundingRadius;
  if (transform) transform->GetInverseMatrix(m_mInverseMatrix);
  for (int i = 0; i < 4; ++i) m_xGenerationBox.m_minPos[i] = bounds.min[i], m_xGenerationBox.m_maxPos[i] = bounds.max[i];
  // The raised top lets kicks through from spheres well above a low pile, as CheckSpheres turns
  // away those whose centre is above the box.
  if (m_xGenerationBox.m_maxPos[1] < FALLING_LEAVES_PILE_MIN_TOP) m_xGenerationBox.m_maxPos[1] = FALLING_LEAVES_PILE_MIN_TOP;
  m_xGenerationBox.m_minPos[1] = 0.0f;
  // Whatever the node's shape, the area counts as an upright cylinder of the given radius around
  // the middle of its bounds.
  m_boIsBeam = 1;
  m_fRadius = i_fRadius;
  m_fRadiusSquared = i_fRadius * i_fRadius;
  const CECFallingLeavesEffect* t = Tuning();
  m_fLandY = (t ? t->curve : 0.0f) + 1.0f;
  m_fKillY = -m_fSize;
  for (int i = 0; i < m_nNumLeaves; ++i) {
    // The flags are cleared along with the counters below; a flag left set would make a later
    // ResetLeaf count the leaf out and bring m_nNumStatic below 0.
    m_axLeaves[i].m_boStatic = 0;
    // The falling leaves are switched off too, and KickupLeaves does not use their slots, so an
    // assigned effect shows kicked-up leaves alone.
    m_anActive[i] = 0;
  }
  m_nNumActive = m_nNumStatic = 0;
  EnableNode(1);
  ShowNode(1);
  Reset();
  // Only a real leaf pile is remembered, since KickupLeaves destroys what this points to.
  m_pxLeafPile = i_pxNode->IsNodeOfEntityClass(EFENTITYCLASSID_LEAF_PILE, false) ? i_pxNode : nullptr;
  nodeFlags.pauseWhenNotVisible = 0;
}

// --- Drawing ---

void CFallingLeaves::Render_Foreground(TFRoomViewInfo*) {
  const CECFallingLeavesEffect* t = Tuning();
  if (!m_nNumActive || !m_axLeaves || !t) return;
  CFMode_World* world = g_globalData.m_pxCurrentLevel ? (CFMode_World*)g_globalData.m_pxCurrentLevel
                                                      : (sector ? sector->world : nullptr);
  if (!world) return;
  unsigned char* flags = Scratch();
  // The flags overwrite the list Update kept in the same buffer, which is no longer needed once
  // its update is done.
  memcpy(flags, m_anActive, (size_t)m_nNumLeaves);
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  // Holding back a few vertices keeps the writing short of the end of the locked buffer.
  available -= FALLING_LEAVES_SPARE_VERTS;

  TBMatrix object;
  NodeMatrix(transform, object);
  // Leaf positions are local to the node, and this matrix takes them into the world.
  bdSetObjectMatrix(object);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSEQUAL, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  // A leaf is a single sheet that tumbles, so both of its faces have to be drawn.
  bdSetRenderState(EPSERENDERSTATE_BACKFACECULL, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_DISTANCEFOG, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_GREATER, FALLING_LEAVES_ALPHA_THRESHOLD);

  int written = 0;
  for (int i = 0; i < m_nNumLeaves; ++i) {
    if (!flags[i]) continue;
    const Leaf& l = m_axLeaves[i];
    const int copies = l.m_boMultiple && m_axLeavesExtra && i < m_nNumFalling ? m_nCopies : 1;
    // A leaf is drawn with its copies or not at all: three copies need 18 vertices, and with fewer
    // left the drawing ends there.
    if (written + 6 * copies > available) break;
    // The texture coordinates stay in m_axLeafVerts from leaf to leaf and are rewritten only when
    // the frame changes, which the runs of equal frames set up in ResetLeaf make rare.
    if (m_nNumFrames > 1 && (int)l.m_nFrameNumber != m_nLastFrameNumber && particleUVs[m_nNumFrames]) {
      const TFParticleUV& r = particleUVs[m_nNumFrames][l.m_nFrameNumber];
      m_axLeafVerts[0].u = r.uMin, m_axLeafVerts[0].v = r.vMin;
      m_axLeafVerts[1].u = r.uMin, m_axLeafVerts[1].v = r.vMax;
      m_axLeafVerts[2].u = r.uMax, m_axLeafVerts[2].v = r.vMin;
      m_axLeafVerts[3].u = r.uMax, m_axLeafVerts[3].v = r.vMax;
      m_nLastFrameNumber = l.m_nFrameNumber;
    }
    _TBPrimVertex corner[4];
    for (int c = 0; c < 4; ++c) {
      // The corners are transformed once per leaf; its copies reuse them and just add their
      // offset.
      corner[c] = m_axLeafVerts[c];
      float p[4];
      bmVanillaMatMultiplyVector2(p, l.m_mLocalMatrix, m_avLeafVertXYZ[c]);
      corner[c].x = p[0], corner[c].y = p[1], corner[c].z = p[2];
      corner[c].rgba[0] = (unsigned char)(l.m_xCol >> 24), corner[c].rgba[1] = (unsigned char)(l.m_xCol >> 16);
      corner[c].rgba[2] = (unsigned char)(l.m_xCol >> 8), corner[c].rgba[3] = (unsigned char)l.m_xCol;
    }
    for (int k = 0; k < copies; ++k) {
      _TBPrimVertex* o = verts + written;
      // The first and last corners are doubled, so the strip passes from one leaf to the next
      // through triangles without area, and one draw call takes all the leaves.
      const int order[6] = {0, 0, 1, 2, 3, 3};
      for (int j = 0; j < 6; ++j) o[j] = corner[order[j]];
      // Copy 0 is the leaf itself, so copy k finds its offset and colour in record k - 1.
      if (k > 0) {
        const LeafExtra& x = m_axLeavesExtra[i];
        for (int j = 0; j < 6; ++j) {
          o[j].x += x.m_qAngVel[k - 1][0], o[j].y += x.m_qAngVel[k - 1][1], o[j].z += x.m_qAngVel[k - 1][2];
          o[j].rgba[0] = x.m_anCol[k - 1][0], o[j].rgba[1] = x.m_anCol[k - 1][1], o[j].rgba[2] = x.m_anCol[k - 1][2];
          o[j].rgba[3] = 127;
        }
      }
      written += 6;
    }
  }
  bdSetTexture(0, t->texture.resourceCrc ? fAssetTexture(t->texture) : nullptr);
  static char label[] = "Leaves";
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_TRIANGLESTRIP, label);
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_NOTEQUAL, FALLING_LEAVES_ALPHA_THRESHOLD);
}
