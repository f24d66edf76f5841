// The scrap-sorting mini-game's controller (see the header).
#include "CScrapScrambleController.h"

#include <math.h>
#include <string.h>

#include "Effects/Graphics.h"
#include "Effects/FxElectric.h"
#include "Game/CGameMode_MiniGame.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/frResetActionList.h"
#include "LevelObjects/CPickupManager.h"
#include "LevelObjects/CRefPointSpritePickup.h"
#include "Props/CPropCharacter.h"
#include "bCollision/body.h"
#include "bInput/input.h"
#include "bCollision/simulationQuery.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_HaloEffect.h"
#include "qexp_ScrapScrambleJunkHeader.h"
#include "qexp_ScrapScrambleManager.h"

// --- Tuning ---
static const float SCRAP_JUNK_RELEASE_TIMER_START = 5.0f;
// The length of a game in seconds. Unlike the target below, it is not replaced by a value from the
// entity class.
static const float SCRAP_COUNTDOWN_START = 90.0f;
// Holds only until the last fix-up pass, which copies the entity class's target over it; without
// that class it stays.
static const int SCRAP_TARGET_DROPS_START = 10;
static const int SCRAP_BUTTON_CHANNEL = 6;
static const float SCRAP_STICK_SINGLE_MUL = 1.8f;
// The crane's reach along x on either side of world x = 0, not of its starting place.
static const float SCRAP_CRANE_LIMIT_X = 155.0f;
static const float SCRAP_MOTOR_PITCH_PER_SPEED = 0.2f;
static const float SCRAP_MOTOR_START_SPEED = 0.1f;
// A speed per second, used as it is for a piece's body. For a bonus Z it is multiplied by
// SCRAP_Z_FLOAT_SCALE: 300 * 0.025 = 7.5 per sixtieth, or 450 a second.
static const float SCRAP_GRAB_SPEED = 300.0f;
static const float SCRAP_Z_GRAB_DROP = 30.0f;
static const float SCRAP_Z_REACH_SQUARED = 5625.0f;  // 75 units, horizontally
static const float SCRAP_RAY_LENGTH = 4000.0f;
static const float SCRAP_RAY_SPREAD = 25.0f;
static const unsigned int SCRAP_RAY_FLAGS = 0x107;
static const float SCRAP_SPLIT_REACH_SQUARED = 2500.0f;  // 50 units, horizontally
static const float SCRAP_BOB_STEP = 0.04363323f;       // 2.5 degrees a sixtieth of a second
static const float SCRAP_BOB_HEIGHT = 2.5f;
static const float SCRAP_BEAM_RAISE = 30.0f;
static const float SCRAP_BUCKET_REACH_SQUARED = 160000.0f;  // 400 units, horizontally
static const float SCRAP_Z_RAISE = 50.0f;
static const float SCRAP_Z_SIDE_SPEED = 120.0f, SCRAP_Z_UP_SPEED = 300.0f;
static const float SCRAP_Z_NO_COLLISION_TIME = 0.5f;
// Turns the belt's sideways speed per second into a Z's velocity per sixtieth: 100 * 0.0125 =
// 1.25, or 75 units a second.
static const float SCRAP_Z_BELT_SCALE = 0.0125f;
static const float SCRAP_Z_FLOAT_SCALE = 0.025f;
static const float SCRAP_Z_COLLECT_BELOW = 10.0f;
static const float SCRAP_Z_LIFE_END = 0.01f;
// The fall of thrown pickups during play. The pair below replaces it when time runs out, with four
// times the gravity.
static const float SCRAP_PICKUP_GRAVITY = -500.0f, SCRAP_PICKUP_STOP_UNDER = 0.3f;
static const float SCRAP_PICKUP_END_GRAVITY = -2000.0f, SCRAP_PICKUP_END_STOP_UNDER = 2.0f;
static const int EUNLOCKABLE_MINIGAME_JUNK_EASY = 44;
static const float kPi = 3.14159265f;

/// A halo's main and second colours become the piece's (red, green and blue; each keeps its alpha). The
/// colours live in the halo's entity class; a node of another class is left alone.
static void SetHaloColours(CFWorldNode* halo, const TFColour& colour) {
  // The cast of a null entity class is avoided, and a class of another type gives null, so both
  // leave the halo as it was.
  CECHaloEffect* tuning = halo->entityClass ? dynamic_cast<CECHaloEffect*>(halo->entityClass) : nullptr;
  if (!tuning) return;
  const auto take = [&colour](TFColour& c) {
    c.r = colour.r;
    c.g = colour.g;
    c.b = colour.b;
  };
  take(tuning->mainColour);
  take(tuning->secondColour);
}

// The order matters: entries 0 to 7 are good, 8 to 16 evil and 17 to 25 neutral, and
// SetupJunkPiece picks by these ranges. A mesh added or moved here needs the numbers there changed
// too. A name may have 31 characters at most, as the array also holds its terminator.
const char CScrapScrambleController::xJunkMeshNames[SCRAP_NOOF_MESHES][32] = {
    "worm_junk_good_ball",       "worm_junk_good_bear",          "worm_junk_good_chest",
    "worm_junk_good_duck",       "worm_junk_good_icecream",      "worm_junk_good_jellyfish",
    "worm_junk_good_pie",        "worm_junk_good_spatula",       "worm_junk_evil_ball1",
    "worm_junk_evil_ball2",      "worm_junk_evil_can",           "worm_junk_evil_canon",
    "worm_junk_evil_club",       "worm_junk_evil_fish",          "worm_junk_evil_potplant",
    "worm_junk_evil_robot",      "worm_junk_evil_skull",         "worm_junk_neutral_barrel",
    "worm_junk_neutral_boot",    "worm_junk_neutral_bowlingball", "worm_junk_neutral_can",
    "worm_junk_neutral_cone",    "worm_junk_neutral_hat",        "worm_junk_neutral_ring",
    "worm_junk_neutral_steering", "worm_junk_neutral_toaster",
};

// What the crane holds. At most one of these two is set, since a new search starts only while both
// are null. The piece is static because the ray callback, a static function, writes it directly.
CPropScrapJunkPiece* CScrapScrambleController::s_pxGrabbedPiece = nullptr;
CJunkZPickup* CScrapScrambleController::s_pxGrabbedSprite = nullptr;
// The score is static and so outlives a controller; the constructor starts it afresh.
int CScrapScrambleController::m_nNoOfGoodBinDrops = 0;
int CScrapScrambleController::m_nNoOfBadBinDrops = 0;
int CScrapScrambleController::m_nNoOfCorrectDrops = 0;
int CScrapScrambleController::m_nTargetDrops = 0;
float CScrapScrambleController::m_fCountdown = 0.0f;

namespace {

CSFXManager* LevelSounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

void PlayLevelSound(const char* name) {
  if (CSFXManager* sounds = LevelSounds()) sounds->PlaySound(bkStringCRC(name, 0), 255, nullptr, 0, 300.0f, 3000.0f);
}

/// The beam's start placed at the point (from the next frame on).
void PlaceBeam(CFWorldNode* beam, const float* at) {
  if (!beam->nextTransform) return;
  for (int i = 0; i < 3; ++i) beam->nextTransform->position[i] = at[i];
  beam->nextTransform->flags.dirtyTransform = 1;
}

void Copy4(float* d, const float* s) {
  for (int k = 0; k < 4; ++k) d[k] = s[k];
}

// The pointer leads into the live transform, so its values change as the node moves; copy them if
// they must last. A null node or one without a transform gives the shared origin, which lets
// callers index the result without a test.
const float* NodePosition(const CFWorldNode* node) {
  static const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  return node && node->nextTransform ? node->nextTransform->position : origin;
}

// Height is left out, and the result is compared with squared reaches: a reach of 75 is tested as
// 5625, without a square root.
float XZDistanceSquared(const float* a, const float* b) {
  const float dx = a[0] - b[0], dz = a[2] - b[2];
  return dx * dx + dz * dz;
}

/// dest = normalise(v) with length 3 (the w kept at 1); zero stays zero.
void Normalise(float* d, const float* v) {
  // The length is taken before anything is written, so source and destination may be the same
  // array; SideAngle relies on that.
  const float l = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int k = 0; k < 3; ++k) d[k] = l > 0.0f ? v[k] / l : 0.0f;
  d[3] = 1.0f;
}

void SetBodyVelocity(CPropScrapJunkPiece* piece, const float* v) {
  if (piece->body) bcBodySetVelocity(piece->body, v, EBBODYSPACEREF_WORLD);
}

// Declared early because PostLoadFixup registers it, while its body stands at the end with the
// results.
void MiniGameCallback(EMINIGAMECALLBACKREASON i_eReason, void* i_pContext);

float BodyRadius(const CPropScrapJunkPiece* piece) {
  return piece->body && piece->body->collision ? piece->body->collision->boundingRadius : 0.0f;
}

/// The pickup manager's fall for thrown pickups: its gravity and the speed under which a hit stops one.
void SetPickupPhysics(float gravity, float stopUnderVelocity) {
  if (CPickupManager* pickups = g_globalData.m_pxPickupManager) {
    pickups->m_nGravity = gravity;
    pickups->m_nStopUnderVel = stopUnderVelocity;
  }
}

/// A bonus Z thrown from the position along the velocity (per second); the sprite, or null when the
/// world has no pool of general pickups.
CRefPointSpritePickup* ThrowBonusZ(const float* position, const float* velocity) {
  CPickupManager* pickups = g_globalData.m_pxPickupManager;
  // Without a pickup manager this is null, and the cast below passes the null on.
  CPickup* thrown =
      pickups ? pickups->ActivateSpawnablePickup(EPSEPICKUP_TYPE_GENERAL_PICKUP, position, nullptr, velocity, 1, 1) : nullptr;
  return dynamic_cast<CRefPointSpritePickup*>(thrown);
}

}  // namespace

CScrapScrambleController::CScrapScrambleController()
    : TGameNode<CFWorldNodeDataTable>("CScrapScrambleController", kGameFamilyAdvanced),
      m_pxWorld(nullptr),
      m_pxEntityInfo(nullptr),
      m_pxDataTable(nullptr),
      m_pxController(nullptr),
      m_pxQuilly(nullptr),
      m_pxCraneGrabber(nullptr),
      m_pxGrabberAttachNode(nullptr),
      m_pxElectricityEffect(nullptr),
      m_fSinAngle(0.0f),
      m_vConveyorStartPoint{0, 0, 0, 1},
      m_vConveyorSplitPoint{0, 0, 0, 1},
      m_vConveyorForwardMovement{0, 0, 0, 1},
      m_vConveyorLeftMovement{0, 0, 0, 1},
      m_vConveyorRightMovement{0, 0, 0, 1},
      m_pxGoodBucket(nullptr),
      m_pxBadBucket(nullptr),
      m_vGoodBucketPoint{0, 0, 0, 1},
      m_vBadBucketPoint{0, 0, 0, 1},
      m_vCraneVelocity{0, 0, 0, 1},
      m_vCraneGrabPoint{0, 0, 0, 1},
      m_vGrabVelocity{0, 0, 0, 1},
      m_pxJunkObject(nullptr),
      m_nNoofJunkPiecesDropped(0),
      m_nNoofJunkPiecesInBins(0),
      m_fPrevStickValues{0.0f, 0.0f},
      m_boDisableCraneMovement(0),
      m_fJunkReleaseTimer(SCRAP_JUNK_RELEASE_TIMER_START),
      m_nCurrentPickup(0),
      m_nBonusZs(0),
      m_pxCraneSoundResource(nullptr),
      m_fConveyorSpeed(100.0f),
      m_fJunkReleaseTime(5.0f),
      m_fCraneAcceleration(0.01f),
      m_fCraneDecceleration(0.08f),
      m_fCraneTopSpeed(20.0f),
      m_fStickAngleDiff(10.0f),
      m_fStickMagnitudeDiff(0.25f),
      m_boTableShortLogged(0) {
  m_pxInfoFlags.allFlags = 0;
  memset(m_pxHaloEffect, 0, sizeof m_pxHaloEffect);
  memset(m_pxJunkPiece, 0, sizeof m_pxJunkPiece);
  memset(m_xZPickup, 0, sizeof m_xZPickup);
  // The names are hashed once here, so choosing a mesh later is a plain index into the CRC table.
  for (int i = 0; i < SCRAP_NOOF_MESHES; ++i) m_un32MeshCRC[i] = bkStringCRC(xJunkMeshNames[i], 0);
  // A piece or Z left over from an earlier controller must not count as held by this one, or the
  // search for a new one would not start.
  s_pxGrabbedPiece = nullptr;
  s_pxGrabbedSprite = nullptr;
  m_nNoOfGoodBinDrops = m_nNoOfBadBinDrops = m_nNoOfCorrectDrops = 0;
  m_nTargetDrops = SCRAP_TARGET_DROPS_START;
  m_fCountdown = SCRAP_COUNTDOWN_START;
  // Asks for the per-frame update that runs the whole game.
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

CScrapScrambleController::~CScrapScrambleController() {}

// --- Loading ------------------------------------------------------------------------------------------

void CScrapScrambleController::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeDataTable::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // The first pass reads the entity class and works out the belt's geometry; the last finds nodes
  // by name, clones the pieces and halos and copies the tuning. Passes in between add nothing to
  // the base's work.
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxWorld = dynamic_cast<CGameMode_MiniGame*>(i_pxWorld);
    m_pxEntityInfo = dynamic_cast<CECScrapScrambleManager*>(entityClass);
    CECScrapScrambleManager* info = m_pxEntityInfo;
    // Without the class the geometry stays at its zero defaults and no callback is registered. The
    // last pass still runs, with its own tests for the missing class, and keeps the constructor's
    // tuning.
    if (!info) {
      bkPrintf("CScrapScrambleController: node %08x has no \"Scrap Scramble Manager\" class\n", crc);
      return;
    }
    const CFWorldNodeController* controller = dynamic_cast<CFWorldNodeController*>(info->controller.Node());
    m_pxController = controller ? controller->controller : nullptr;
    m_pxCraneGrabber = dynamic_cast<CFWorldNodeProp*>(info->craneGrabber.Node());
    // Kept for SetCraneGrabPoint, which falls back on the grabber's own position when this node is
    // missing.
    if (m_pxCraneGrabber && m_pxCraneGrabber->actorResource)
      m_pxGrabberAttachNode = m_pxCraneGrabber->actorResource->GetNewNodeInstancePtr(bkStringLwrCRC("attach", 0));
    // A point that is not set in the entity class becomes the origin through NodePosition.
    Copy4(m_vConveyorStartPoint, NodePosition(info->junkDropPoint.Node()));
    Copy4(m_vConveyorSplitPoint, NodePosition(info->conveyorSplitPoint.Node()));
    Copy4(m_vGoodBucketPoint, NodePosition(info->goodBucketPoint.Node()));
    Copy4(m_vBadBucketPoint, NodePosition(info->badBucketPoint.Node()));
    float along[4];
    // The belt's direction runs from the drop point to the split. With the drop at (0, 0, 300) and
    // the split at (0, 0, 0) it becomes (0, 0, -1).
    for (int k = 0; k < 3; ++k) along[k] = m_vConveyorSplitPoint[k] - m_vConveyorStartPoint[k];
    Normalise(m_vConveyorForwardMovement, along);
    // Flattened after normalising, so the belt pushes a piece level even if the two points differ
    // in height.
    m_vConveyorForwardMovement[1] = 0.0f;
    // forward × (0, 1, 0) = (-f.z, 0, f.x).
    const float side[4] = {-m_vConveyorForwardMovement[2], 0.0f, m_vConveyorForwardMovement[0], 1.0f};
    float unit[4];
    Normalise(unit, side);
    // For a belt running along (0, 0, -1) the side vector is (1, 0, 0); at the constructor's speed
    // of 100, left becomes (-100, 0, 0) and right (100, 0, 0). These two already hold a speed,
    // while the forward vector is a direction and is multiplied by the speed when used.
    for (int k = 0; k < 3; ++k) {
      m_vConveyorLeftMovement[k] = unit[k] * -m_fConveyorSpeed;
      m_vConveyorRightMovement[k] = -m_vConveyorLeftMovement[k];
    }
    // The mode gives this pointer back as the callback's context, where it is cast to this same
    // class.
    if (m_pxWorld) m_pxWorld->SetCallback(MiniGameCallback, this);
  }
  if (i_nFixupPass != fLastFixupPassNumber || !i_pxWorld) return;
  // A name that is not found, or a node of another class, leaves its member null after the cast;
  // the code using these members tests for that.
  auto find = [&](const char* name) -> CFWorldNode* { return i_pxWorld->FindNode(name, nullptr, 1); };
  m_pxJunkObject = dynamic_cast<CPropScrapJunkPiece*>(find("planepiece"));
  m_pxQuilly = dynamic_cast<CPropCharacter*>(find("quillfin"));
  m_pxBadBucket = dynamic_cast<CPropBase*>(find("bad bucket prop"));
  m_pxGoodBucket = dynamic_cast<CPropBase*>(find("good bucket prop"));
  m_pxElectricityEffect = dynamic_cast<CFWorldNodeEffect*>(find("magnet_elec"));
  CECScrapScrambleManager* info = m_pxEntityInfo;
  // The junk rows come from the table node named by the entity class, not from this node, though
  // it is a data table too.
  m_pxDataTable = info ? dynamic_cast<CFWorldNodeDataTable*>((CFWorldNode*)i_pxWorld->FindNodeByCrc(info->dataTable, nullptr, 1))
                       : nullptr;
  m_pxHaloEffect[0] = dynamic_cast<CFWorldNodeEffect*>(find("halo effect"));
  CGameMode_World* level = dynamic_cast<CGameMode_World*>(i_pxWorld);
  if (m_pxHaloEffect[0]) {
    // Hidden also means free: SetupJunkPiece hands out the first halo that is not visible.
    m_pxHaloEffect[0]->nodeFlags.visible = 0;
    m_pxHaloEffect[0]->nodeFlags.enabled = 0;
    // Slot 0 is the level's own halo and the rest are clones, one for each piece slot. Without a
    // level they stay null and are skipped later.
    for (int i = 1; i < SCRAP_NOOF_PIECES && level; ++i)
      m_pxHaloEffect[i] = dynamic_cast<CFWorldNodeEffect*>(level->CloneNode(m_pxHaloEffect[0], 1, sector, 0, m_pxHaloEffect[0], 0));
  }
  if (m_pxElectricityEffect) m_pxElectricityEffect->SwitchOff();
  if (info) {
    // From here on the entity class's tuning replaces the constructor's defaults.
    m_nTargetDrops = info->targetDrops;
    m_fConveyorSpeed = info->conveyorSpeed;
    m_fJunkReleaseTime = info->junkReleaseTime;
    m_fCraneAcceleration = info->craneAcceleration;
    m_fCraneDecceleration = info->craneDecceleration;
    m_fCraneTopSpeed = info->craneTopSpeed;
    m_fStickAngleDiff = info->craneAngleDifference;
    m_fStickMagnitudeDiff = info->craneMagnitudeDifference;
  }
  if (i_pxWorld->soundContext)
    m_pxCraneSoundResource = i_pxWorld->soundContext->CreateSound(0xFFFFFFFFu, bkStringCRC("s_crane_move_loop.wav", 0), 0, 255, 0);
  // Must follow the search for "planepiece" above, since the pieces are clones of it.
  InitJunkPieces();
  SetPickupPhysics(SCRAP_PICKUP_GRAVITY, SCRAP_PICKUP_STOP_UNDER);
  // Set as soon as the game has loaded, whatever its result.
  if (g_globalData.m_pxGameProgress) g_globalData.m_pxGameProgress->SetUnlockable(EUNLOCKABLE_MINIGAME_JUNK_EASY, 1);
}

void CScrapScrambleController::InitJunkPieces() {
  // The level's own piece takes slot 0 and clones fill the rest. If it was not found, every slot
  // is null; the loops over the pieces skip null slots, so the game runs without junk.
  m_pxJunkPiece[0] = m_pxJunkObject;
  CGameMode_World* level = dynamic_cast<CGameMode_World*>(m_pxWorld);
  for (int i = 1; i < SCRAP_NOOF_PIECES; ++i)
    m_pxJunkPiece[i] = m_pxJunkObject && level
                           ? dynamic_cast<CPropScrapJunkPiece*>(level->CloneNode(m_pxJunkObject, 1, sector, 0, m_pxJunkObject, 0))
                           : nullptr;
}

// --- The frame ----------------------------------------------------------------------------------------

void CScrapScrambleController::Update() {
  CFWorldNodeDataTable::Update();
  const float dt = CFSystem::deltaTSeconds;
  // The timer starts at 5 s, so with a release time of 5 s the first piece drops on the first
  // update that has time to add. With 8 s it would come after a little over 3 s.
  m_fJunkReleaseTimer += dt;
  if (m_fJunkReleaseTimer > m_fJunkReleaseTime) {
    m_fJunkReleaseTimer = 0.0f;
    DropJunkPiece();
  }
  // The pad comes first: a piece or Z it grabs is only marked there, and the updates of pieces and
  // pickups below start the beam in the same frame. The pad also changes the crane's velocity
  // before UpdateCrane damps it and passes it to the grabber.
  UpdatePad();
  UpdateJunkPieces();
  UpdateCrane();
  UpdatePickups();
  m_fCountdown -= dt;
  // Time running out ends the game even when the target was reached earlier; the results callback
  // then compares the drops with the target. Zs still in the air get the heavier fall so that they
  // come down quickly.
  if (m_fCountdown <= 0.0f) {
    if (m_pxWorld) m_pxWorld->EndGame(0, nullptr, 0);
    SetPickupPhysics(SCRAP_PICKUP_END_GRAVITY, SCRAP_PICKUP_END_STOP_UNDER);
  }
}

void CScrapScrambleController::DropJunkPiece() {
  CPropScrapJunkPiece* piece = nullptr;
  // A piece in state NONE is free. If none is, this release is skipped and the junk row is kept
  // for the next one.
  for (CPropScrapJunkPiece* p : m_pxJunkPiece)
    if (p && p->m_eJunkState == EJUNKSTATE_NONE) {
      piece = p;
      break;
    }
  if (!piece) return;
  // Set before the set-up, so the piece is dropped even when the table has no row for it.
  // UpdateJunkPieces moves it to the drop point later in the same update.
  piece->m_eJunkState = EJUNKSTATE_PREPARE_DROP;
  SetupJunkPiece(piece, m_nNoofJunkPiecesDropped);
  // The rows are dealt in table order and start again from row 0 after the last.
  if (++m_nNoofJunkPiecesDropped >= SCRAP_NOOF_JUNK_ROWS) m_nNoofJunkPiecesDropped = 0;
}

void CScrapScrambleController::SetupJunkPiece(CPropScrapJunkPiece* piece, int row) {
  // A table shorter than the 24 rows is never read past its end: the piece stays as last set up.
  const CECScrapScrambleJunkHeader* header =
      m_pxDataTable && m_pxDataTable->rows && row >= 0 && row < m_pxDataTable->noofRows
          ? dynamic_cast<CECScrapScrambleJunkHeader*>(m_pxDataTable->rows[row])
          : nullptr;
  if (!header) {
    // Logged once per controller, as a short table would otherwise print a line at each such drop.
    if (!m_boTableShortLogged) {
      bkPrintf("CScrapScrambleController: no junk row %d (the table holds %d); the piece keeps its last set-up\n", row,
               m_pxDataTable ? m_pxDataTable->noofRows : 0);
      m_boTableShortLogged = 1;
    }
    return;
  }
  piece->m_eJunkType = header->junkPieceTypeGame;
  piece->m_eJunkDirection = header->junkPieceDirectionGame;
  const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // A reused piece still has the belt speed of its last run. UpdateJunkPieces writes that speed to
  // the body even during a fall, so without this the piece would slide sideways while dropping.
  Copy4(piece->m_vConveyorBeltMovement, still);
  const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The piece may have tumbled on its last run, so both the body and the node are turned upright
  // again.
  if (piece->body) bcBodySetOrientation(piece->body, identity, EBBODYPOSREF_ORIGIN);
  if (piece->nextTransform) {
    Copy4(piece->nextTransform->orientation, identity);
    piece->nextTransform->flags.dirtyTransform = 1;
  }
  int first;
  int entry;
  const int r = bmVanillaRand();
  // The random number picks within the type's range of xJunkMeshNames. For r = 20 a good piece
  // takes 20 & 7 = 4 (icecream), a bad one 8 + 20 % 9 = 10 (can) and a neutral one 17 + 2 = 19
  // (bowlingball).
  switch (piece->m_eJunkType) {
    case EPSEJUNKPIECE_TYPE_GOOD: first = 0, entry = r & 7; break;
    case EPSEJUNKPIECE_TYPE_BAD: first = 8, entry = 8 + r % 9; break;
    default: first = 17, entry = 17 + r % 9; break;
  }
  if (CFActorResource* actor = piece->actorResource) {
    actor->SetMesh(m_un32MeshCRC[entry], 0, 0);
    // If the chosen mesh left the actor without an instance, the first mesh of the same type is
    // tried, so the piece still shows its kind.
    if (!actor->actorInstance || !actor->actorPtrs[0]) actor->SetMesh(m_un32MeshCRC[first], 0, 0);
    actor->Update(0.0f);
  }
  // Neutral junk gets no halo, which is how the player tells it from the others.
  if (piece->m_eJunkType == EPSEJUNKPIECE_TYPE_NEUTRAL) return;
  for (CFWorldNodeEffect* halo : m_pxHaloEffect) {
    // The visible flag marks a halo as taken. CheckPieceInBucket clears it when the piece is
    // swallowed, which frees the halo for a later drop.
    if (!halo || halo->nodeFlags.visible) continue;
    piece->m_pxAttachedHaloEffect = halo;
    halo->nodeFlags.visible = 1;
    halo->nodeFlags.enabled = 1;
    // The piece is still where its last run ended; the halo is moved along with it in
    // UpdateJunkPieces.
    if (halo->nextTransform) {
      for (int k = 0; k < 3; ++k) halo->nextTransform->position[k] = NodePosition(piece)[k];
      halo->nextTransform->flags.dirtyTransform = 1;
    }
    halo->Reset();
    if (m_pxEntityInfo)
      SetHaloColours(halo, piece->m_eJunkType == EPSEJUNKPIECE_TYPE_GOOD ? m_pxEntityInfo->goodColour : m_pxEntityInfo->evilColour);
    break;
  }
}

// --- The crane and the pad ----------------------------------------------------------------------------

void CScrapScrambleController::StartBeam(CFTransform* end) {
  // The grab point must be up to date before this call, as the beam starts 30 units above it.
  float at[4];
  Copy4(at, m_vCraneGrabPoint);
  at[1] += SCRAP_BEAM_RAISE;
  if (m_pxElectricityEffect) {
    PlaceBeam(m_pxElectricityEffect, at);
    if (CFxElectric* arc = dynamic_cast<CFxElectric*>(m_pxElectricityEffect)) arc->SetEndPoint(end, 0.0f);
    m_pxElectricityEffect->SwitchOn();
    m_pxElectricityEffect->Update();
  }
  // The loop plays until StopBeam stops the sound of the same name, so each start needs its stop
  // on whichever way the hold ends.
  if (CSFXManager* sounds = LevelSounds())
    sounds->PlayAdvancedSound(bkStringCRC("s_electric_loop.wav", 0), 255, 0, nullptr, nullptr, 0, 0, 0, 0, 0.0f);
}

void CScrapScrambleController::StopBeam() {
  if (m_pxElectricityEffect) m_pxElectricityEffect->SwitchOff();
  if (CSFXManager* sounds = LevelSounds()) sounds->StopSound(bkStringCRC("s_electric_loop.wav", 0));
}

void CScrapScrambleController::UpdatePad() {
  CFController* pad = m_pxController;
  if (!pad) return;
  // A pad with too few channels gives no button, which counts as not held.
  _TBIInputChannel* button = pad->channels && SCRAP_BUTTON_CHANNEL < pad->fNoofInputs ? pad->channels[SCRAP_BUTTON_CHANNEL] : nullptr;
  const int held = button && button->value != 0;
  // Letting go drops a piece, even one still on its way up. A Z on the beam is not dropped: it
  // rises until it is collected or its life ends.
  if (!held && s_pxGrabbedPiece) {
    CPropScrapJunkPiece* piece = s_pxGrabbedPiece;
    piece->m_eJunkState = EJUNKSTATE_GRABBER_DROP;
    const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The piece loses the crane's pull and its old belt speed, so it falls straight down from
    // where it was let go.
    SetBodyVelocity(piece, zero);
    Copy4(piece->m_vConveyorBeltMovement, zero);
    StopBeam();
    s_pxGrabbedPiece = nullptr;
    // The crane is locked while a piece rises; a release in that time must unlock it here, since
    // the rise no longer reaches its end.
    m_boDisableCraneMovement = 0;
  } else if (held && !s_pxGrabbedPiece && !s_pxGrabbedSprite) {
    FindJunkPieceToPickup();
  }
  if (m_boDisableCraneMovement) return;

  // A turn of a stick counts once it is fast enough and the stick deflected far enough.
  float count = 0.0f;
  float turned[2];
  const _TFInputStick* sticks[2] = {&pad->leftStick, &pad->rightStick};
  for (int s = 0; s < 2; ++s) {
    // Positive when the angle has moved away from zero since the last reading. From 0.5 to 0.8 rad
    // gives 0.3, above the default 10 degrees (about 0.17), and counts -1; from -0.5 to -0.8 gives
    // the same 0.3 and counts +1. A move back towards zero is negative and does not count.
    turned[s] = fabsf(sticks[s]->angle) - fabsf(m_fPrevStickValues[s]);
    if (turned[s] > m_fStickAngleDiff * kPi / 180.0f && sticks[s]->value > m_fStickMagnitudeDiff)
      count += sticks[s]->angle > 0.0f ? -1.0f : 1.0f;
  }
  CPropCharacterAnimSystem* anims = m_pxQuilly ? m_pxQuilly->m_pxCharacterAnimSystem : nullptr;
  // No counted turn, or two that cancel out. Quilly's overlay animation stops only once both
  // sticks are centred, so a short pause in turning keeps his pose.
  if (count == 0.0f) {
    if (sticks[0]->value == 0.0f && sticks[1]->value == 0.0f && anims) anims->StopAllOverlayAnims(0.2f);
  } else {
    // One stick alone counts nearly double: turning one is as fast as turning both.
    if (turned[0] == 0.0f || turned[1] == 0.0f) {
      count *= SCRAP_STICK_SINGLE_MUL;
      if (count > 2.0f) count = 2.0f;
      if (count < -2.0f) count = -2.0f;
    }
    // The velocity moves a small part of the way to the target in each step. With one stick and
    // the default tuning the target is 20 * 1.8 = 36 and t about 0.01 at 60 updates a second, so
    // the first step from rest adds 0.36. Since UpdateCrane takes 8% off again, a turn counted in
    // every update would settle near 3.7, far below the target.
    const float target[4] = {m_fCraneTopSpeed * count, 0.0f, 0.0f, 1.0f};
    const float t = m_fCraneAcceleration * CFSystem::deltaT60ths;
    for (int k = 0; k < 3; ++k) m_vCraneVelocity[k] += (target[k] - m_vCraneVelocity[k]) * t;
    const int overlay = count > 0.0f ? EPSEOVERLAY_ANIM_ID_JUNK_QUILL_RIGHTHOLD : EPSEOVERLAY_ANIM_ID_JUNK_QUILL_LEFTHOLD;
    // An overlay that is already running is left alone, or it would start again with each counted
    // turn.
    if (anims && !anims->m_boaOverlayActive[overlay]) {
      anims->StopAllOverlayAnims(0.2f);
      anims->OverlaySingleAnim(overlay, 0.2f, 0.0f, 0);
    }
  }
  // Stored only while the crane is free, because the locked case returned above.
  for (int s = 0; s < 2; ++s) m_fPrevStickValues[s] = sticks[s]->angle;
}

void CScrapScrambleController::UpdateCrane() {
  const float t = m_fCraneDecceleration * CFSystem::deltaT60ths;
  // Friction, applied whether or not the sticks turn: with the default 0.08 a velocity of 10
  // becomes 9.2 after a sixtieth of a second.
  for (int k = 0; k < 3; ++k) m_vCraneVelocity[k] -= m_vCraneVelocity[k] * t;
  // The moving transform is used only when the grabber's transform is flagged as moving; otherwise
  // no velocity is written.
  CFMovingTransform* head =
      m_pxCraneGrabber && m_pxCraneGrabber->transform && m_pxCraneGrabber->transform->flags.moving
          ? m_pxCraneGrabber->movingTransform
          : nullptr;
  if (head) Copy4(head->velocityPer60th, m_vCraneVelocity);
  const float speed = sqrtf(m_vCraneVelocity[0] * m_vCraneVelocity[0] + m_vCraneVelocity[1] * m_vCraneVelocity[1] +
                            m_vCraneVelocity[2] * m_vCraneVelocity[2]);
  CSFXManager* sounds = LevelSounds();
  // The motor's pitch shift follows the speed: at 5 units per sixtieth it is 5 * 0.2 = 1.0.
  if (m_pxCraneSoundResource) CSFXManager::ShiftSoundResourceFrequency(m_pxCraneSoundResource, speed * SCRAP_MOTOR_PITCH_PER_SPEED);
  // The crane moves while it carries something, so the point the load hangs from is worked out
  // afresh here.
  if (s_pxGrabbedPiece || s_pxGrabbedSprite) SetCraneGrabPoint();
  const float x = NodePosition(m_pxCraneGrabber)[0];
  const bool playing = sounds && m_pxCraneSoundResource && sounds->IsSoundPlaying(m_pxCraneSoundResource);
  // At the ends of its rail the crane stops, but only while it moves outwards.
  if ((x < -SCRAP_CRANE_LIMIT_X && m_vCraneVelocity[0] < 0.0f) || (x > SCRAP_CRANE_LIMIT_X && m_vCraneVelocity[0] > 0.0f)) {
    const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (head) Copy4(head->velocityPer60th, still);
    if (playing) sounds->StopSound(m_pxCraneSoundResource);
  } else if (speed > SCRAP_MOTOR_START_SPEED) {
    if (!playing && m_pxCraneSoundResource) m_pxCraneSoundResource->Start();
  } else if (playing) {
    sounds->StopSound(m_pxCraneSoundResource);
  }
}

void CScrapScrambleController::SetCraneGrabPoint() {
  // The empty branch is the good case: the call in the condition has already written the attach
  // node's position into the grab point.
  if (m_pxCraneGrabber && m_pxCraneGrabber->actorResource && m_pxGrabberAttachNode &&
      m_pxCraneGrabber->actorResource->GetNodeInfo(m_pxGrabberAttachNode, m_vCraneGrabPoint, nullptr, nullptr)) {
  } else {
    Copy4(m_vCraneGrabPoint, NodePosition(m_pxCraneGrabber));
  }
  const float* target = nullptr;
  if (s_pxGrabbedPiece) {
    // Lowered by the piece's radius, so that its top rather than its centre meets the magnet. Code
    // that places the beam adds the radius back.
    m_vCraneGrabPoint[1] -= BodyRadius(s_pxGrabbedPiece);
    target = NodePosition(s_pxGrabbedPiece);
  } else if (s_pxGrabbedSprite && s_pxGrabbedSprite->pxZPickupSprite) {
    m_vCraneGrabPoint[1] -= SCRAP_Z_GRAB_DROP;
    target = NodePosition(s_pxGrabbedSprite->pxZPickupSprite);
  }
  // With nothing held the grab point is still updated, but the pull velocity keeps its last value.
  if (!target) return;
  float d[4];
  // The pull points from the load to the grab point at 300 units a second: a piece straight below
  // gets (0, 300, 0). If both are at the same spot, Normalise gives zero and so does the pull.
  for (int k = 0; k < 3; ++k) d[k] = m_vCraneGrabPoint[k] - target[k];
  Normalise(m_vGrabVelocity, d);
  for (int k = 0; k < 3; ++k) m_vGrabVelocity[k] *= SCRAP_GRAB_SPEED;
}

int CScrapScrambleController::RayCollisionCallback(_TBSimulation*, _TBBody* body, const float*, const float*,
                                                   _TBCollision*, int, void*) {
  CPropScrapJunkPiece* piece = JunkOfBody(body);
  if (!piece) return 0;
  // The result is passed on through the static: FindJunkPieceToPickup looks at it after each ray.
  // The state set below overrides what the piece was doing, so junk can be taken in mid-fall as
  // well as off the belt.
  s_pxGrabbedPiece = piece;
  piece->m_eJunkState = EJUNKSTATE_PREPARE_PICKUP;
  return 1;
}

void CScrapScrambleController::FindJunkPieceToPickup() {
  const float* head = NodePosition(m_pxCraneGrabber);
  // Zs come before junk: a visible one within 75 units horizontally is taken even if a piece lies
  // right under the crane. Height plays no part.
  for (CJunkZPickup& z : m_xZPickup) {
    if (!z.pxZPickupSprite || !z.pxZPickupSprite->nodeFlags.visible ||
        XZDistanceSquared(NodePosition(z.pxZPickupSprite), head) >= SCRAP_Z_REACH_SQUARED) continue;
    s_pxGrabbedSprite = &z;
    // Only marked here; UpdatePickups locks the crane and starts the beam later in the same
    // update.
    z.eState = EJUNKZPICKUPSTATE_FLOATUP_INIT;
    return;
  }
  if (!sector) return;
  // Three rays go straight down from the crane at x - 25, x and x + 25, so a piece slightly to one
  // side is still found. The search stops at the first ray that finds junk.
  for (float shift : {-SCRAP_RAY_SPREAD, 0.0f, SCRAP_RAY_SPREAD}) {
    float start[4] = {head[0] + shift, head[1], head[2], 1.0f};
    float down[4] = {0.0f, -SCRAP_RAY_LENGTH, 0.0f, 1.0f};
    TBSimRayTestParams params;
    bcSimRayTestParamsReset(&params);
    params.flags = SCRAP_RAY_FLAGS;
    params.maxCollisionsPerBody = 4;
    sector->CheckRayCollisions(start, down, &params, RayCollisionCallback, this, nullptr);
    if (s_pxGrabbedPiece) return;
  }
}

// --- The pieces ----------------------------------------------------------------------------------------

float CScrapScrambleController::SideAngle(const float* position) const {
  // The signed angle at the split between the line back along the belt and the line from the
  // position to the split. With the belt along (0, 0, -1) and the split at the origin, a piece at
  // (50, 0, 0) gives d = (-1, 0, 0), a dot of 0 and a side of -1, so the angle is +pi/2, meaning
  // right. At (-50, 0, 0) it is -pi/2, meaning left.
  float d[4];
  for (int k = 0; k < 3; ++k) d[k] = m_vConveyorSplitPoint[k] - position[k];
  d[1] = 0.0f;
  Normalise(d, d);
  d[1] = 0.0f;
  const float n[3] = {-m_vConveyorForwardMovement[0], -m_vConveyorForwardMovement[1], -m_vConveyorForwardMovement[2]};
  const float dot = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
  // Rounding can push the dot product just past 1 or -1, where acosf has no result, so those cases
  // are answered directly.
  float a = dot > 1.0f ? 0.0f : dot < -1.0f ? kPi : acosf(dot);
  // d × (0, 1, 0) = (-d.z, 0, d.x).
  const float side = n[0] * -d[2] + n[2] * d[0];
  if (side > 0.0f) a = -a;
  return a;
}

int CScrapScrambleController::BucketAt(const float* p) const {
  // A position counts once it has sunk to the height of the bucket's point and lies within 400
  // units of it horizontally. The good bucket is tested first and wins where the two areas
  // overlap.
  if (p[1] <= m_vGoodBucketPoint[1] && XZDistanceSquared(p, m_vGoodBucketPoint) < SCRAP_BUCKET_REACH_SQUARED) return 1;
  if (p[1] <= m_vBadBucketPoint[1] && XZDistanceSquared(p, m_vBadBucketPoint) < SCRAP_BUCKET_REACH_SQUARED) return 2;
  return 0;
}

void CScrapScrambleController::SwallowIn(int bucket) {
  CPropBase* prop = bucket == 1 ? m_pxGoodBucket : bucket == 2 ? m_pxBadBucket : nullptr;
  if (prop)
    if (CFAnimatingActorResource* actor = prop->AnimatingActor())
      actor->PlayAnim(bkStringLwrCRC("swallow", 0), EFANIMLOOPSTYLE_NONE, 0, 0.12f, 1.0f, 0.0f, nullptr);
  PlayLevelSound("s_swallow.wav");
}

int CScrapScrambleController::CheckPieceInBucket(CPropScrapJunkPiece* piece) {
  const int bucket = BucketAt(NodePosition(piece));
  if (!bucket) return 0;
  const bool good = bucket == 1;
  // The halo goes back to the free ones. The piece must forget it, or it would go on dragging a
  // halo that another piece may have taken.
  if (CFWorldNodeEffect* halo = piece->m_pxAttachedHaloEffect) {
    halo->nodeFlags.visible = 0;
    halo->nodeFlags.enabled = 0;
    piece->m_pxAttachedHaloEffect = nullptr;
  }
  const EPSEJunkPieceType type = piece->m_eJunkType;
  // Neutral junk is right in neither bucket: it brings no point and no bonus Z, but does not raise
  // the wrong-bucket flag either.
  const bool correct = (good && type == EPSEJUNKPIECE_TYPE_GOOD) || (!good && type == EPSEJUNKPIECE_TYPE_BAD);
  if (correct) {
    ++m_nNoOfCorrectDrops;
    if (good)
      ++m_nNoOfGoodBinDrops;
    else
      ++m_nNoOfBadBinDrops;
    PlayLevelSound(good ? "s_good_item.wav" : "s_bad_item.wav");
    // Each correct drop throws a bonus Z out of the bucket, from the place where the piece went
    // in.
    SetupPickup(NodePosition(piece), good ? 1 : 0);
    // Both bucket flags last until the next UpdateJunkPieces, which clears them before it looks at
    // the pieces.
    m_pxInfoFlags.boPieceInCorrectBucket = 1;
    CECScrapScrambleManager* info = m_pxEntityInfo;
    CFWorldNode* point = info ? (good ? info->goodBucketPoint.Node() : info->badBucketPoint.Node()) : nullptr;
    if (point) UtilSwitchOnEffectRecursive(point, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  } else if (!m_pxInfoFlags.boPieceInWrongBucket && type != EPSEJUNKPIECE_TYPE_NEUTRAL) {
    m_pxInfoFlags.boPieceInWrongBucket = 1;
  }
  static const char* const kTypeNames[3] = {"good", "bad", "neutral"};
  bkPrintf("CScrapScrambleController: a %s piece in the %s bucket (correct drops %d)\n",
           type >= EPSEJUNKPIECE_TYPE_GOOD && type <= EPSEJUNKPIECE_TYPE_NEUTRAL ? kTypeNames[type] : "neutral",
           good ? "good" : "bad", m_nNoOfCorrectDrops);
  SwallowIn(bucket);
  if (type != EPSEJUNKPIECE_TYPE_NEUTRAL) ++m_nNoofJunkPiecesInBins;
  // Frees the slot for DropJunkPiece. The piece is hidden and its body disabled in the next
  // UpdateJunkPieces, unless it is dropped again first.
  piece->m_eJunkState = EJUNKSTATE_NONE;
  return 1;
}

void CScrapScrambleController::UpdateJunkPieces() {
  m_pxInfoFlags.allFlags = 0;
  const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The first loop moves the states on; the second then places halos, tests the buckets and writes
  // belt speeds, so a speed chosen here reaches the body in the same update.
  for (CPropScrapJunkPiece* piece : m_pxJunkPiece) {
    if (!piece) continue;
    switch (piece->m_eJunkState) {
      case EJUNKSTATE_NONE:
        // The visible flag makes this a one-time step: a piece already put away is not disabled
        // again.
        if (piece->nodeFlags.visible) {
          piece->nodeFlags.visible = 0;
          piece->nodeFlags.enabled = 0;
          if (piece->body) bcBodyDisable(piece->body, 0, 0, 0);
        }
        break;
      case EJUNKSTATE_PREPARE_DROP:
        // Moved to the drop point before it is shown and its body enabled, so it does not appear
        // or collide where its last run ended.
        piece->TeleportToPoint(m_vConveyorStartPoint, nullptr, nullptr);
        piece->nodeFlags.visible = 1;
        piece->nodeFlags.enabled = 1;
        if (piece->body) {
          bcBodyEnable(piece->body, 0);
          SetBodyVelocity(piece, zero);
        }
        // From here the piece waits for its body's collision callback, which moves it on when it
        // lands.
        piece->m_eJunkState = EJUNKSTATE_DROP;
        break;
      case EJUNKSTATE_CONVEYOR_PREPARE_FORWARD:
        // Unlike the two sideways vectors, the forward one has unit length, so the speed is
        // applied here.
        for (int k = 0; k < 3; ++k) piece->m_vConveyorBeltMovement[k] = m_vConveyorForwardMovement[k] * m_fConveyorSpeed;
        piece->m_vConveyorBeltMovement[1] = 0.0f;
        piece->m_eJunkState = EJUNKSTATE_CONVEYOR_FORWARD;
        break;
      case EJUNKSTATE_CONVEYOR_FORWARD:
        // The split begins within 50 units of the split point, measured horizontally.
        if (XZDistanceSquared(NodePosition(piece), m_vConveyorSplitPoint) < SCRAP_SPLIT_REACH_SQUARED)
          piece->m_eJunkState = EJUNKSTATE_CONVEYOR_SPLIT;
        break;
      case EJUNKSTATE_CONVEYOR_SPLIT: {
        const float* side =
            piece->m_eJunkDirection == EPSEJUNKPIECE_DIRECTION_RIGHT ? m_vConveyorRightMovement : m_vConveyorLeftMovement;
        const float t = CFSystem::deltaTSeconds;
        // The speed swings gradually from forwards to sideways. At 60 updates a second a sixtieth
        // of the gap is closed each time: from (0, 0, -100) towards (100, 0, 0) the first step
        // gives about (1.7, 0, -98.3). The state has no exit of its own; a bucket or the crane
        // ends it.
        for (int k = 0; k < 3; ++k) piece->m_vConveyorBeltMovement[k] += (side[k] - piece->m_vConveyorBeltMovement[k]) * t;
        break;
      }
      case EJUNKSTATE_PREPARE_PICKUP:
        m_boDisableCraneMovement = 1;
        piece->m_eJunkState = EJUNKSTATE_PICKUP;
        // Must come before StartBeam, which starts the beam from this point.
        SetCraneGrabPoint();
        StartBeam(piece->nextTransform);
        break;
      case EJUNKSTATE_PICKUP: {
        float at[4];
        Copy4(at, m_vCraneGrabPoint);
        // Undoes the radius that SetCraneGrabPoint took off, so the beam starts at the magnet and
        // not at the piece's centre.
        at[1] += BodyRadius(piece);
        if (m_pxElectricityEffect) PlaceBeam(m_pxElectricityEffect, at);
        // The lock also tells the two halves of a pick-up apart: while it is set the piece is
        // still rising, and once it is cleared the piece hangs and the crane can move.
        if (m_boDisableCraneMovement) {
          SetBodyVelocity(piece, m_vGrabVelocity);
          // Height alone ends the rise. The bob angle is set to zero, so hanging starts exactly at
          // the grab point, without a jump.
          if (NodePosition(piece)[1] >= m_vCraneGrabPoint[1]) {
            m_boDisableCraneMovement = 0;
            SetBodyVelocity(piece, zero);
            m_fSinAngle = 0.0f;
          }
        } else {
          // Held: it bobs gently under the crane.
          m_fSinAngle += CFSystem::deltaT60ths * SCRAP_BOB_STEP;
          if (m_fSinAngle > 2.0f * kPi) m_fSinAngle -= 2.0f * kPi;
          float hang[4];
          Copy4(hang, m_vCraneGrabPoint);
          hang[1] += sinf(m_fSinAngle) * SCRAP_BOB_HEIGHT;
          // Placed afresh in each update, so the piece follows the grab point as the crane carries
          // it.
          piece->TeleportToPoint(hang, nullptr, nullptr);
        }
        break;
      }
      case EJUNKSTATE_GRABBER_CONVEYOR_CHECK:
        // Where the player let the piece fall replaces the direction its junk row gave it. An
        // angle of exactly 0 goes left, as it does for the Zs.
        piece->m_eJunkDirection = SideAngle(NodePosition(piece)) > 0.0f ? EPSEJUNKPIECE_DIRECTION_RIGHT : EPSEJUNKPIECE_DIRECTION_LEFT;
        piece->m_eJunkState = EJUNKSTATE_CONVEYOR_SPLIT;
        break;
      default:  // DROP, GRABBER_DROP: falling until the body lands
        break;
    }
  }
  for (CPropScrapJunkPiece* piece : m_pxJunkPiece) {
    if (!piece) continue;
    if (CFWorldNodeEffect* halo = piece->m_pxAttachedHaloEffect; halo && halo->nextTransform) {
      for (int k = 0; k < 3; ++k) halo->nextTransform->position[k] = NodePosition(piece)[k];
      halo->nextTransform->flags.dirtyTransform = 1;
    }
    if (piece->m_eJunkState != EJUNKSTATE_NONE) CheckPieceInBucket(piece);
    // A piece on the crane is left out, since its velocity belongs to the pull. For the others x
    // and z come from the belt and y is read back from the body, so gravity still makes them fall.
    // A falling piece has a belt speed of zero and so drops straight.
    if (piece->m_eJunkState != EJUNKSTATE_PICKUP && piece->body) {
      float v[4];
      bcBodyGetVelocity(piece->body, v, EBBODYSPACEREF_WORLD);
      v[0] = piece->m_vConveyorBeltMovement[0];
      v[2] = piece->m_vConveyorBeltMovement[2];
      SetBodyVelocity(piece, v);
    }
  }
}

// --- The bonus Zs -------------------------------------------------------------------------------------

void CScrapScrambleController::SetupPickup(const float* position, int direction) {
  const float at[4] = {position[0], position[1] + SCRAP_Z_RAISE, position[2], 1.0f};
  // A Z from the good bucket (direction 1) flies towards -x and one from the bad bucket towards
  // +x, both at 120 sideways and 300 upwards.
  const float velocity[4] = {direction == 1 ? -SCRAP_Z_SIDE_SPEED : SCRAP_Z_SIDE_SPEED, SCRAP_Z_UP_SPEED, 0.0f, 1.0f};
  CJunkZPickup& slot = m_xZPickup[m_nCurrentPickup];
  // The slot's older Z may be on the crane: the crane lets it go, or it would stay locked waiting for it.
  LoseZ(slot);
  // May be null when no pickup could be thrown; the slot then stays empty and UpdatePickups skips
  // it.
  slot.pxZPickupSprite = ThrowBonusZ(at, velocity);
  slot.eState = EJUNKZPICKUPSTATE_NONE;
  slot.movingLeft = 0;
  slot.m_noCollisionTimer = SCRAP_Z_NO_COLLISION_TIME;
  if (slot.pxZPickupSprite) {
    // Collisions are ignored for the first half second, so the Z gets clear of the bucket it is
    // thrown from.
    slot.pxZPickupSprite->m_boIgnoreAllCollision = 1;
    slot.pxZPickupSprite->m_bCanPickup = 0;
  }
  // The slots are used in turn, so a new Z takes the place of the oldest one.
  m_nCurrentPickup = (m_nCurrentPickup + 1) % SCRAP_NOOF_PICKUPS;
}

void CScrapScrambleController::LoseZ(CJunkZPickup& z) {
  z.pxZPickupSprite = nullptr;
  z.eState = EJUNKZPICKUPSTATE_NONE;
  // The crane holds the slot, not the sprite, so the test still works after the sprite is cleared
  // above. Losing another slot's Z must not switch off the beam or unlock the crane.
  if (s_pxGrabbedSprite != &z) return;
  s_pxGrabbedSprite = nullptr;
  StopBeam();
  m_boDisableCraneMovement = 0;
}

void CScrapScrambleController::UpdatePickups() {
  const float dt = CFSystem::deltaTSeconds;
  for (CJunkZPickup& z : m_xZPickup) {
    CRefPointSpritePickup* sprite = z.pxZPickupSprite;
    if (!sprite) continue;
    // A Z whose lifetime ran out is back in the manager's pool, hidden: the slot lets it go (and the
    // crane with it) rather than drive a pickup that may already be thrown again elsewhere.
    if (!sprite->nodeFlags.visible) {
      LoseZ(z);
      continue;
    }
    z.m_noCollisionTimer -= dt;
    if (z.m_noCollisionTimer <= 0.0f) sprite->m_boIgnoreAllCollision = 0;
    CFMovingTransform* moving =
        sprite->transform && sprite->transform->flags.moving ? sprite->movingTransform : nullptr;
    switch (z.eState) {
      case EJUNKZPICKUPSTATE_NONE:
        // The throw is left to the pickup's own motion until it comes to rest. Then its side is
        // chosen once, by the same angle as for junk, and it starts to ride the belt.
        if (!sprite->m_bMoving) {
          sprite->m_boIgnoreCollisionBounce = 1;
          z.movingLeft = SideAngle(NodePosition(sprite)) <= 0.0f;
          sprite->m_bMoving = 1;
          z.eState = EJUNKZPICKUPSTATE_CONVEYOR;
        }
        break;
      case EJUNKZPICKUPSTATE_CONVEYOR: {
        if (moving) {
          // Only x follows the belt's side and z is held at 0, while y is left as it is. At a belt
          // speed of 100 this is 1.25 units per sixtieth.
          moving->velocityPer60th[0] = (z.movingLeft ? m_vConveyorLeftMovement : m_vConveyorRightMovement)[0] * SCRAP_Z_BELT_SCALE;
          moving->velocityPer60th[2] = 0.0f;
        }
        // A Z that rides into a bucket is lost: its life is cut to almost nothing and the slot
        // emptied, without adding to m_nBonusZs.
        if (const int bucket = BucketAt(NodePosition(sprite))) {
          SwallowIn(bucket);
          sprite->m_lifeTime = SCRAP_Z_LIFE_END;
          if (s_pxGrabbedSprite == &z) s_pxGrabbedSprite = nullptr;
          z.pxZPickupSprite = nullptr;
        }
        break;
      }
      case EJUNKZPICKUPSTATE_FLOATUP_INIT:
        // The crane stays locked until the Z is collected or lost; LoseZ covers the second case.
        m_boDisableCraneMovement = 1;
        z.eState = EJUNKZPICKUPSTATE_FLOATUP;
        SetCraneGrabPoint();
        StartBeam(sprite->nextTransform);
        sprite->m_bMoving = 0;
        break;
      case EJUNKZPICKUPSTATE_FLOATUP: {
        float at[4];
        Copy4(at, m_vCraneGrabPoint);
        at[1] += SCRAP_BEAM_RAISE;
        if (m_pxElectricityEffect) PlaceBeam(m_pxElectricityEffect, at);
        if (moving)
          for (int k = 0; k < 3; ++k) moving->velocityPer60th[k] = m_vGrabVelocity[k] * SCRAP_Z_FLOAT_SCALE;
        // Collected from 10 units below the grab point upwards, so the Z need not reach the point
        // exactly.
        if (NodePosition(sprite)[1] >= m_vCraneGrabPoint[1] - SCRAP_Z_COLLECT_BELOW) {
          CGameMode_World* level = g_globalData.m_pxCurrentLevel;
          if (CFWorldNode* collected = level ? (CFWorldNode*)level->FindNode("EFE_PickupCollected", nullptr, 1) : nullptr) {
            float p[4];
            Copy4(p, NodePosition(sprite));
            UtilSwitchOnEffectRecursive(collected, p, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
          }
          const _TFEPickupPSD* settings = sprite->PickupInfo();
          if (settings && settings->collectedSound.attributeCRC)
            if (CSFXManager* sounds = LevelSounds()) {
              float p[4];
              Copy4(p, NodePosition(sprite));
              sounds->PlaySound(settings->collectedSound.attributeCRC, 255, p, 0, 300.0f, 3000.0f);
            }
          // The pickup is left to run out by itself. The slot and the crane let go of it now, so
          // the next update does not treat it as a lost Z.
          sprite->m_lifeTime = SCRAP_Z_LIFE_END;
          z.pxZPickupSprite = nullptr;
          s_pxGrabbedSprite = nullptr;
          StopBeam();
          m_boDisableCraneMovement = 0;
          ++m_nBonusZs;
        }
        break;
      }
    }
  }
}

// --- Results ------------------------------------------------------------------------------------------

namespace {

// The mode's calls: the instructions page, then the results page, which decides the outcome.
void MiniGameCallback(EMINIGAMECALLBACKREASON i_eReason, void* i_pContext) {
  CScrapScrambleController* self = static_cast<CScrapScrambleController*>(i_pContext);
  // Done on each call, whatever the reason, so the player's update is off for the instructions as
  // well as for the results.
  if (CGameMode_World* level = g_globalData.m_pxCurrentLevel) level->m_uUpdateFlags.boPlayer = 0;
  CGameMode_MiniGame* mode = self ? self->m_pxWorld : nullptr;
  if (!mode) return;
  if (i_eReason == EMINIGAMECALLBACKREASON_BEGIN) {
    mode->SetResultMessage(bkStringCRC("SCRAP_SCRAMBLE_TITLE", 0));
    mode->SetInstructions(bkStringCRC("SCRAP_SCRAMBLE_INSTRUCTIONS", 0));
  } else if (i_eReason == EMINIGAMECALLBACKREASON_RESULTS) {
    CECScrapScrambleManager* info = self->m_pxEntityInfo;
    // Reaching the target exactly is a win. Only correct drops count towards it, not the bonus Zs.
    if (CScrapScrambleController::m_nNoOfCorrectDrops >= CScrapScrambleController::m_nTargetDrops) {
      if (info && info->completedActions) {
        // The list is reset before it runs, so that one already executed starts from its
        // beginning.
        frResetActionList(info->completedActions);
        frExecCompleteActionList(info->completedActions);
      }
      mode->AddResultEntry(bkStringCRC("SCRAP_SCRAMBLE_WIN_NOOFOBJECTS", 0), (float)CScrapScrambleController::m_nNoOfCorrectDrops, 0);
      mode->AddResultEntry(bkStringCRC("SCRAP_SCRAMBLE_WIN_BONUS_Z", 0), (float)self->m_nBonusZs, 0);
      mode->SetCarryOnMessage(bkStringCRC("SCRAP_SCRAMBLE_WIN_MSG", 0));
      // Each correct drop and each collected Z is worth one point: 12 drops and 3 Zs give 15.
      mode->SetZPoints(CScrapScrambleController::m_nNoOfCorrectDrops + self->m_nBonusZs);
    } else {
      if (info && info->failedActions) {
        frResetActionList(info->failedActions);
        frExecCompleteActionList(info->failedActions);
      }
      mode->SetCarryOnMessage(bkStringCRC("SCRAP_SCRAMBLE_FAIL_MSG1", 0));
      // A loss pays nothing, so Zs collected during the game are forfeited.
      mode->SetZPoints(0);
    }
  }
}

}  // namespace
