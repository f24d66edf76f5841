// The shop's concept-art viewer (see the header).
#include "CRefPointShopConceptViewer.h"

#include <string.h>

#include "Game/UtilNodes.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

// --- Tuning ---
static const float CONCEPT_FADE_RATE = 254.0f;  // alpha units a second: a full fade in 0.5 s
static const float CONCEPT_ALPHA_MAX = 127.0f;
static const float CONCEPT_HALF_WIDTH = 68.0f;
static const float CONCEPT_HALF_HEIGHT = 51.0f;

CRefPointShopConceptViewer::CRefPointShopConceptViewer()
    : m_pxCurrentTexture(nullptr),
      m_boRenderConceptTexture(0),
      m_ucCurrentAlpha(0),
      m_fCurrentAlpha(0.0f),
      m_axConceptVerts{},
      m_fQuadSizeX(CONCEPT_HALF_WIDTH),
      m_fQuadSizeY(CONCEPT_HALF_HEIGHT),
      m_eCurrentFade(ECONCEPTIMAGEFADE_NOOF) {}

void CRefPointShopConceptViewer::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeRefPoint::PostLoadFixup(worldPtr, passNumber);
  if (passNumber == fLastFixupPassNumber) SetVisibleNodeAndPollFlags(this, 1);
}

// Showing starts fully transparent, so a fade in has to follow before the picture can be seen.
// Hiding leaves the alpha and any running fade as they are.
void CRefPointShopConceptViewer::SetVisible(int v) {
  m_boRenderConceptTexture = v;
  if (v) m_fCurrentAlpha = 0.0f;
}

// Each fade starts from its own end of the range, whatever the present alpha: a fade out asked for
// at 50 begins at 127. A value other than in or out leaves the running fade alone.
void CRefPointShopConceptViewer::StartConceptFade(EConceptImageFade f) {
  if (f == ECONCEPTIMAGEFADE_IN) {
    // Already fully shown: restarting would blink the picture to transparent.
    if (m_fCurrentAlpha == CONCEPT_ALPHA_MAX) return;
    m_fCurrentAlpha = 0.0f;
    m_eCurrentFade = f;
  } else if (f == ECONCEPTIMAGEFADE_OUT) {
    if (m_fCurrentAlpha == 0.0f) return;
    m_fCurrentAlpha = CONCEPT_ALPHA_MAX;
    m_eCurrentFade = f;
  }
}

void CRefPointShopConceptViewer::Update() {
  const float step = CFSystem::deltaTSeconds * CONCEPT_FADE_RATE;
  if (m_eCurrentFade == ECONCEPTIMAGEFADE_IN) {
    m_fCurrentAlpha += step;
    // The clamp stores exactly 127, which the equality test in StartConceptFade depends on; the
    // zero clamp below serves the fade out likewise.
    if (m_fCurrentAlpha > CONCEPT_ALPHA_MAX) m_fCurrentAlpha = CONCEPT_ALPHA_MAX, m_eCurrentFade = ECONCEPTIMAGEFADE_NOOF;
  } else if (m_eCurrentFade == ECONCEPTIMAGEFADE_OUT) {
    m_fCurrentAlpha -= step;
    if (m_fCurrentAlpha < 0.0f) m_fCurrentAlpha = 0.0f, m_eCurrentFade = ECONCEPTIMAGEFADE_NOOF;
  }
}

void CRefPointShopConceptViewer::Render_Foreground(TFRoomViewInfo*) {
  // A finished fade out does not clear this flag, so the quad is still drawn at alpha 0 until
  // SetVisible(0).
  if (!m_boRenderConceptTexture) return;
  m_ucCurrentAlpha = (unsigned char)(int)m_fCurrentAlpha;
  const float* p = transform ? transform->position : nullptr;
  const float x = p ? p[0] : 0.0f, y = p ? p[1] : 0.0f, z = p ? p[2] : 0.0f;
  // These are half extents: the defaults give a quad 136 wide and 102 high, centred on the node.
  const float sx = m_fQuadSizeX, sy = m_fQuadSizeY;
  // Strip order: top left, bottom left, top right, bottom right.
  const float corners[4][4] = {{x - sx, y + sy, 0, 0}, {x - sx, y - sy, 0, 1}, {x + sx, y + sy, 1, 0}, {x + sx, y - sy, 1, 1}};
  memset(m_axConceptVerts, 0, sizeof m_axConceptVerts);
  for (int i = 0; i < 4; ++i) {
    _TBPrimVertex& v = m_axConceptVerts[i];
    v.x = corners[i][0], v.y = corners[i][1], v.z = z;
    v.u = corners[i][2], v.v = corners[i][3];
    v.rgba[0] = v.rgba[1] = v.rgba[2] = 127;
    v.rgba[3] = m_ucCurrentAlpha;
  }
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  // Depth is tested but not written: nearer things still cover the picture, while its transparent
  // parts do not block what is drawn later.
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  // The corners already include the node's position, so an object matrix with a translation would
  // move them twice.
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, m_pxCurrentTexture);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, m_axConceptVerts, 4);
}

CFWorldNode* NodeFactory_CRefPointShopConceptViewer() { return new ("File", 0, 0x1001) CRefPointShopConceptViewer(); }
