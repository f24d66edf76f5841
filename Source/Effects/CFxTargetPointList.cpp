// The target markers and their list (see the header).
#include "CFxTargetPointList.h"

#include <math.h>
#include <string.h>

#include "Effects/Graphics.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/Util_CBox.h"
#include "LevelObjects/CPropInteractiveObject.h"
#include "LevelObjects/CPropReactiveObject.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_TargetPointEffect.h"
#include "qexp_TargetPointListEffect.h"

// Animates target markers and draws them in batches from the list node that is their parent. At
// load the list gathers its marker children into an array and tells each one which object it hangs
// on. From then on every marker updates its own spin, colour, size and visibility, and the list
// only reads those values when it renders. Drawing writes all visible markers into one triangle
// strip, and a second strip turned the other way follows when a second blend mode is set. Angles
// are held in turns and become radians only through this constant.
static const float TWO_PI = 6.28318531f;

// Shared by all lists; each constructor fills it with the same states, and rendering then sets the
// blend mode on top.
TBRenderStateBlock CFxTargetPointList::ms_xRenderStateBlock;

namespace {

// True for the class itself and for classes derived from it; a null node or one without an entity
// class is false.
bool OfClass(const CFWorldNode* node, int classId) {
  const CFEntityClass* c = node ? node->entityClass : nullptr;
  return c && (c->classEnum == classId || c->HasParentClass((EFEntityClassId)classId));
}

bool IsTargetPoint(const CFWorldNode* node) { return OfClass(node, EFENTITYCLASSID_TARGET_POINT_EFFECT); }

/// The modes that draw through the frame's alpha: the first pass then writes only the mask.
bool DestinationAlphaMode(int mode) {
  return mode == EPSEALPHABLENDMODE_INVERSEBLEND || mode == EPSEALPHABLENDMODE_INVERSEADDITIVE ||
         mode == EPSEALPHABLENDMODE_INVERSESUBTRACTIVE;
}

}  // namespace

// --- The point ---

CFxTargetPoint::CFxTargetPoint()
    : TGameNode<CFWorldNodeRefPoint>("CFxTargetPoint", kGameFamilyRefPoint),
      m_fAngle(bmVanillaRandf()),
      m_fTimeRunningSeconds(0.0f),
      m_xColour{127, 127, 127, 127},
      m_fSize(50.0f),
      m_pxAttachParentReactiveObject(nullptr),
      m_pxAttachParentInteractiveButton(nullptr) {
  // Asks for Update calls, without which the marker would neither spin nor follow its parent's
  // visibility.
  pollFlags.update = 1;
}

const CECTargetPointEffect* CFxTargetPoint::Tuning() const { return dynamic_cast<const CECTargetPointEffect*>(entityClass); }

void CFxTargetPoint::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(world, passNumber);
  const CECTargetPointEffect* t = Tuning();
  if (passNumber != fFirstFixupPassNumber || !t) return;
  // These starting values stay in use when the fade time is zero, because Update then leaves
  // colour and size alone.
  m_xColour = t->colour1;
  m_fSize = t->size;
}

void CFxTargetPoint::Update() {
  const CECTargetPointEffect* t = Tuning();
  if (!t) return;
  const float dt = CFSystem::deltaTSeconds;
  m_fTimeRunningSeconds += dt;
  m_fAngle += t->spinSpeed * dt;
  // Truncation keeps the sign, so a negative spin works too: 1.25 becomes 0.25 and -1.25 becomes
  // -0.25.
  m_fAngle -= truncf(m_fAngle);
  // A zero fade time means no cycle, and the test also keeps it out of the division below.
  if (t->colourFadeTime != 0.0f) {
    // A full cycle is two fade times, one for each direction; with a fade time of 2 and 5 seconds
    // run, p is 1 / 4.
    const float period = 2.0f * t->colourFadeTime;
    const float p = fmodf(m_fTimeRunningSeconds, period) / period;
    if (t->flashColours) {
      const bool first = p < 0.5f;
      m_xColour = first ? t->colour1 : t->colour2;
      m_fSize = first ? t->size : t->size2;
    } else {
      // The cosine makes w 1 at the start of the cycle, 0 half way and 1 again at its end. A w of
      // 1 gives colour2 and size2, and 0 gives colour1 and size.
      const float w = 0.5f + 0.5f * cosf(TWO_PI * p);
      // Weights in 65536ths keep the mix in integers: at w = 0.5, k is 32768 and channels of 100
      // and 200 mix to 150.
      const int k = (int)(w * 65536.0f);
      auto mix = [k](unsigned char a, unsigned char b) { return (unsigned char)((b * k + a * (65536 - k)) >> 16); };
      m_xColour.r = mix(t->colour1.r, t->colour2.r);
      m_xColour.g = mix(t->colour1.g, t->colour2.g);
      m_xColour.b = mix(t->colour1.b, t->colour2.b);
      m_xColour.a = mix(t->colour1.a, t->colour2.a);
      m_fSize = t->size * (1.0f - w) + t->size2 * w;
    }
  }
  // A marker without a parent keeps whatever visibility it has.
  CFWorldNode* parent = attachmentInfo ? attachmentInfo->attachParent : nullptr;
  if (!parent) return;
  const bool gone = (m_pxAttachParentReactiveObject && m_pxAttachParentReactiveObject->m_uObjectFlags.m_boDestroyed) ||
                    (m_pxAttachParentInteractiveButton && m_pxAttachParentInteractiveButton->m_xFlags.boActive);
  // ShowNode is called only on a change. The marker returns once its parent is visible and no
  // longer destroyed or active.
  if (nodeFlags.visible && (!parent->nodeFlags.visible || gone))
    ShowNode(0);
  else if (!nodeFlags.visible && parent->nodeFlags.visible && !gone)
    ShowNode(1);
}

// --- The list ---

CFxTargetPointList::CFxTargetPointList()
    : TGameNode<CFWorldNodeEffect>("CFxTargetPointList", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_nNumPoints(0),
      m_apxTargetPoints(nullptr) {
  // By default the list is drawn without a visibility test, so its bounds need not be right;
  // PostLoadFixup turns the test on when the tuning asks for it.
  pollFlags.testVisibility = 0;
  pollFlags.renderForeground = 1;
  pollFlags.visibleThisFrame = 1;
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
}

// Only the array belongs to the list; the points in it are child nodes and are not deleted here.
CFxTargetPointList::~CFxTargetPointList() {
  if (m_apxTargetPoints) bkHeapFree(m_apxTargetPoints);
}

const CECTargetPointListEffect* CFxTargetPointList::Tuning() const {
  // The entity class is consulted only when the node has no parameters of its own.
  return dynamic_cast<const CECTargetPointListEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

void CFxTargetPointList::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  const CECTargetPointListEffect* t = Tuning();
  if (t && t->doVisibilityTesting) pollFlags.testVisibility = 1;
  // Dropping the old array lets the fix-up run again without leaking or counting points twice.
  if (m_apxTargetPoints) bkHeapFree(m_apxTargetPoints);
  m_apxTargetPoints = nullptr;
  m_nNumPoints = 0;
  CFWorldNode* first = children;
  if (!first) return;
  int n = 0;
  CFWorldNode* c = first;
  do {
    // This test must match the one in the collecting loop, since it decides how large the array
    // is.
    n += IsTargetPoint(c) && dynamic_cast<CFxTargetPoint*>(c) != nullptr;
    // The children may form a ring, so the walk ends on coming back to the first one as well as on
    // null.
    c = c->next;
  } while (c && c != first);
  if (!n) return;
  m_apxTargetPoints = (CFxTargetPoint**)bkHeapAlloc((unsigned int)(n * sizeof(CFxTargetPoint*)), "File", 0, 0x2001);
  if (!m_apxTargetPoints) return;
  c = first;
  do {
    CFxTargetPoint* p = IsTargetPoint(c) ? dynamic_cast<CFxTargetPoint*>(c) : nullptr;
    if (p && m_nNumPoints < n) {
      m_apxTargetPoints[m_nNumPoints++] = p;
      // The parent is sorted by class once here, so that Update only has to test two pointers.
      CFWorldNode* parent = p->attachmentInfo ? p->attachmentInfo->attachParent : nullptr;
      if (OfClass(parent, EFENTITYCLASSID_REACTIVE_OBJECT))
        p->m_pxAttachParentReactiveObject = dynamic_cast<CPropReactiveObject*>(parent);
      else if (OfClass(parent, EFENTITYCLASSID_INTERACTIVE_BUTTON))
        p->m_pxAttachParentInteractiveButton = dynamic_cast<CPropInteractiveButton*>(parent);
    }
    c = c->next;
  } while (c && c != first);
  if (t && t->doVisibilityTesting) FitBounds();
}

void CFxTargetPointList::FitBounds() {
  if (!m_nNumPoints || !transform) return;
  Util_CBox box;
  box.Init();
  for (int i = 0; i < m_nNumPoints; ++i) {
    const CFxTargetPoint* p = m_apxTargetPoints[i];
    const CECTargetPointEffect* pt = p->Tuning();
    if (!p->transform || !pt) continue;
    // The larger of the two sizes covers the whole pulse, as the animated size stays between them.
    box.Include(p->transform->position, pt->size > pt->size2 ? pt->size : pt->size2);
  }
  // A minimum above the maximum means no point was included, and the old bounds and position are
  // kept.
  if (box.m_minPos[0] > box.m_maxPos[0]) return;
  float centre[3], largest[3];
  for (int k = 0; k < 3; ++k) {
    centre[k] = (box.m_minPos[k] + box.m_maxPos[k]) * 0.5f;
    // Bounds are stored relative to the new centre: a box from 100 to 300 puts the node at 200
    // with bounds of -100 to 100.
    bounds.min[k] = box.m_minPos[k] - centre[k];
    bounds.max[k] = box.m_maxPos[k] - centre[k];
    largest[k] = fabsf(bounds.min[k]) > fabsf(bounds.max[k]) ? fabsf(bounds.min[k]) : fabsf(bounds.max[k]);
    transform->position[k] = centre[k];
    if (nextTransform && nextTransform != transform) nextTransform->position[k] = centre[k];
  }
  boundingRadius = sqrtf(largest[0] * largest[0] + largest[1] * largest[1] + largest[2] * largest[2]);
}

// The points can move with their parents, so the bounds are fitted again on each update while they
// are being tested.
void CFxTargetPointList::Update() {
  const CECTargetPointListEffect* t = Tuning();
  if (t && t->doVisibilityTesting) FitBounds();
  CFWorldNodeEffect::Update();
}

// Each square takes four vertices, and two more join it to the one before, hence the stride of
// six. The last square has no join after it, so three squares return 6 * 3 - 2 = 16; with none
// visible the result is 0.
int CFxTargetPointList::PlotPoints(_TBPrimVertex* verts, float sign) {
  int squares = 0;
  for (int i = 0; i < m_nNumPoints; ++i) {
    const CFxTargetPoint* p = m_apxTargetPoints[i];
    if (!p->nodeFlags.visible || !p->transform) continue;
    _TBPrimVertex* at = verts + 6 * squares;
    UtilPlotFlatSprite3D(p->transform->position, p->m_fSize, sign * p->m_fAngle * TWO_PI, 0, 0, p->m_xColour.r, p->m_xColour.g,
                         p->m_xColour.b, p->m_xColour.a, at);
    if (squares > 0) {
      // Degenerate joins from the previous square to this one.
      at[-2] = at[-3];
      at[-1] = at[0];
    }
    ++squares;
  }
  return squares ? 6 * squares - 2 : 0;
}

void CFxTargetPointList::Render_Foreground(TFRoomViewInfo*) {
  const CECTargetPointListEffect* t = Tuning();
  if (!m_nNumPoints || !t) {
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
    return;
  }
  CFMode_World* world = g_globalData.m_pxCurrentLevel ? (CFMode_World*)g_globalData.m_pxCurrentLevel
                                                      : (sector ? sector->world : nullptr);
  if (!world) return;
  const int mode1 = t->alphaBlendMode1, mode2 = t->alphaBlendMode2;
  const bool twoPasses = mode2 != EPSEALPHABLENDMODE_NONE;
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  static char label[] = "3D Verts";
  // Room for both passes is required up front, so a marker is not left half drawn: ten points need
  // 120 vertices for two passes or 60 for one. The buffer is locked by now and must be released
  // even when nothing is drawn.
  if (available <= 5 || (twoPasses && available < 12 * m_nNumPoints) || available < 6 * m_nNumPoints) {
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, label);
    return;
  }
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  bdSetTexture(0, fAssetTexture(t->texture));
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)mode1, 0);
  // The masking modes are all different from none, so a mask implies a second pass; the alpha test
  // pushed here is therefore popped again below.
  const bool mask = DestinationAlphaMode(mode2);
  if (mask) {
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 16, 0);
    bdPushRenderState(BDRENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_ALWAYS, 0);
  }
  // The first pass turns against the stored angle and the second with it, so the squares
  // counter-rotate.
  world->UnlockAndDraw3DVertexBuffer(PlotPoints(verts, -1.0f), BDPRIMTYPE_TRIANGLESTRIP, label);
  if (!twoPasses) {
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
    return;
  }
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)mode2, 0);
  if (mask) {
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 14, 0);
    bdPopRenderState(BDRENDERSTATE_ALPHATEST);
  }
  verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  // The new lock has overwritten the available count, so the room is tested again for this pass
  // alone.
  if (verts && available >= 6 * m_nNumPoints) {
    world->UnlockAndDraw3DVertexBuffer(PlotPoints(verts, 1.0f), BDPRIMTYPE_TRIANGLESTRIP, label);
  } else if (verts) {
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, label);
  }
  // Puts the frame write state back whichever way the second pass went, so that it does not carry
  // into later drawing.
  bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
}
