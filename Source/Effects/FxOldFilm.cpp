/*
 * Runs two fixed pools of screen-space marks, scratch lines and blemishes, over a full-screen
 * tint. PostLoadFixup copies the tuning into members, Update rolls the dice that fill idle slots
 * and then ages the active ones, and Render_Foreground draws whatever is still active. The active
 * flag of a slot is the link between the three stages. Line vertices are rebuilt on each update,
 * while a blemish is built once when it starts and stays as it is until its time runs out.
 */
#include "FxOldFilm.h"

#include "Cameras/CCutsceneManager.h"
#include "qexp_OldFilmEffect.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "ScreenOverlayQuad.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/scalar.h"
#include "qexpEntityClassTypes.h"

namespace {

const int OLDFILM_FOREGROUND_PRIORITY = 95;
const float OLDFILM_LINE_START_CHANCE = 0.005f;
const float OLDFILM_LINE_MAX_LIFE = 10.0f;
const float OLDFILM_LINE_MAX_SPEED = 20.0f;
const float OLDFILM_LINE_ALPHA_CHANCE = 0.05f;
const float OLDFILM_LINE_JITTER_X = 7.0f, OLDFILM_LINE_JITTER_Y = 10.0f;
const int OLDFILM_LINE_RGB = 10;
const int OLDFILM_BLEMISH_RGB = 60;
const int OLDFILM_BROWN_RGB = 100;
const int OLDFILM_QUAD_RGB = 48;
const float OLDFILM_BLEMISH_MAX_LIFE = 0.3f;
// A draw above 0.45 makes the blemish dark, so about 55 percent are.
const float OLDFILM_DARK_ABOVE = 0.45f;
// A hair stays a hair only when the draw is 0.1 or less. With one type in four drawn as hair,
// about 2.5 percent of blemishes end up as one.
const float OLDFILM_HAIR_BECOMES_BLOB_ABOVE = 0.1f;
const float kPi = 3.14159265f;

/// The engine's 15-bit random number.
int R() { return bmVanillaRand(); }
/// It as a fraction 0..1.
float U() { return (float)bmVanillaRand() / 32767.0f; }

// Counts as not running while the resident data or the cutscene manager does not exist.
bool CutsceneRunning() {
  const CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  const CCutsceneManager* cutscenes = resident ? resident->m_pxCutsceneManager : nullptr;
  return cutscenes && cutscenes->m_cutsceneState != ECUTSCENESTATE_INACTIVE;
}

}  // namespace

CFxOldFilm::CFxOldFilm()
    : TGameNode<CFWorldNodeRefPoint>("CFxOldFilm", kGameFamilyRefPoint),
      m_glowBaseAlpha(0),
      m_brownBaseAlpha(0),
      m_glowFlickerAmmount(0),
      m_brownFlickerAmmount(0),
      m_blemishFrequency(0.0f),
      m_blemishSizeMultiplier(1.0f),
      m_maxLineAlpha(0),
      m_lines{},
      m_blemishes{} {
  // Sets up the quads once; Render_Foreground afterwards only recolours the brown one.
  ScreenOverlayQuad(m_glowVerts, OLDFILM_QUAD_RGB, OLDFILM_QUAD_RGB, OLDFILM_QUAD_RGB, 127);
  ScreenOverlayQuad(m_brownVerts, OLDFILM_QUAD_RGB, OLDFILM_QUAD_RGB, OLDFILM_QUAD_RGB, 127);
}

CECOldFilmEffect* CFxOldFilm::Tuning() const { return dynamic_cast<CECOldFilmEffect*>(entityClass); }

void CFxOldFilm::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeRefPoint::PostLoadFixup(worldPtr, passNumber);
  foregroundPriority = OLDFILM_FOREGROUND_PRIORITY;
  nodeFlags.visible = 1;
  pollFlags.update = 1;
  pollFlags.renderForeground = 1;
  // The marks belong to the screen and not to a place in the world, so there is nothing to test
  // against the view.
  pollFlags.testVisibility = 0;
  // Without tuning the constructor's values stay: a blemish frequency of 0 means that none start,
  // as no draw is below 0.
  if (const CECOldFilmEffect* t = Tuning()) {
    m_glowBaseAlpha = t->glowAlpha;
    m_brownBaseAlpha = t->brownAlpha;
    m_glowFlickerAmmount = t->glowFlickerAmmount;
    m_brownFlickerAmmount = t->brownFlickerAmmount;
    m_blemishFrequency = t->blemishFrequency;
    m_blemishSizeMultiplier = t->blemishSizeMultiplier;
    m_maxLineAlpha = t->maxLineAlpha;
  }
}

void CFxOldFilm::Update() {
  CFWorldNodeRefPoint::Update();
  if (U() < OLDFILM_LINE_START_CHANCE) StartLine();
  if (U() < m_blemishFrequency) StartBlemish();
  UpdateLines();
  UpdateBlemishes();
}

void CFxOldFilm::StartLine() {
  float hx, hy;
  ScreenOverlayHalfExtents(&hx, &hy);
  // Fills every idle slot in the one call, each with its own position and life.
  for (OldLineData& l : m_lines) {
    if (l.m_isLineActive) continue;
    l.m_isLineActive = 1;
    l.m_xPosition = 2.0f * hx * U() - hx;
    l.m_speed = 0.0f;
    // A new line is invisible until UpdateLines happens to draw an alpha for it.
    l.m_lineAlpha = 0;
    l.m_isAccelerating = 1;
    l.m_age = 0.0f;
    l.m_lifeSpan = OLDFILM_LINE_MAX_LIFE * U();
  }
}

void CFxOldFilm::UpdateLines() {
  float hx, hy;
  ScreenOverlayHalfExtents(&hx, &hy);
  for (OldLineData& l : m_lines) {
    if (!l.m_isLineActive) continue;
    l.m_age += CFSystem::deltaTSeconds;
    // The rest of the step still runs for a line that has just ended, but it is no longer drawn
    // and its slot is free for StartLine.
    if (l.m_age > l.m_lifeSpan) l.m_isLineActive = 0;
    l.m_xPosition += l.m_speed;
    // The speed climbs by random steps to 20, then falls to -20 and turns again, which makes the
    // line sway from side to side.
    if (l.m_isAccelerating) {
      l.m_speed += U();
      if (l.m_speed >= OLDFILM_LINE_MAX_SPEED) l.m_speed = OLDFILM_LINE_MAX_SPEED, l.m_isAccelerating = 0;
    } else {
      l.m_speed -= U();
      if (l.m_speed <= -OLDFILM_LINE_MAX_SPEED) l.m_speed = -OLDFILM_LINE_MAX_SPEED, l.m_isAccelerating = 1;
    }
    if (U() < OLDFILM_LINE_ALPHA_CHANCE) {
      // The draw is taken whatever the limit, so that the sequence does not depend on it; a limit of 0
      // or below leaves no alpha to draw from.
      const int r = R();
      // A limit of 40 gives 0 to 39. Between draws the line keeps its alpha.
      l.m_lineAlpha = m_maxLineAlpha > 0 ? r % m_maxLineAlpha : 0;
    }
    for (int k = 0; k < OLDFILM_LINE_VERTS; ++k) {
      _TBPrimVertex& v = l.m_lineVerts[k];
      // Spreads the points from the one edge to the other: the last, k = 29, lands at 2 * hy * 30
      // / 30 - hy = hy before the jitter.
      float y = k == 0 ? -hy : 2.0f * hy * (float)(k + 1) / (float)OLDFILM_LINE_VERTS - hy;
      v = _TBPrimVertex{};
      // The jitter is drawn anew for each point on each update, so the line trembles even when its
      // speed is 0.
      v.x = l.m_xPosition + OLDFILM_LINE_JITTER_X * U();
      y += OLDFILM_LINE_JITTER_Y * U();
      v.y = y;
      ScreenOverlaySetColour(&v, 1, OLDFILM_LINE_RGB, OLDFILM_LINE_RGB, OLDFILM_LINE_RGB, l.m_lineAlpha);
    }
  }
}

void CFxOldFilm::StartBlemish() {
  OldBlemishData* b = nullptr;
  for (OldBlemishData& x : m_blemishes)
    if (!x.m_isActive) {
      b = &x;
      break;
    }
  // With all slots in use the blemish is dropped, and no active one is cut short.
  if (!b) return;
  float hx, hy;
  ScreenOverlayHalfExtents(&hx, &hy);
  b->m_position[0] = 2.0f * hx * U() - hx;
  b->m_position[1] = 2.0f * hy * U() - hy;
  b->m_position[2] = 0.0f;
  b->m_position[3] = 1.0f;
  // Between 2 and 17 units before the multiplier.
  b->m_size = (15.0f * U() + 2.0f) * m_blemishSizeMultiplier;
  b->m_alpha = R() % 60 + 10;
  b->m_lifeSpan = OLDFILM_BLEMISH_MAX_LIFE * U();
  b->m_age = 0.0f;
  b->m_angle = 2.0f * kPi * U();
  b->m_blemishType = (EOldFilmBlemishType)(R() % 4);
  b->m_isDark = U() > OLDFILM_DARK_ABOVE ? 1 : 0;
  if (b->m_blemishType == EOLDFILM_BLEMISH_TYPE_HAIR) {
    if (U() > OLDFILM_HAIR_BECOMES_BLOB_ABOVE) {
      // Draws again among the three blob types, leaving the size, alpha and darkness chosen above.
      b->m_blemishType = (EOldFilmBlemishType)(R() % 3);
    } else {
      b->m_isDark = 1;
      // A real hair is always dark, at least 40 units in size and has an alpha of 10 to 49.
      b->m_size = 55.0f * U() * m_blemishSizeMultiplier + 40.0f;
      b->m_alpha = R() % 40 + 10;
    }
  }
  const float theta = 2.0f * kPi * b->m_angle - kPi / 4.0f;
  const float c = bmVanillaCosApprox(theta) * b->m_size, s = bmVanillaSinApprox(theta) * b->m_size;
  // The corners are quarter turns of one point around the centre, in strip order, with 0 and 3
  // opposite each other. The size is therefore half the diagonal.
  const float dx[4] = {c, -s, s, -c}, dy[4] = {s, c, -c, -s};
  for (int i = 0; i < 4; ++i) {
    _TBPrimVertex& v = b->m_verts[i];
    v = _TBPrimVertex{};
    v.x = b->m_position[0] + dx[i];
    v.y = b->m_position[1] + dy[i];
    v.u = i < 2 ? 0.0f : 1.0f;
    v.v = (i & 1) ? 1.0f : 0.0f;
  }
  ScreenOverlaySetColour(b->m_verts, 4, OLDFILM_BLEMISH_RGB, OLDFILM_BLEMISH_RGB, OLDFILM_BLEMISH_RGB, b->m_alpha);
  b->m_isActive = 1;
}

void CFxOldFilm::UpdateBlemishes() {
  for (OldBlemishData& b : m_blemishes) {
    if (!b.m_isActive) continue;
    b.m_age += CFSystem::deltaTSeconds;
    if (b.m_age > b.m_lifeSpan) b.m_isActive = 0;
  }
}

void CFxOldFilm::Render_Foreground(TFRoomViewInfo*) {
  const CECOldFilmEffect* t = Tuning();
  ScreenOverlayBeginDraw(EPSEALPHABLENDMODE_BLEND);
  bdSetIdentityObjectMatrix();

  // A cutscene overrides the tuning. Otherwise the alpha is read from the class on each draw, so a
  // change there shows at once; the copied member serves only when there is no tuning.
  const int brownAlpha = CutsceneRunning() ? 127 : (t ? t->brownAlpha : m_brownBaseAlpha);
  ScreenOverlaySetColour(m_brownVerts, 4, OLDFILM_BROWN_RGB, OLDFILM_BROWN_RGB, OLDFILM_BROWN_RGB, brownAlpha);
  // Without a brown texture (none named, or not loaded) the tint is drawn untextured.
  bdSetTexture(0, t ? fAssetTexture(t->brownTexture) : nullptr);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, m_brownVerts, 4);

  // The tint's texture must be unbound first, as the lines are plain coloured strips.
  bdSetTexture(0, nullptr);
  for (OldLineData& l : m_lines)
    if (l.m_isLineActive) bdDrawPrimitive(BDPRIMTYPE_LINESTRIP, l.m_lineVerts, OLDFILM_LINE_VERTS);

  for (OldBlemishData& b : m_blemishes) {
    if (!b.m_isActive) continue;
    // Set for each blemish, because dark ones subtract from the picture and light ones add to it.
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE,
                     b.m_isDark ? EPSEALPHABLENDMODE_SUBTRACTIVE : EPSEALPHABLENDMODE_ADDITIVE, 0);
    if (t) {
      // The order must match EOldFilmBlemishType, whose value is the index.
      const TFAssetRef* refs[4] = {&t->blemishTexture1, &t->blemishTexture2, &t->blemishTexture3,
                                   &t->blemishTextureHair};
      // An absent texture leaves the one bound before.
      if (_TBTexture* texture = fAssetTexture(*refs[b.m_blemishType & 3])) bdSetTexture(0, texture);
    }
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, b.m_verts, 4);
  }

  bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_CLAMPUV, 0);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
}
