// The asteroids turret (see the header).
#include "CAsteroidsTurret.h"

#include <math.h>

#include "CAsteroidsController.h"
#include "Effects/FxLazer.h"
#include "qexp_LazerEffect.h"
#include "Game/CGlobalData.h"
#include "Props/CPropCharacter.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFController.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_AsteroidsController.h"
#include "qexp_AsteroidsTurret.h"

// --- Tuning ---
const float ASTEROIDTURRET_LASERTIME = 0.15f;
// Seconds between shots at least.
static const float ASTEROIDTURRET_REFIRE_TIME = 0.25f;
// How far the beam reaches when looking for a hit.
static const float ASTEROIDTURRET_BEAM_REACH = 10000.0f;
// The share of the way to the aimed orientation the turret turns each sixtieth of a second.
static const float ASTEROIDTURRET_TURN_RATE = 0.12f;
static const float kPi = 3.14159265f;

// Beam then core colour by button (0..127).
/// The laser's contact sprite (on while it hits) and its beam length.
static void SetLaserBeam(CFWorldNodeEffect* i_pxLaser, int i_boContact, float i_fLength) {
  // Does nothing for an effect of another kind or for null, so Update can pass the laser
  // unchecked.
  if (CFxLazer* laser = dynamic_cast<CFxLazer*>(i_pxLaser)) {
    laser->m_boDrawContactSprite = i_boContact;
    laser->m_fLength = i_fLength;
  }
}

// Rows are picked by m_unBeamType, which is the button's channel number minus 1, so their order
// must follow the input enum.
static const unsigned char gs_AsteroidTurretLaserColours[4][6] = {
    {60, 60, 127, 127, 80, 127},    // cross
    {127, 48, 48, 127, 127, 96},    // circle
    {127, 64, 110, 127, 127, 127},  // square
    {64, 127, 64, 127, 127, 64},    // triangle
};

// Listed in the order of the input enum, because GetInput and Update index the controller's
// channels with those values.
static _TFInputChannelDesc s_axTurretChannels[EASTEROIDTURRETINPUT_NOOF] = {
    {"X1", "Analog X1-Axis", 0x4, 0, 0, 0},
    {"Cross", "Repeating Cross button", 0, 0, 0, 0},
    {"Circle", "Repeating Circle button", 0, 0, 0, 0},
    {"Square", "Repeating Square button", 0, 0, 0, 0},
    {"Triangle", "Repeating Triangle button", 0, 0, 0, 0},
    {"Start", "Repeating Start button", 0, 0, 0, 0},
};

// The aiming channel is bound twice, to the analog stick and to the right and left buttons, so
// either can turn the turret.
static _TFInputBindingDesc s_axTurretBindings[] = {
    {EASTEROIDTURRETINPUT_X1, BIINPUT_GAMECUBE_X1, 0, 0},
    {EASTEROIDTURRETINPUT_X1, BIINPUT_GAMECUBE_RIGHT, BIINPUT_GAMECUBE_LEFT, 0},
    {EASTEROIDTURRETINPUT_CROSS, BIINPUT_GAMECUBE_A, 0, 0},
    {EASTEROIDTURRETINPUT_CIRCLE, BIINPUT_GAMECUBE_B, 0, 0},
    {EASTEROIDTURRETINPUT_SQUARE, BIINPUT_GAMECUBE_X, 0, 0},
    {EASTEROIDTURRETINPUT_TRIANGLE, BIINPUT_GAMECUBE_Y, 0, 0},
    {EASTEROIDTURRETINPUT_START, BIINPUT_GAMECUBE_START, 0, 0},
    {-1, 0, 0, 0},
};

// The rotation speed and limit start at 45 degrees and keep that value if the node has no turret
// class to tune them.
CAsteroidsTurret::CAsteroidsTurret()
    : TGameNode<CFWorldNodeProp>("CAsteroidsTurret", kGameFamilyProp),
      m_pxEntityInfo(nullptr),
      m_pxTobble(nullptr),
      m_pxAsteroidsController(nullptr),
      m_pxInputController(nullptr),
      m_pxWorld(nullptr),
      m_unBeamType(0),
      m_fTurretRotation(0.0f),
      m_fTurretRotationSpeed(kPi / 4.0f),
      m_fTurretAngleLimit(kPi / 4.0f),
      m_fPlaneAngle(0.0f),
      m_fLaserLength(0.0f),
      m_fShootTimer(0.0f),
      m_fLaserTime(0.0f),
      m_boLaserActive(0),
      m_boLaserHit(0),
      m_pxLaser(nullptr) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

CAsteroidsTurret::~CAsteroidsTurret() {}

void CAsteroidsTurret::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeProp::PostLoadFixup(i_pxWorld, i_nFixupPass);
  m_pxEntityInfo = dynamic_cast<CECAsteroidsTurret*>(entityClass);
  // What follows runs on the first pass alone, while the class pointer above is refreshed on each
  // pass.
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  m_pxWorld = dynamic_cast<CGameMode_MiniGame*>(i_pxWorld);
  // Created once: a controller that is already held is kept, so repeated fixups do not pile up
  // input controllers.
  if (i_pxWorld && !m_pxInputController)
    m_pxInputController = i_pxWorld->CreateController(0, EASTEROIDTURRETINPUT_NOOF, s_axTurretChannels, s_axTurretBindings);
  m_fShootTimer = 0.0f;
  if (!m_pxEntityInfo) return;
  m_pxLaser = dynamic_cast<CFWorldNodeEffect*>(m_pxEntityInfo->laserEffect.Node());
  // Degrees to radians: 45 / 360 * 2 * pi is about 0.785.
  m_fTurretRotationSpeed = m_pxEntityInfo->rotationSpeed / 360.0f * 2.0f * kPi;
  m_fTurretAngleLimit = m_pxEntityInfo->rotationAngleLimit / 360.0f * 2.0f * kPi;
  m_pxTobble = dynamic_cast<CPropCharacter*>(m_pxEntityInfo->tobble.Node());
}

void CAsteroidsTurret::PreShutdown(int passNumber) {
  CFWorldNodeProp::PreShutdown(passNumber);
  if (passNumber != fFirstShutdownPassNumber) return;
  // Releasing needs the world that created the controller, so both pointers are cleared only
  // afterwards.
  if (m_pxWorld && m_pxInputController) m_pxWorld->ReleaseController(m_pxInputController);
  m_pxInputController = nullptr;
  m_pxWorld = nullptr;
}

int CAsteroidsTurret::GetInput(EASTEROIDTURRETINPUT& eInput) {
  if (!m_pxInputController || !m_pxInputController->channels) return 0;
  // Checks the buttons from cross to triangle and takes the first one with an edge, so cross wins
  // when several are pressed together. Without a press it returns 0 and leaves eInput untouched.
  for (int c = EASTEROIDTURRETINPUT_CROSS; c <= EASTEROIDTURRETINPUT_TRIANGLE; ++c) {
    _TBIInputChannel* channel = c < m_pxInputController->fNoofInputs ? m_pxInputController->channels[c] : nullptr;
    if (channel && channel->edge) {
      eInput = (EASTEROIDTURRETINPUT)c;
      return 1;
    }
  }
  return 0;
}

TITEM* CAsteroidsTurret::DetectLaserHit() {
  if (!m_pxLaser || !m_pxLaser->nextTransform || !m_pxAsteroidsController) return nullptr;
  // Brings the laser's attachment up to date before its position and direction are read for the
  // test.
  m_pxLaser->UpdateAttachment();
  const CFTransform* t = m_pxLaser->nextTransform;
  float forward[4];
  bmVanillaQuatToForwardVector(forward, t->orientation);
  const float radius = m_pxAsteroidsController->m_fAsteroidHitRadius;
  TITEM* best = nullptr;
  float bestToOrigin = 0.0f;
  for (TITEM* item = m_pxAsteroidsController->m_pxVisibleItemList; item; item = item->pxNextVisible) {
    float d[3];
    for (int k = 0; k < 3; ++k) d[k] = item->vWorldPosition[k] - t->position[k];
    // Projects the item onto the beam. With forward (0, 0, 1) and an item offset by (100, 0,
    // 2000), along is 2000 and the item lies 100 off the beam, a hit for a radius of 150.
    float along = d[0] * forward[0] + d[1] * forward[1] + d[2] * forward[2];
    // For an item behind the laser the nearest beam point is the laser's own position.
    if (along < 0.0f) along = 0.0f;
    if (along > ASTEROIDTURRET_BEAM_REACH) along = ASTEROIDTURRET_BEAM_REACH;
    float closest[3], off2 = 0.0f, origin2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
      closest[k] = t->position[k] + forward[k] * along;
      const float o = item->vWorldPosition[k] - closest[k];
      off2 += o * o;
      origin2 += closest[k] * closest[k];
    }
    if (off2 >= radius * radius) continue;
    // Of the items within the radius, the one whose nearest beam point lies closest to the world
    // origin wins.
    if (!best || origin2 < bestToOrigin) {
      best = item;
      bestToOrigin = origin2;
      item->fAccuracy = sqrtf(off2);
    }
  }
  return best;
}

void CAsteroidsTurret::PlayOverlay(int overlayId) {
  // Without the character or its animation system the turret works on, just without the gesture.
  CPropCharacterAnimSystem* anims = m_pxTobble ? m_pxTobble->m_pxCharacterAnimSystem : nullptr;
  if (!anims) return;
  anims->StopAllOverlayAnims(0.02f);
  anims->OverlaySingleAnim(overlayId, 0.0f, 0.2f, 0);
}

void CAsteroidsTurret::Update() {
  CFWorldNodeProp::Update();
  const float dt = CFSystem::deltaTSeconds;
  if (m_pxTobble && m_pxTobble->actorResource) m_pxTobble->actorResource->textureAnimSpeed = 0.0f;

  _TBIInputChannel* x1 = m_pxInputController && m_pxInputController->channels && m_pxInputController->fNoofInputs > 0
                             ? m_pxInputController->channels[EASTEROIDTURRETINPUT_X1]
                             : nullptr;
  // Scales the raw stick value to about -1 to 1. Half deflection, 16384, at pi / 4 radians per
  // second over 1/60 second gives about 0.0065 radians.
  const float rot = (x1 ? (float)x1->value : 0.0f) * (1.0f / 32768.0f) * m_fTurretRotationSpeed * dt;
  if (rot > 0.0f) PlayOverlay(EPSEOVERLAY_ANIM_ID_ASTEROID_AIMLEFT);
  if (rot < 0.0f) PlayOverlay(EPSEOVERLAY_ANIM_ID_ASTEROID_AIMRIGHT);
  m_fTurretRotation -= rot;
  // Keeps the wanted angle within the limit on both sides. The model itself follows more slowly
  // through the slerp below.
  if (m_fTurretRotation > m_fTurretAngleLimit) m_fTurretRotation = m_fTurretAngleLimit;
  if (m_fTurretRotation < -m_fTurretAngleLimit) m_fTurretRotation = -m_fTurretAngleLimit;
  if (CFTransform* next = nextTransform) {
    float aim[4], turned[4];
    // Angle 0 corresponds to a model turned by -90 degrees about y. The shot code below adds the
    // same quarter turn back, so the two must agree.
    bmVanillaQuatYRotation(aim, m_fTurretRotation - kPi / 2.0f);
    // The share grows with frame length: 0.12 for one sixtieth of a second, 0.24 for two.
    bmVanillaQuatSlerp(turned, next->orientation, aim, CFSystem::deltaT60ths * ASTEROIDTURRET_TURN_RATE);
    for (int k = 0; k < 4; ++k) next->orientation[k] = turned[k];
    next->flags.dirtyTransform = 1;
  }

  m_fShootTimer += dt;
  EASTEROIDTURRETINPUT button;
  const bool laserShown = m_pxLaser && m_pxLaser->nodeFlags.visible;
  // GetInput comes last, so button is read only after it has been set. The timer starts at 0, so
  // the first shot also waits out the refire time.
  if (m_fShootTimer >= ASTEROIDTURRET_REFIRE_TIME && !laserShown && GetInput(button)) {
    PlayOverlay(EPSEOVERLAY_ANIM_ID_ASTEROID_SHOOT);
    if (nextTransform) {
      float y = nextTransform->orientation[1];
      if (y > 1.0f) y = 1.0f;
      if (y < -1.0f) y = -1.0f;
      // Takes the wanted angle back from where the turret really points, so it stops catching up
      // and the shot goes along the visible barrel. For a pure y turn the component is sin(angle /
      // 2): -0.7071 gives 2 * -0.7854 + 1.5708 = 0.
      m_fTurretRotation = 2.0f * asinf(y) + kPi / 2.0f;
    }
    // Makes cross 0, circle 1, square 2 and triangle 3, the numbering that the asteroid types are
    // compared with below.
    m_unBeamType = (unsigned int)button - 1;
    m_fShootTimer = 0.0f;
    if (TITEM* hit = DetectLaserHit()) {
      // A hit implies that the controller and the laser's next transform exist, since
      // DetectLaserHit returns null without them.
      const CECAsteroidsController* info = m_pxAsteroidsController->Info();
      // The tuned damage applies when the beam matches the asteroid's button. Any other pairing,
      // bombs and bonus craft included, takes off 1.
      const int damage = (unsigned int)hit->eType == m_unBeamType && info ? info->correctLaserHitDamage : 1;
      hit->wHitPoints = (short)(hit->wHitPoints - damage);
      float d2 = 0.0f;
      for (int k = 0; k < 3; ++k) {
        const float d = hit->vWorldPosition[k] - m_pxLaser->nextTransform->position[k];
        d2 += d * d;
      }
      const float scale = hit->pxItem && hit->pxItem->transform && hit->fScale > 0.0f
                              ? hit->pxItem->transform->scale[0] / hit->fScale
                              : 1.0f;
      // Ends the beam at the item's surface, not its centre, with the radius shrunk for an item
      // still growing in. At a distance of 2000 and half size, 2000 - 150 * 0.5 = 1925.
      m_fLaserLength = sqrtf(d2) - m_pxAsteroidsController->m_fAsteroidHitRadius * scale;
      m_boLaserHit = 1;
      SetLaserBeam(m_pxLaser, 1, m_fLaserLength);
    } else {
      m_boLaserHit = 0;
      CFxLazer* laser = dynamic_cast<CFxLazer*>(m_pxLaser);
      const CECLazerEffect* tuning = laser ? laser->Tuning() : nullptr;
      // A miss draws the beam at its tuned full length, or at 0 when the effect has no tuning.
      m_fLaserLength = tuning ? tuning->maxLength : 0.0f;
      SetLaserBeam(m_pxLaser, 0, m_fLaserLength);
    }
    m_boLaserActive = 1;
    m_fLaserTime = 0.0f;
    if (m_pxLaser) {
      m_pxLaser->UpdateAttachment();
      m_pxLaser->SetFlag(FEFFECTFLAG_FINISHED, 1);
      m_pxLaser->SwitchOn();
      // The mask keeps the index inside the four rows.
      const unsigned char* colours = gs_AsteroidTurretLaserColours[m_unBeamType & 3];
      if (CFxLazer* laser = dynamic_cast<CFxLazer*>(m_pxLaser)) {
        laser->SetColour(colours[0], colours[1], colours[2]);
        laser->SetCoreColour(colours[3], colours[4], colours[5]);
      }
    }
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (level && level->m_pxSFXManager)
      level->m_pxSFXManager->PlaySound(bkStringCRC("s_laser_fire.wav", 0), 255, nullptr, 0, 300.0f, 3000.0f);
  }

  if (m_boLaserActive) {
    m_fLaserTime += dt;
    // The beam goes off after 0.15 seconds, before the refire time of 0.25 has passed, so the
    // visibility test above does not normally hold back the next shot.
    if (m_fLaserTime > ASTEROIDTURRET_LASERTIME) {
      if (m_pxLaser) m_pxLaser->SwitchOff();
      m_boLaserActive = 0;
    }
  }
}

void CAsteroidsTurret::Render_Foreground(TFRoomViewInfo* roomView) {
  CFWorldNodeProp::Render_Foreground(roomView);
  // Passes the foreground call on to the controller once the turret's own base class has drawn.
  if (m_pxAsteroidsController) m_pxAsteroidsController->Render_Foreground(roomView);
}
