// The wind (see the header).
#include "CWindManager.h"

#include <math.h>
#include <string.h>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CNoiseGenerator.h"
#include "Game/LevelManagers.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_NormalSector.h"
#include "qexp_RoomBase.h"

// Update turns the level's wind settings and a running noise clock into one horizontal wind vector
// and empties the list of local winds. The two ReactToPosition overloads then add entries through
// NewLocalWind, and GetWindForPosition sums the stored vector and the entries that reach a point.
// An entry therefore counts only from its registration until the next Update that finds settings.
const float WIND_MULTIPLIER = 100.0f;

namespace {
const float kPi = 3.14159265358979f;
// Compared with a squared length for moving things, so there it means a speed of 0.01, but with
// the plain magnitude for radial winds.
const float kTiny = 0.0001f;
// One wind slot stays unused: at most 99 local winds a frame.
const unsigned kLocalWindLimit = WIND_MAX_LOCAL_WINDS - 1;

// With requireSet, settings whose setWind is off count as none, which lets the caller fall through
// to a wider area.
const _TFEEnvironmentalSettingPSD* SettingsOf(const CFEntityClass* e, bool requireSet) {
  const _TFEEnvironmentalSettingPSD* s = nullptr;
  if (const CECRoomBase* room = dynamic_cast<const CECRoomBase*>(e)) s = &room->environmentalSettingPSD;
  if (const CECNormalSector* sector = dynamic_cast<const CECNormalSector*>(e)) s = &sector->environmentalSettingPSD;
  if (s && requireSet && !s->setWind) return nullptr;
  return s;
}

const _TFEEnvironmentalSettingPSD* LevelWindSettings() {
  const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level) return nullptr;
  if (level->currentRoom)
    if (const _TFEEnvironmentalSettingPSD* s = SettingsOf(level->currentRoom->entityClass, true)) return s;
  if (level->currentSector)
    if (const _TFEEnvironmentalSettingPSD* s = SettingsOf(level->currentSector->entityClass, true)) return s;
  // The last resort is taken even when its setWind is off.
  return level->worldSector ? SettingsOf(level->worldSector->entityClass, false) : nullptr;
}
}  // namespace

CWindManager::CWindManager() : m_fTime(0.0f), m_fWindDirX(0.0f), m_fWindDirZ(1.0f), m_un32NoofTempLocalWinds(0) {
  memset(m_axTempLocalWind, 0, sizeof m_axTempLocalWind);
}

void CWindManager::Update() {
  g_levelServiceTrace.Add("Wind");
  const _TFEEnvironmentalSettingPSD* s = LevelWindSettings();
  if (!s) return;
  m_fTime += CFSystem::deltaTSeconds * s->windVarSpeed;
  float angle = s->windDirection * kPi / 180.0f;
  // The variation is the full width of the swing in degrees: with 40, a noise value of 1 turns the
  // wind by 20.
  if (s->windVariation > 0.0f) angle += CNoiseGenerator::Noise(m_fTime) * s->windVariation * kPi / 180.0f * 0.5f;
  // The offset of 1000 reads another stretch of the noise, so strength does not simply follow
  // direction. With speeds 2 to 6 and noise -0.5 this gives 0.5 * 4 + 2 = 4.
  const float strength = fabsf(CNoiseGenerator::Noise(m_fTime + 1000.0f)) * (s->windMaxSpeed - s->windMinSpeed) +
                         s->windMinSpeed;
  m_fWindDirX = cosf(angle) * strength * WIND_MULTIPLIER;
  m_fWindDirZ = sinf(angle) * strength * WIND_MULTIPLIER;
  m_un32NoofTempLocalWinds = 0;
}

TTEMPORARYLOCALWIND* CWindManager::NewLocalWind(const float* i_vPosition, float i_fRadius) {
  if (m_un32NoofTempLocalWinds >= kLocalWindLimit) return nullptr;
  TTEMPORARYLOCALWIND* w = &m_axTempLocalWind[m_un32NoofTempLocalWinds++];
  for (int i = 0; i < 3; ++i) w->vPosition[i] = i_vPosition[i];
  w->vPosition[3] = 1.0f;
  w->fSquaredRadius = i_fRadius * i_fRadius;
  return w;
}

void CWindManager::ReactToPosition(const float* i_vPosition, const float* i_vVelocity, float i_fRadius) {
  const float lengthSq = i_vVelocity[0] * i_vVelocity[0] + i_vVelocity[1] * i_vVelocity[1] + i_vVelocity[2] * i_vVelocity[2];
  if (lengthSq < kTiny) return;
  TTEMPORARYLOCALWIND* w = NewLocalWind(i_vPosition, i_fRadius);
  if (!w) return;
  for (int i = 0; i < 3; ++i) w->vDirection[i] = i_vVelocity[i] * 60.0f;
  w->vDirection[3] = 1.0f;
  // Slots are reused without being wiped and direction and magnitude share storage, so each
  // overload must set this flag.
  w->bUseDirection = 1;
}

void CWindManager::ReactToPosition(const float* i_vPosition, const float i_fMagnitude, float i_fRadius) {
  if (i_fMagnitude < kTiny) return;
  TTEMPORARYLOCALWIND* w = NewLocalWind(i_vPosition, i_fRadius);
  if (!w) return;
  w->fMagnitude = i_fMagnitude;
  w->bUseDirection = 0;
}

void CWindManager::GetWindForPosition(float* o_vWind, const float* i_vPosition, const float) const {
  o_vWind[0] = m_fWindDirX, o_vWind[1] = 0.0f, o_vWind[2] = m_fWindDirZ, o_vWind[3] = 1.0f;
  for (unsigned n = 0; n < m_un32NoofTempLocalWinds; ++n) {
    const TTEMPORARYLOCALWIND& w = m_axTempLocalWind[n];
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = i_vPosition[i] - w.vPosition[i];
    const float dSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Rejecting a zero radius here also keeps the next division from dividing by zero.
    if (dSq > w.fSquaredRadius || w.fSquaredRadius <= 0.0f) continue;
    // The falloff uses squared distances: at 5 units from a wind of radius 10 it is (100 - 25) /
    // 100 = 0.75.
    const float f = (w.fSquaredRadius - dSq) / w.fSquaredRadius;
    if (w.bUseDirection) {
      for (int i = 0; i < 3; ++i) o_vWind[i] += w.vDirection[i] * f;
    } else if (dSq > 0.0f) {
      // At the wind's own centre there is no outward direction to blow along.
      const float scale = f * w.fMagnitude / sqrtf(dSq);
      for (int i = 0; i < 3; ++i) o_vWind[i] += d[i] * scale;
    }
  }
}
