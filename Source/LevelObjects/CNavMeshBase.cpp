// The game's navigation mesh (see the header).
#include "CNavMeshBase.h"

#include <math.h>

#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/debug.h"

// Tells whether a world position lies on the mesh by looking only at x and z: a zone search picks
// a candidate zone, then the point is tested against that zone's corners. PostLoadFixup works out
// the world rectangle that Update uses as a cheap first test before asking about the player.
// CheckWithinBounds stores the zone in m_pxLastZoneFound and IsLocalPointInLastZone reads it from
// there, so the search has to run first. Two-element vectors hold x at index 0 and z at index 1.
static const float kTinyLength = 1.1754944e-38f;

CNavMeshBase::CNavMeshBase()
    : m_boPlayerInBounds(0),
      m_vPushBackVector{0.0f, 0.0f},
      m_pxNearestSectorToPlayer(nullptr),
      m_pxLastZoneFound(nullptr),
      m_vMinBounds{0.0f, 0.0f},
      m_vMaxBounds{0.0f, 0.0f} {}

CNavMeshBase::~CNavMeshBase() {}

/// Whether the three corners hold no axis-aligned right angle.
static bool NoRightAngle(float* const* c) {
  // A corner counts when it shares x with one neighbour and z with another, compared exactly. With
  // (0,0), (4,0), (0,3) the first corner matches the second in z and the third in x.
  for (int i = 0; i < 3; ++i) {
    const float* p = c[i];
    const float* a = c[(i + 1) % 3];
    const float* b = c[(i + 2) % 3];
    if ((p[0] == a[0] || p[0] == b[0]) && (p[1] == a[1] || p[1] == b[1])) return false;
  }
  return true;
}

void CNavMeshBase::PostLoadFixup(CFMode_World* i_pxWorld, int i_nPass) {
  CFWorldNodeNavMesh::PostLoadFixup(i_pxWorld, i_nPass);
  if (i_nPass != fLastFixupPassNumber) return;
  const float x = transform ? transform->position[0] : 0.0f;
  const float z = transform ? transform->position[2] : 0.0f;
  m_vMinBounds[0] = x + bounds.min[0], m_vMinBounds[1] = z + bounds.min[2];
  m_vMaxBounds[0] = x + bounds.max[0], m_vMaxBounds[1] = z + bounds.max[2];
  // A triangle without an axis-aligned right angle gets the general test; it is worth a line once.
  for (int i = 0; i < noofZones && !m_boReportedOddTriangle; ++i) {
    _TFNavMeshZone* zone = ZoneAt(i);
    if (zone && zone->IsTriangle() && zone->corners[0] && zone->corners[1] && zone->corners[2] &&
        NoRightAngle(zone->corners)) {
      bkPrintf("CNavMeshBase: mesh %08x: zone %d is a triangle without an axis-aligned right angle; it is tested as a "
               "general triangle\n",
               crc, i);
      m_boReportedOddTriangle = 1;
    }
  }
}

void CNavMeshBase::Update() {
  CFWorldNodeNavMesh::Update();
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  // Returns before the flag is reset, so without a player the previous answer stands.
  if (!player || !player->transform) return;
  m_boPlayerInBounds = 0;
  float* p = player->transform->position;
  // Outside the rectangle the flag stays 0 and the remembered zone is kept as the start of a later
  // search.
  if (p[0] > m_vMinBounds[0] && p[0] < m_vMaxBounds[0] && p[2] > m_vMinBounds[1] && p[2] < m_vMaxBounds[1]) {
    m_boPlayerInBounds = CheckWithinBounds(p, m_pxNearestSectorToPlayer, 0, nullptr);
    m_pxNearestSectorToPlayer = m_pxLastZoneFound;
  }
}

int CNavMeshBase::CheckWithinBounds(float* vPosition, _TFNavMeshZone* pxNavZone, int boCreatePushBack,
                                    float* i_vLookAhead) {
  float p[3] = {vPosition[0], vPosition[1], vPosition[2]};
  if (i_vLookAhead)
    for (int a = 0; a < 3; ++a) p[a] += i_vLookAhead[a];
  // The flag decides only whether the old vector is cleared; the zone test below receives
  // m_vPushBackVector either way.
  if (boCreatePushBack) m_vPushBackVector[0] = m_vPushBackVector[1] = 0.0f;
  const float nx = transform ? transform->position[0] : 0.0f;
  const float nz = transform ? transform->position[2] : 0.0f;
  float local[2] = {p[0] - nx, p[2] - nz};
  m_pxLastZoneFound = FindZoneFromLocalPosition(local[0], 0.0f, local[1], pxNavZone, 1);
  if (!m_pxLastZoneFound) return 0;
  return IsLocalPointInLastZone(local, m_vPushBackVector);
}

static void Norm2(float* out, float x, float z) {
  const float len = sqrtf(x * x + z * z);
  // A length this small would divide by zero or blow up, so the vector goes out unscaled and a
  // zero vector stays zero.
  if (len < kTinyLength) {
    out[0] = x, out[1] = z;
    return;
  }
  out[0] = x / len, out[1] = z / len;
}

int CNavMeshBase::FindTrianglePoints(float** i_pCorners, float* o_vHypPoint1, float* o_vHypPoint2,
                                     float* o_vRightAngledPoint, float* o_vMidPoint) {
  // Written before the corner search because the general triangle case uses the centroid even when
  // 0 is returned.
  o_vMidPoint[0] = (i_pCorners[0][0] + i_pCorners[1][0] + i_pCorners[2][0]) / 3.0f;
  o_vMidPoint[1] = (i_pCorners[0][1] + i_pCorners[1][1] + i_pCorners[2][1]) / 3.0f;
  for (int i = 0; i < 3; ++i) {
    const float* p = i_pCorners[i];
    const float* a = i_pCorners[(i + 1) % 3];
    const float* b = i_pCorners[(i + 2) % 3];
    if ((p[0] == a[0] || p[0] == b[0]) && (p[1] == a[1] || p[1] == b[1])) {
      o_vRightAngledPoint[0] = p[0], o_vRightAngledPoint[1] = p[1];
      // The other two in corner order.
      const float* first = i == 0 ? i_pCorners[1] : i_pCorners[0];
      const float* second = i == 2 ? i_pCorners[1] : i_pCorners[2];
      o_vHypPoint1[0] = first[0], o_vHypPoint1[1] = first[1];
      o_vHypPoint2[0] = second[0], o_vHypPoint2[1] = second[1];
      return 1;
    }
  }
  return 0;
}

/// The general point-in-triangle test: the point on the inner side of (or on) all three edges.
static bool InGeneralTriangle(float* const* c, const float* q) {
  float s[3];
  for (int i = 0; i < 3; ++i) {
    const float* a = c[i];
    const float* b = c[(i + 1) % 3];
    s[i] = (b[0] - a[0]) * (q[1] - a[1]) - (b[1] - a[1]) * (q[0] - a[0]);
  }
  // Accepting all signs positive or all negative makes the test independent of the corners'
  // winding; a zero means the point is on an edge line.
  return (s[0] >= 0.0f && s[1] >= 0.0f && s[2] >= 0.0f) || (s[0] <= 0.0f && s[1] <= 0.0f && s[2] <= 0.0f);
}

int CNavMeshBase::IsLocalPointInLastZone(float* i_vPoint, float* o_vPushbackDirection) {
  _TFNavMeshZone* zone = m_pxLastZoneFound;
  if (!zone || !zone->corners[0] || !zone->corners[1] || !zone->corners[2]) return 0;
  const float x = i_vPoint[0], z = i_vPoint[1];
  if (!zone->IsTriangle()) {
    int inside = 1;
    // Corner 0 supplies the lowest x and z, corner 2 the highest x and corner 1 the highest z. For
    // a zone from (0,0) to (10,10), the point (12,-1) gets (-1,1). An axis that is within range is
    // not written.
    if (x < zone->corners[0][0])
      o_vPushbackDirection[0] = 1.0f, inside = 0;
    else if (x > zone->corners[2][0])
      o_vPushbackDirection[0] = -1.0f, inside = 0;
    if (z < zone->corners[0][1])
      o_vPushbackDirection[1] = 1.0f, inside = 0;
    else if (z > zone->corners[1][1])
      o_vPushbackDirection[1] = -1.0f, inside = 0;
    return inside;
  }
  float h1[2], h2[2], r[2], m[2];
  if (!FindTrianglePoints(zone->corners, h1, h2, r, m)) {
    if (InGeneralTriangle(zone->corners, i_vPoint)) return 1;
    // Back towards the middle of the zone.
    Norm2(o_vPushbackDirection, m[0] - x, m[1] - z);
    return 0;
  }
  float a[2], b[2], c[2];
  Norm2(a, r[0] - h1[0], r[1] - h1[1]);
  Norm2(b, x - h1[0], z - h1[1]);
  Norm2(c, h2[0] - h1[0], h2[1] - h1[1]);
  // Compares cosines seen from h1: the point is inside when its direction is nearer the leg than
  // the hypotenuse is. With r (0,0), h1 (4,0), h2 (0,3) the limit is 0.8; (1,1) gives about 0.95
  // and is inside, (3,2) gives about 0.45 and is outside.
  if (b[0] * a[0] + b[1] * a[1] > c[0] * a[0] + c[1] * a[1]) return 1;
  // From the centroid to the right-angled corner, which leads away from the hypotenuse; the same
  // triangle gives (-0.8,-0.6).
  Norm2(o_vPushbackDirection, r[0] - m[0], r[1] - m[1]);
  return 0;
}
