// Lights and light matrices (see CFWorldNodeLight.h).
#include "frRuntime/CFWorldNodeLight.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "bDisplay/lightMatrix.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFLightsource.h"
#include "feCore/CFResourceHandler.h"
#include "NodeRecordReader.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "frRuntime/CFWorldSector.h"

namespace {

// FLT_MAX serves as "no limit" both for a radius and for the cheat distance. Squared in float it
// overflows to infinity, so a test such as d2 > limit * limit can't succeed for a finite distance.
constexpr float kNoLimit = 3.4028235e38f;
// Fades are in 256ths: a colour is multiplied by the fade and shifted right by 8, so 256 leaves it
// unchanged.
constexpr int kFullFade = 256;
constexpr float kPointReach = 1.6666666f;   // a point light's radius is this over its attenuation
// This is kPointReach over 0.0001, so a light with zero attenuation gets a large finite radius
// instead of a division by zero. The spot pair below has the same ratio.
constexpr float kPointReachUnlimited = 16666.666f;
constexpr float kSpotReach = 2.0f;
constexpr float kSpotReachUnlimited = 20000.0f;
constexpr unsigned int kLightGroupId = 0xDEFA;

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// The square root of d2 by one Newton step from a guess made of its bits.
float fQuickSqrt(float d2) {
  // The bits are handled as an integer whose offset from 1.0 (0x3F800000) is halved, which roughly
  // halves the exponent. For 2.0 the guess is 1.5 and the Newton step gives 1.4167; for 4.0 the
  // guess is already 2. Zero gives a tiny positive result, not 0, and a negative input has no
  // meaning here.
  int bits;
  memcpy(&bits, &d2, sizeof bits);
  bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
  float guess;
  memcpy(&guess, &bits, sizeof guess);
  return (d2 / guess + guess) * 0.5f;
}

}  // namespace

// --- Lights --------------------------------------------------------------------------------------

CFWorldNodeLight::CFWorldNodeLight()
    : CFWorldNodeAdvanced(EFWORLDNODETYPE_LIGHT, EFWORLDNODESUBTYPE_FIRST),
      lightFlags(0),
      r(0),
      g(0),
      b(0),
      noofRooms(0),
      fade(0),
      inRig(0xFF),
      inDesiredRig(0xFF),
      ooLuminance(1.0f),
      light(nullptr),
      lightType(BLIGHTTYPE_INVALID),
      attenuation(0.0f),
      coneAngleRadians(0.0f),
      minRange(0.0f),
      maxRange(0.0f),
      areaOfEffectCRC(0),
      areaOfEffect(nullptr) {
  for (CFWorldNodeRoom*& room : affectedRooms) room = nullptr;
  // Until a transform's orientation is turned into a direction, the light points along +Z.
  direction[0] = direction[1] = direction[3] = 0.0f;
  direction[2] = 1.0f;
}

// Under full light management the world's rig keeps plain pointers to lights, so each entry that
// names this one is cleared before the memory goes. The rig is found through the sector, which
// must therefore still be alive if it is set.
CFWorldNodeLight::~CFWorldNodeLight() {
  CFMode_World* world = sector ? sector->world : nullptr;
  if (world && world->manageLights == EFLIGHTMANAGEMENT_FULL && world->globalLightingRig) {
    TFLightingRig* rig = world->globalLightingRig;
    for (int i = 0; i < rig->maxLights; ++i)
      if (rig->lights[i].lightPtr == this) rig->lights[i].lightPtr = nullptr;
  }
  if (light) light->Release();
  light = nullptr;
}

// Stores one over the largest colour component, so that a later scaling needs no division: 200,
// 100, 50 gives 1/200 = 0.005. Black would divide by zero and counts as 1. Code that changes r, g
// or b has to call this again.
void CFWorldNodeLight::fSetLuminance() {
  int largest = r;
  if (g > largest) largest = g;
  if (b > largest) largest = b;
  ooLuminance = 1.0f / (float)(largest ? largest : 1);
}

// Creates the light's source at most once: an existing source, a missing lighting context or a
// world that manages no lights makes the call do nothing. Callers must test light afterwards,
// since it can still be null.
void CFWorldNodeLight::fAddLightSource(CFMode_World* world, int dontTurnOnNow) {
  if (!world || world->manageLights <= EFLIGHTMANAGEMENT_NONE || !world->lightingContext || light) return;
  light = world->lightingContext->AddLight(nullptr, nodeFlags.enabled ? FLIGHTFLAG_ENABLED : 0u, dontTurnOnNow);
}

// The base class reads its part of the record first, and the reads here must keep the record's
// order, because values are told apart by position alone.
void CFWorldNodeLight::ParseNode(CFMode_World* world) {
  CFWorldNodeAdvanced::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  FNodeRecordReader in(world);
  // Five integers of the record are read and dropped, to bring the reader to the area-of-effect
  // CRC.
  for (int i = 0; i < 5; ++i) in.Int();
  areaOfEffectCRC = in.Hex8();
  // Only the low 8 bits of each component are kept, so 256 would become 0.
  r = (unsigned char)in.Int();
  g = (unsigned char)in.Int();
  b = (unsigned char)in.Int();
  const int typeRead = in.Int();
  // A type this engine does not know is kept as the invalid type: it reads and sets nothing.
  lightType = typeRead >= BLIGHTTYPE_DIRECTIONAL && typeRead <= BLIGHTTYPE_SPOT ? (EBLightsourceTypes)typeRead : BLIGHTTYPE_INVALID;
  // How many values follow depends on the type: two for directional and spot, one for point, none
  // for the invalid type. A wrong count here would shift what is read after it.
  switch (lightType) {
    case BLIGHTTYPE_DIRECTIONAL:
      minRange = in.Float();
      maxRange = in.Float();
      break;
    case BLIGHTTYPE_POINT: attenuation = in.Float(); break;
    case BLIGHTTYPE_SPOT:
      attenuation = in.Float();
      coneAngleRadians = in.Float();
      break;
    default: break;
  }
  // The reader is tested once, after the last value. On failure the fields may hold partial data,
  // but no source is created and no polling is set up.
  if (!in.ok) return world->fFailParse("light record cut short or of the wrong token types");

  fSetLuminance();
  switch (lightType) {
    // A directional light without a positive maximum range has no end, so its radius is the
    // largest float.
    case BLIGHTTYPE_DIRECTIONAL: boundingRadius = maxRange > 0.0f ? maxRange : kNoLimit; break;
    case BLIGHTTYPE_POINT: {
      // The stronger the attenuation, the shorter the reach: 0.5 gives a radius of about 3.33, and
      // the box is a cube of that half width.
      const float reach = attenuation != 0.0f ? kPointReach / attenuation : kPointReachUnlimited;
      for (int a = 0; a < 3; ++a) bounds.min[a] = -reach, bounds.max[a] = reach;
      boundingRadius = reach;
      break;
    }
    case BLIGHTTYPE_SPOT: {
      const float reach = attenuation != 0.0f ? kSpotReach / attenuation : kSpotReachUnlimited;
      // Half the cone's width at full reach. With attenuation 0.1 the reach is 20, and a cone of
      // 90 degrees gives tan(45 degrees) = 1, so h is 20 as well. The box spans the reach both
      // ways along Z.
      const float h = reach * tanf(coneAngleRadians * 0.5f);
      bounds.min[0] = bounds.min[1] = -h, bounds.max[0] = bounds.max[1] = h;
      bounds.min[2] = -reach, bounds.max[2] = reach;
      boundingRadius = reach;
      break;
    }
    default: break;
  }
  // Under full management the source is added with dontTurnOnNow set; under the other managing
  // modes it is passed as 0.
  fAddLightSource(world, world->manageLights == EFLIGHTMANAGEMENT_FULL ? 1 : 0);
  if (light) baSetLightColour(light, r, g, b);
  // Only a light that isn't static asks for updates. A static one keeps the parameters and rooms
  // worked out in PostLoadFixup.
  if (!nodeFlags.isStatic) SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

// The two passes must run in order. Pass 0 turns the area's CRC into a node pointer, and pass 1
// needs that pointer, because CalculateAffectedRooms takes a null area to mean that every position
// is accepted.
void CFWorldNodeLight::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(worldPtr, passNumber);
  if (passNumber == 0) {
    if (areaOfEffectCRC) areaOfEffect = worldPtr->FindNodeByCrc(areaOfEffectCRC, nullptr, 0);
  } else if (passNumber == 1) {
    // With no target, an unlimited cheat distance and full fade, the source gets the light's real
    // shape and colour; no range or distance fading is applied.
    SetLightParms(light, nullptr, kNoLimit, kFullFade);
    CalculateAffectedRooms();
  }
}

// Parameters and rooms are worked out again only in updates where the transform is flagged as
// moving, since both depend on position and orientation.
void CFWorldNodeLight::Update() {
  CFWorldNode::Update();
  if (transform && transform->flags.moving) {
    SetLightParms(light, nullptr, kNoLimit, kFullFade);
    CalculateAffectedRooms();
  }
}

// The stored colour and its luminance change in every case; the source is touched only when there
// is one and the sector's world manages lights. Values are cut to 8 bits, not clamped.
void CFWorldNodeLight::SetColour(int vR, int vG, int vB) {
  r = (unsigned char)vR, g = (unsigned char)vG, b = (unsigned char)vB;
  fSetLuminance();
  CFMode_World* world = sector ? sector->world : nullptr;
  if (light && world && world->manageLights > EFLIGHTMANAGEMENT_NONE) baSetLightColour(light, r, g, b);
}

// Writes this light's shape and faded colour into lightPtr, which need not be the light's own
// source, as seen from targetTransform when one is given. Returns 0 if a pointer or the transform
// is missing or the target lies past the range, otherwise 1. For directional and spot lights it
// also refreshes the stored direction.
int CFWorldNodeLight::SetLightParms(CFLightsource* lightPtr, CFTransform* targetTransform, float cheatDistance, int vFade) {
  if (!lightPtr || !transform) return 0;
  const float* at = transform->position;
  switch (lightType) {
    case BLIGHTTYPE_DIRECTIONAL:
      bmVanillaQuatToDirection(direction, transform->orientation, nullptr);
      baSetDirectionalLight(lightPtr, direction);
      if (maxRange > 0.0f && targetTransform) {
        const float* p = targetTransform->position;
        const float offset[3] = {p[0] - at[0], p[1] - at[1], p[2] - at[2]};
        // The distance is measured along the light's direction, not straight to the target. A
        // target behind the light gives a negative value and is not faded.
        const float d = Dot3(offset, direction);
        // This return comes before the colour is set, so the source has its new direction but its
        // former colour; the caller must heed the 0.
        if (d > maxRange) return 0;
        // Fades linearly from full at minRange to nothing at maxRange: with 10 and 30, a target at
        // 15 loses 64 of 256 and keeps 192. If the two ranges are equal, the return above has
        // already taken all larger distances, so the division by zero is not reached.
        if (d > minRange) vFade -= (int)((d - minRange) / (maxRange - minRange) * (float)vFade);
      }
      break;
    case BLIGHTTYPE_POINT: {
      float d2 = 0.0f;
      float toLight[4] = {0, 0, 0, 1};
      if (targetTransform) {
        for (int a = 0; a < 3; ++a) {
          toLight[a] = at[a] - targetTransform->position[a];
          d2 += toLight[a] * toLight[a];
        }
      }
      // Squares are compared, so the square root is taken only for targets beyond the cheat
      // distance.
      if (targetTransform && d2 > cheatDistance * cheatDistance) {
        // Far away, the light reaches the target as a directional light from the light's side.
        const float d = fQuickSqrt(d2);
        float unit[4] = {toLight[0] / d, toLight[1] / d, toLight[2] / d, 1.0f};
        baSetDirectionalLight(lightPtr, unit);
        // Full strength holds up to 2 / attenuation, then falls with one over the distance. With
        // attenuation 0.1 and a distance of 40, k is 0.5 and a fade of 256 becomes 128. Zero
        // attenuation makes k infinite, which leaves the fade alone.
        const float k = 2.0f / (d * attenuation);
        if (k < 1.0f) vFade = (int)(k * (float)vFade);
      } else {
        float position[4] = {at[0], at[1], at[2], 1.0f};
        baSetPointLight(lightPtr, position, attenuation);
      }
      break;
    }
    case BLIGHTTYPE_SPOT: {
      bmVanillaQuatToDirection(direction, transform->orientation, nullptr);
      float position[4] = {at[0], at[1], at[2], 1.0f};
      // The spot is aimed by a point, so the focus is placed one direction vector ahead of the
      // position.
      float focus[4] = {at[0] + direction[0], at[1] + direction[1], at[2] + direction[2], 1.0f};
      baSetSpotLight(lightPtr, position, focus, attenuation, coneAngleRadians);
      break;
    }
    // The invalid type leaves the source untouched, colour included, and still reports success.
    default: return 1;
  }
  // Each component is scaled in 256ths and rounded down: 200 at a fade of 192 gives 150.
  baSetLightColour(lightPtr, (r * vFade) >> 8, (g * vFade) >> 8, (b * vFade) >> 8);
  return 1;
}

// Tells whether a world position lies in the light's area. A light with no area accepts every
// position; an area node that is neither a known trigger shape nor a group accepts none.
int CFWorldNodeLight::TestAreaOfEffect(float* worldPosition) {
  if (!areaOfEffect) return 1;
  if (areaOfEffect->type == EFWORLDNODETYPE_TRIGGER) {
    // The subtype decides the cast, as each trigger shape has its own ContainsPoint. A new shape
    // needs a case here or it will contain nothing.
    switch (areaOfEffect->subType) {
      case EFWORLDNODESUBTYPE_TRIGGERBOX:
        return static_cast<CFWorldNodeTriggerBox*>(areaOfEffect)->ContainsPoint(worldPosition);
      case EFWORLDNODESUBTYPE_TRIGGERSPHERE:
        return static_cast<CFWorldNodeTriggerSphere*>(areaOfEffect)->ContainsPoint(worldPosition);
      case EFWORLDNODESUBTYPE_TRIGGERBEAM:
        return static_cast<CFWorldNodeTriggerBeam*>(areaOfEffect)->ContainsPoint(worldPosition);
      default: return 0;
    }
  }
  if (areaOfEffect->type == EFWORLDNODETYPE_GROUP)
    if (CFWorldNodeGroup* group = dynamic_cast<CFWorldNodeGroup*>(areaOfEffect)) return group->ContainsPoint(worldPosition);
  return 0;
}

// Rebuilds the list from nothing, looking only one portal away from the light's own room. A light
// outside any room ends up with an empty list.
void CFWorldNodeLight::CalculateAffectedRooms() {
  noofRooms = 0;
  if (!room) return;
  // The direction follows the transform even while the light has no source to set.
  if (lightType == BLIGHTTYPE_DIRECTIONAL && transform) bmVanillaQuatToDirection(direction, transform->orientation, nullptr);
  for (int i = 0; i < room->noofPortals && i < FROOM_MAX_PORTALS; ++i) {
    CFWorldNodePortal* portal = room->portal[i];
    if (!portal) continue;
    // A portal joins two rooms; the one that isn't the light's own is the candidate.
    CFWorldNodeRoom* other = portal->roomBehind == room ? portal->roomInFront : portal->roomBehind;
    bool listed = false;
    // Two portals can lead to the same room, which must take only one place. A room that failed
    // through one portal can still be added through a later one.
    for (int k = 0; k < noofRooms; ++k) listed |= affectedRooms[k] == other;
    if (listed || !portal->transform || !TestAreaOfEffect(portal->transform->position)) continue;
    // A directional light reaches through the portals it shines into (within its range, when it has
    // one); a point or spot light through those its sphere of reach touches.
    const bool directional = lightType == BLIGHTTYPE_DIRECTIONAL;
    // Light running parallel to the portal's plane gives 0 and does not pass.
    if (directional && Dot3(direction, portal->normal) <= 0.0f) continue;
    if (!directional && lightType != BLIGHTTYPE_POINT && lightType != BLIGHTTYPE_SPOT) continue;
    // A directional light with a maximum range of 0 skips the distance test, as it has no sphere
    // to measure.
    if ((!directional || maxRange != 0.0f) && transform) {
      float d2 = 0.0f;
      for (int a = 0; a < 3; ++a) {
        const float d = transform->position[a] - portal->transform->position[a];
        d2 += d * d;
      }
      // Two spheres are tested by squared distance: a light radius of 20 and a portal radius of 5
      // pass while d2 is below 625. Spheres that just touch are turned down.
      const float reach = boundingRadius + portal->boundingRadius;
      if (d2 >= reach * reach) continue;
    }
    // Once the list is full, further rooms are dropped without notice, so the order of the portals
    // decides which stay.
    if (noofRooms < FLIGHT_MAX_AFFECTED_ROOMS) affectedRooms[noofRooms++] = other;
  }
}

void CFWorldNodeLight::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeAdvanced::fReplicateNodeData(destPtr);
  CFWorldNodeLight* dest = dynamic_cast<CFWorldNodeLight*>(destPtr);
  if (!dest) return;
  dest->lightType = lightType;
  dest->lightFlags = lightFlags;
  dest->r = r, dest->g = g, dest->b = b;
  // The rooms are not copied: the copy has none until its own room calculation.
  dest->noofRooms = 0;
  dest->fade = fade;
  dest->inRig = inRig, dest->inDesiredRig = inDesiredRig;
  dest->ooLuminance = ooLuminance;
  dest->minRange = minRange, dest->maxRange = maxRange;
  dest->attenuation = attenuation;
  dest->coneAngleRadians = coneAngleRadians;
  dest->areaOfEffectCRC = areaOfEffectCRC;
  memcpy(dest->direction, direction, sizeof direction);
  CFMode_World* world = dest->sector ? dest->sector->world : nullptr;
  // The copy gets a source of its own instead of sharing this one, because each light releases its
  // source in its destructor.
  if (world && world->manageLights > EFLIGHTMANAGEMENT_NONE && world->lightingContext && !dest->light) {
    dest->light = world->lightingContext->AddLight(nullptr, nodeFlags.enabled ? FLIGHTFLAG_ENABLED : 0u, 0);
    // This must follow the creation of the source: SetColour passes the colour on only if the
    // light already has one.
    dest->SetColour(r, g, b);
  }
}

// The untyped pointer must refer to a _TLightParams; null is ignored.
void CFWorldNodeLight::InitialiseFromStructure(void* params) {
  if (!params) return;
  const _TLightParams* p = (const _TLightParams*)params;
  lightType = p->lightType;
  lightFlags = (unsigned char)(p->lightFlags & 0xFF);
  fade = p->fade;
  minRange = p->minRange, maxRange = p->maxRange;
  attenuation = p->attenuation;
  coneAngleRadians = p->coneAngleRadians;
  areaOfEffectCRC = p->areaOfEffectCRC;
  memcpy(direction, p->direction, sizeof direction);
  // The sector has to be in place before SetColour below, which finds the world through it.
  if (p->sector) sector = p->sector;
  CFMode_World* world = p->sector ? p->sector->world : nullptr;
  if (world && world->manageLights > EFLIGHTMANAGEMENT_NONE && world->lightingContext && !light) {
    light = world->lightingContext->AddLight(nullptr, nodeFlags.enabled ? FLIGHTFLAG_ENABLED : 0u, 0);
    SetColour(p->r, p->g, p->b);
  }
}

// --- Light matrices ------------------------------------------------------------------------------

CFWorldNodeLightMatrix::CFWorldNodeLightMatrix()
    : CFWorldNode(EFWORLDNODETYPE_LIGHTMATRIX, EFWORLDNODESUBTYPE_FIRST),
      CFResourceClient(0, 0u, EFRESCLIENT_LIGHTMATRIX),
      lightMatrixDeployLocation(EFDEPLOYLOCATION_INVALID),
      lightMatrix(nullptr),
      xMin(0.0f),
      yMin(0.0f),
      zMin(0.0f),
      xMax(0.0f),
      yMax(0.0f),
      zMax(0.0f) {}

CFWorldNodeLightMatrix::~CFWorldNodeLightMatrix() {
  // The room or sector that samples this matrix must not keep reaching it.
  if (room && room->lightMatrix == this) room->lightMatrix = nullptr;
  if (sector && sector->lightMatrix == this) sector->lightMatrix = nullptr;
  // The handler is tested too, as it may be gone by the time the node is destroyed.
  if (clientFlags.registered && feResourceHandler) feResourceHandler->UnregisterClient(this);
}

void CFWorldNodeLightMatrix::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  FNodeRecordReader in(world);
  const int deploy = in.Int();
  xMin = in.Float(), yMin = in.Float(), zMin = in.Float();
  xMax = in.Float(), yMax = in.Float(), zMax = in.Float();
  if (!in.ok) return world->fFailParse("light matrix record cut short or of the wrong token types");
  // EFDEPLOYLOCATION_INVALID itself is accepted; only values below it or from NOOF upwards fail
  // the parse.
  if (deploy < EFDEPLOYLOCATION_INVALID || deploy >= EFDEPLOYLOCATION_NOOF)
    return world->fFailParse("light matrix deploy location out of range");
  lightMatrixDeployLocation = (EFDeployLocation)deploy;
  SetClientCRC(crc);
  // The matrix belongs to the node's room if it has one, else to its sector. The destructor undoes
  // whichever link still points here.
  if (room)
    room->lightMatrix = this;
  else if (sector)
    sector->lightMatrix = this;
}

void CFWorldNodeLightMatrix::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  fRegisterResourceClientEx(this, worldPtr, globalCRC, localCRC, lightMatrixDeployLocation, 0);
}

void CFWorldNodeLightMatrix::UnregisterResourceClients() {
  if (feResourceHandler) feResourceHandler->UnregisterClient(this);
  CFWorldNode::UnregisterResourceClients();
}

// Looks the matrix up by CRC in the given package, or loads it on its own when there is none. Both
// ways use the same group id. Returns 0 when nothing was found.
int CFWorldNodeLightMatrix::Load(_TBPackageIndex* pakIndexIn) {
  CFResourceClient::Load(pakIndexIn);
  if (pakIndexIn)
    lightMatrix = (_TBLightMatrix*)bkFindResourceByCRC(EBRESTYPE_LIGHTMATRIX, nameCRC, pakIndexIn->id, kLightGroupId, 1);
  else
    lightMatrix = (_TBLightMatrix*)bLoadResourceByCRC(nullptr, nameCRC, EBRESTYPE_LIGHTMATRIX, (int)kLightGroupId);
  return lightMatrix != nullptr;
}

// Only the pointer is dropped here. From then on GetLightValue answers with its grey fallback.
void CFWorldNodeLightMatrix::Unload() {
  lightMatrix = nullptr;
  CFResourceClient::Unload();
}

// Blends the eight matrix points around the position by trilinear interpolation. The outputs are
// written in every case: grey 127 with no matrix, and the colour at the nearest point of the box
// for a position outside it. The result is 1 only for a position inside.
int CFWorldNodeLightMatrix::GetLightValue(float* worldPosition, int& vR, int& vG, int& vB) {
  if (!lightMatrix) {
    vR = vG = vB = 127;
    return 0;
  }
  // The position is copied first, as the multiplication below works in place and the caller's
  // array must stay as it was.
  float local[4] = {worldPosition[0], worldPosition[1], worldPosition[2], 1.0f};
  if (transform) {
    TBMatrix inverse;
    transform->GetInverseMatrix(inverse);
    bmGCMatMultiplyVector(inverse, local);
  }
  const float lo[3] = {xMin, yMin, zMin}, hi[3] = {xMax, yMax, zMax};
  const int points[3] = {(int)lightMatrix->xPoints, (int)lightMatrix->yPoints, (int)lightMatrix->zPoints};
  bool inside = true;
  int cell[3];
  float t[3];
  for (int a = 0; a < 3; ++a) {
    float p = local[a];
    if (p < lo[a]) p = lo[a], inside = false;
    if (p > hi[a]) p = hi[a], inside = false;
    // A box of no width on an axis samples its first plane of points.
    const float f = hi[a] > lo[a] ? (float)(points[a] - 1) * (p - lo[a]) / (hi[a] - lo[a]) : 0.0f;
    // After clamping, f is not negative, so the cast rounds down. With 5 points over a box from 0
    // to 8, position 3 gives f = 1.5: cell 1, fraction 0.5.
    cell[a] = (int)f;
    t[a] = f - (float)cell[a];
  }
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int dx = 0; dx < 2; ++dx)
    for (int dy = 0; dy < 2; ++dy)
      for (int dz = 0; dz < 2; ++dz) {
        const int at[3] = {cell[0] + dx, cell[1] + dy, cell[2] + dz};
        const int offset[3] = {dx, dy, dz};
        float weight = 1.0f;
        bool beyond = false;
        for (int a = 0; a < 3; ++a) {
          // Near corners take 1 - t and far corners t on each axis, so the eight weights add up to
          // 1. With fractions 0.25, 0, 0 only two corners count, at 0.75 and 0.25.
          weight *= offset[a] ? t[a] : 1.0f - t[a];
          beyond |= at[a] >= points[a];
        }
        // A corner past the last point (its fraction is 0) weighs nothing and is not read.
        if (beyond) continue;
        int cr = 0, cg = 0, cb = 0;
        if (!bdGetLightMatrixElement(lightMatrix, at[0], at[1], at[2], &cr, &cg, &cb)) continue;
        sum[0] += weight * (float)cr;
        sum[1] += weight * (float)cg;
        sum[2] += weight * (float)cb;
      }
  vR = (int)sum[0], vG = (int)sum[1], vB = (int)sum[2];
  return inside ? 1 : 0;
}

// Unlike the other overload, this one leaves the colour untouched when the position is outside the
// box or no matrix is loaded, so the caller's own default survives.
int CFWorldNodeLightMatrix::GetLightValue(float* worldPosition, TFColour* colour) {
  int cr, cg, cb;
  if (!GetLightValue(worldPosition, cr, cg, cb)) return 0;
  colour->r = (unsigned char)cr, colour->g = (unsigned char)cg, colour->b = (unsigned char)cb;
  return 1;
}

// The names and the box are copied but not the matrix pointer, which is set by Load.
void CFWorldNodeLightMatrix::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  CFWorldNodeLightMatrix* dest = dynamic_cast<CFWorldNodeLightMatrix*>(destPtr);
  if (!dest) return;
  dest->lightMatrixDeployLocation = lightMatrixDeployLocation;
  dest->packageCRC = packageCRC;
  dest->nameCRC = nameCRC;
  dest->xMin = xMin, dest->yMin = yMin, dest->zMin = zMin;
  dest->xMax = xMax, dest->yMax = yMax, dest->zMax = zMax;
}

void CFWorldNodeLightMatrix::InitialiseFromStructure(void* params) {
  // The structure is nothing more than one int, the deploy location, and its range is not tested
  // here.
  if (params) lightMatrixDeployLocation = (EFDeployLocation)(*(const int*)params);
}
