// The asteroids mini-game's controller (see the header).
#include "CAsteroidsController.h"

#include <math.h>
#include <string.h>

#include "CAsteroidsTurret.h"
#include "Effects/CFxAsteroidsShield.h"
#include "Game/CGameMode_MiniGame.h"
#include "Effects/Graphics.h"
#include "Effects/RefPointSprite.h"
#include "qexp_RefPointSprite.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/frResetActionList.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_AsteroidItemData.h"
#include "qexp_AsteroidsController.h"
#include "qexp_AsteroidsControllerHeader.h"

// --- Tuning ---
const float ASTEROIDSCONTROLLER_SHIELD_FLASH_SPEED_MUL = 2.0f;
// Share of an item's full size gained per second. With a speed multiplier of 1 an item grows from
// nothing to fScale in about 3.3 seconds (1 / 0.3).
const float ASTEROIDSCONTROLLER_SCALE_UP_SPEED = 0.3f;
// How far towards the viewer MoveItems pushes a model's children that are not button sprites; the
// sprites use m_fAsteroidDecalOffset instead.
const float ASTEROIDSCONTROLLER_EFFECT_OFFSET = 250.0f;
// Bounds in radians per second; SpawnItem draws a speed between them for the item's tumbling.
const float ASTEROIDSCONTROLLER_ASTEROID_SPIN_SPEED_MIN = 1.0f;
const float ASTEROIDSCONTROLLER_ASTEROID_SPIN_SPEED_MAX = 4.0f;
// Seconds after the last item is gone before a cleared schedule wins.
static const float ASTEROIDS_CLEARED_DELAY = 2.0f;
// Half the distance between two lanes.
static const float ASTEROIDS_LANE_HALF_WIDTH = 250.0f;
// Set on the time survived, so the test never fires again and no further row is released.
static const float ASTEROIDS_TIME_SPENT = -100000000.0f;
static const float ASTEROIDS_SOUND_MIN_RANGE = 300.0f, ASTEROIDS_SOUND_MAX_RANGE = 3000.0f;
// The unlockable set when the game is loaded ("Asteroids Easy Option").
static const int EUNLOCKABLE_MINIGAME_ASTEROID_EASY = 48;
static const float kPi = 3.14159265f;

// These four values are static, so they are shared by the whole class and outlive a controller.
// PostLoadFixup must set them again for a new game, or the health and time of the last one would
// carry over.
float CAsteroidsController::ms_fStationHealth = 0.0f;
float CAsteroidsController::ms_fMaxStationHealth = 0.0f;
float CAsteroidsController::ms_fTimeRemaining = 0.0f;
float CAsteroidsController::ms_fGameDuration = 0.0f;

namespace {

/// The kernel's random state, one draw: 0 to 32767.
unsigned int DrawRandom() {
  // A linear congruential step on the kernel's shared state, so a draw here also changes what
  // other users of bHoldRand get next. The result is taken from the upper bits because the low
  // bits of such a generator repeat quickly. From a state of 0 the new state is 2531011 and the
  // draw is 38.
  bHoldRand = bHoldRand * 214013u + 2531011u;
  return (bHoldRand >> 16) & 0x7FFFu;
}

void PlayLevelSound(const char* name) {
  // With no current level or no sound manager the sound is skipped silently, so callers need no
  // check of their own.
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_pxSFXManager)
    level->m_pxSFXManager->PlaySound(bkStringCRC(name, 0), 255, nullptr, 0, ASTEROIDS_SOUND_MIN_RANGE,
                                     ASTEROIDS_SOUND_MAX_RANGE);
}

/// 1 for a node of the placed sprite's class or one derived from it.
int IsRefPointSpriteNode(const CFWorldNode* node) {
  // Tests the class enum and the parent classes instead of casting, and gives 0 for a null node or
  // a node without a class, so SpriteChild and MoveItems can pass children unchecked.
  const CFEntityClass* c = node ? node->entityClass : nullptr;
  return c && (c->classEnum == EFENTITYCLASSID_REF_POINT_SPRITE || c->HasParentClass(EFENTITYCLASSID_REF_POINT_SPRITE));
}

/// The model's first child when it is a button sprite.
CFWorldNode* SpriteChild(CFWorldNode* model) {
  // Looks at the first child alone: a button sprite placed later in the child list is not found
  // here.
  CFWorldNode* child = model ? model->children : nullptr;
  return IsRefPointSpriteNode(child) ? child : nullptr;
}

/// The button sprite made (at once, when its texture is in memory) and shown at the frame.
void RefPointSpriteCreate(CFWorldNode* node, int frame) {
  if (CRefPointSprite* sprite = dynamic_cast<CRefPointSprite*>(node)) {
    sprite->CreateSprite(frame);
    sprite->SetFrameOffset(frame);
  }
}

// Scales the three axes alike. The dirty flag has to go with the change, as it marks the transform
// as altered.
void SetScale(CFTransform* t, float s) {
  if (!t) return;
  t->scale[0] = t->scale[1] = t->scale[2] = s;
  t->flags.dirtyTransform = 1;
}

void PlaceAt(CFWorldNode* node, const float* p) {
  // Writes to the next transform, not the current one, and does nothing for a node that has none.
  if (!node || !node->nextTransform) return;
  for (int k = 0; k < 3; ++k) node->nextTransform->position[k] = p[k];
  node->nextTransform->position[3] = 1.0f;
  node->nextTransform->flags.dirtyTransform = 1;
}

// Declared early because PostLoadFixup hands it to the mode, while its body further down needs the
// class members.
void MiniGameCallback(EMINIGAMECALLBACKREASON i_eReason, void* i_pContext);

// Relies on the enum order: the types from cross to bomb must stay contiguous, with the bonus
// craft outside that range. RemoveDestroyedItems picks its sound and explosion by this test.
bool IsRegularOrHazard(EPSEAsteroidType t) { return t >= EPSEASTEROID_TYPE_CROSS && t <= EPSEASTEROID_TYPE_BOMB; }

}  // namespace

CAsteroidsController::CAsteroidsController()
    : TGameNode<CFWorldNodeDataTable>("CAsteroidsController", kGameFamilyAdvanced),
      CFResourceClient(),
      m_pxVisibleItemList(nullptr),
      m_pxWorld(nullptr),
      m_pxTurret(nullptr),
      m_pxItemInfo(nullptr),
      m_qPlaneTilt{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxShieldBar(nullptr),
      m_nCurrentRow(0),
      m_fTimeProgressed(0.0f),
      m_fPlaneAngle(0.0f),
      m_fPlaneOffset(0.0f),
      m_fAsteroidSpeed(0.0f),
      m_fInitialDistance(0.0f),
      m_fBombExplosionRadiusSquared(0.0f),
      m_fAsteroidDecalOffset(0.0f),
      m_fAsteroidHitRadius(150.0f),
      m_fShieldOverlayOriginalWidth(0.0f),
      m_fLastAsteroidEndDelayTimer(0.0f),
      m_uAccumulatedZPoints(0),
      m_uScoredUFOs(0),
      m_uScoredSatellites(0),
      m_uScoredRockets(0),
      m_boLastAsteroidSpawned(0),
      m_boWon(0),
      m_pxShield(nullptr),
      m_pxCurrentActionList(nullptr),
      m_boRegistered(0) {
  // Clears the pools, so that entries have a null model and count as unused until Load fills them.
  memset(m_axItems, 0, sizeof m_axItems);
  memset(m_boBadTypeLogged, 0, sizeof m_boBadTypeLogged);
  m_pxInfoFlags.allFlags = 0;
  ms_fGameDuration = 0.0f;
  // Asks for the per-frame update; the game's clock, rows and items advance nowhere else.
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  // The node owns itself: the resource handler's references never delete it.
  AddRef();
}

CAsteroidsController::~CAsteroidsController() {}

CECAsteroidsController* CAsteroidsController::Info() const {
  // Null when the node's entity class is of another kind, which is why callers test the result or
  // fall back to defaults such as a speed multiplier of 1.
  return dynamic_cast<CECAsteroidsController*>(CFWorldNodeDataTable::entityClass);
}

// --- Loading ------------------------------------------------------------------------------------------

void CAsteroidsController::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeDataTable::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // The setup below belongs to the first fixup pass; running it again on a later pass would reset
  // the clock, score and health.
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  m_pxWorld = dynamic_cast<CGameMode_MiniGame*>(i_pxWorld);
  // Passes this controller as the context pointer that MiniGameCallback casts back to get at the
  // scores and the result.
  if (m_pxWorld) m_pxWorld->SetCallback(MiniGameCallback, this);
  CECAsteroidsController* info = Info();
  if (!info) {
    bkPrintf("CAsteroidsController: node %08x has no \"Asteroids Controller\" class\n", CFWorldNodeDataTable::crc);
    return;
  }
  m_pxShield = dynamic_cast<CFxAsteroidsShield*>(info->shield.Node());
  ms_fGameDuration = ms_fTimeRemaining = info->gameDuration;
  // Degrees to radians: a tilt of 90 gives 90 / 360 * 2 * pi, about 1.571. The quaternion on the
  // next line turns by the negated angle, and MoveItems uses it to take flat positions into the
  // world.
  m_fPlaneAngle = info->asteroidPlaneTilt / 360.0f * 2.0f * kPi;
  bmVanillaQuatZRotation(m_qPlaneTilt, -m_fPlaneAngle);
  m_fPlaneOffset = info->asteroidPlaneZOffset;
  m_fAsteroidSpeed = info->asteroidSpeed;
  m_fInitialDistance = info->initialDistance;
  // Kept squared so that ExplodeBombs can compare squared distances without a square root: a
  // radius of 600 is stored as 360000.
  m_fBombExplosionRadiusSquared = info->bombExplosionRadius * info->bombExplosionRadius;
  m_fAsteroidDecalOffset = info->asteroidDecalOffset;
  m_fAsteroidHitRadius = info->asteroidHitRadius;
  m_fLastAsteroidEndDelayTimer = m_fTimeProgressed = 0.0f;
  m_nCurrentRow = 0;
  // Health is a count of hits held as a float: MoveItems takes 1 off for an arriving item that is
  // not a bonus, and Update ends the game at 0 or below.
  ms_fStationHealth = ms_fMaxStationHealth = (float)info->stationHealth;
  m_uAccumulatedZPoints = m_uScoredUFOs = m_uScoredSatellites = m_uScoredRockets = 0;
  m_pxTurret = dynamic_cast<CAsteroidsTurret*>(info->turret.Node());
  // The turret needs this back pointer to search the visible items for a laser hit and to read the
  // hit radius. Without it DetectLaserHit finds nothing.
  if (m_pxTurret) {
    m_pxTurret->m_pxAsteroidsController = this;
    m_pxTurret->m_fPlaneAngle = m_fPlaneAngle;
  }
  const CFWorldNodeCamera* camera = dynamic_cast<CFWorldNodeCamera*>(info->camera.Node());
  CFCameraContext* context = i_pxWorld ? i_pxWorld->cameraContext : nullptr;
  // The view changes only if the node, its camera and the world's camera context are all there;
  // otherwise the active camera stays as it is.
  if (camera && camera->camera && context) context->SetActiveCamera(camera->camera, EFCHANGETYPE_NONE, 1.0f);
  m_pxItemInfo = dynamic_cast<CFWorldNodeDataTable*>(info->items.Node());
  m_pxShieldBar = dynamic_cast<CFWorldNodeTextureOverlay*>(info->shieldBar.Node());
  m_fShieldOverlayOriginalWidth = m_pxShieldBar ? m_pxShieldBar->size[0] : 0.0f;
  m_pxCurrentActionList = nullptr;
  if (g_globalData.m_pxGameProgress) g_globalData.m_pxGameProgress->SetUnlockable(EUNLOCKABLE_MINIGAME_ASTEROID_EASY, 1);
}

void CAsteroidsController::PreShutdown(int passNumber) {
  // Dropped before the base class shuts down, so that item lookups from here on return null and do
  // not follow a pointer to the table.
  m_pxItemInfo = nullptr;
  CFWorldNodeDataTable::PreShutdown(passNumber);
}

void CAsteroidsController::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                   unsigned int localPackageCRC) {
  CFWorldNodeDataTable::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  SetClientCRC(CFWorldNodeDataTable::crc);
  // Guards against registering twice: both this controller's own mark and the client's registered
  // flag must be clear.
  if (!m_boRegistered && !clientFlags.registered) {
    fRegisterResourceClientEx(this, worldPtr, globalPackageCRC, localPackageCRC, EFDEPLOYLOCATION_SECTOR, 0);
    m_boRegistered = 1;
  }
}

void CAsteroidsController::UnregisterResourceClients() {
  // Unregisters only what was registered, and only while the resource handler still exists. The
  // mark is cleared either way, so a later registration can go ahead.
  if (m_boRegistered && feResourceHandler && clientFlags.registered) feResourceHandler->UnregisterClient(this);
  m_boRegistered = 0;
  CFWorldNodeDataTable::UnregisterResourceClients();
}

CECAsteroidItemData* CAsteroidsController::GetItemDataForItemType(EPSEAsteroidType eType) const {
  if (!m_pxItemInfo || !m_pxItemInfo->rows) return nullptr;
  // A linear search in which the first row of the wanted type wins. Rows of another class fail the
  // cast and are passed over; null means that the type has no row.
  for (int i = 0; i < m_pxItemInfo->noofRows; ++i) {
    CECAsteroidItemData* row = dynamic_cast<CECAsteroidItemData*>(m_pxItemInfo->rows[i]);
    if (row && row->item == eType) return row;
  }
  return nullptr;
}

CFWorldNode* CAsteroidsController::GetItemForItemType(EPSEAsteroidType eType) const {
  CECAsteroidItemData* row = GetItemDataForItemType(eType);
  return row ? row->objectModel.Node() : nullptr;
}

CFWorldNode* CAsteroidsController::ReplicateItemForItemType(EPSEAsteroidType eType) {
  CFWorldNode* model = GetItemForItemType(eType);
  if (!model) return nullptr;
  // A controller outside any sector has nowhere to put copies.
  if (!CFWorldNodeDataTable::sector) return nullptr;
  // The copy is attached in the controller's own sector, hence the sector test above. A failed
  // copy comes back as null and leaves its pool entry without a model.
  CFWorldNode* copy = model->ReplicateNode(model, CFWorldNodeDataTable::sector, EFWORLDNODEATTACH_SIBLING, "CopyOf", 1, 0);
  if (copy) UtilSetFinishedRecursive(copy, 1);
  return copy;
}

int CAsteroidsController::Load(_TBPackageIndex* pakIndex) {
  // The client's own load comes first; if it fails, the pools are left untouched.
  if (!CFResourceClient::Load(pakIndex)) return 0;
  for (int type = 0; type < ASTEROIDS_NOOF_TYPES; ++type) {
    const EPSEAsteroidType eType = (EPSEAsteroidType)type;
    CECAsteroidItemData* row = GetItemDataForItemType(eType);
    for (int entry = 0; entry < ASTEROIDS_ITEMS_PER_TYPE; ++entry) {
      TITEM* item = &m_axItems[type][entry];
      item->eType = eType;
      item->boUsed = item->boDestroyed = 0;
      // Entry 0 flies the level's own model and entries 1 to 3 fly copies of it. Unload depends on
      // this split when it decides what to delete.
      item->pxItem = entry == 0 ? GetItemForItemType(eType) : ReplicateItemForItemType(eType);
      if (!item->pxItem) continue;
      // Pool models stay hidden until SpawnItem shows them.
      item->pxItem->ShowNode(0);
      // Without a data row the item counts as no bonus and is worth no points, so its arrival
      // would cost the station health.
      item->boBonusItem = row ? (unsigned char)(row->bonusItem != 0) : 0;
      item->ucZPoints = row ? row->bonusItemZPoints : 0;
      // Remembers the model's authored size, because SpawnItem sets the scale to zero and
      // MoveItems needs the value to grow back to. A model with no transform counts as 1.
      item->fScale = item->pxItem->transform ? item->pxItem->transform->scale[0] : 1.0f;
      if (CFWorldNode* sprite = SpriteChild(item->pxItem)) RefPointSpriteCreate(sprite, GetFrameNumberFromAsteroidType(eType));
    }
    // A type without a model has no pool entries: its rows spawn nothing (the free-entry search skips
    // entries with no model).
    if (!m_axItems[type][0].pxItem && !m_boBadTypeLogged[type]) {
      bkPrintf("CAsteroidsController: no item model for asteroid type %d; its rows spawn nothing\n", type);
      m_boBadTypeLogged[type] = 1;
    }
  }
  UpdateTimer();
  return 1;
}

void CAsteroidsController::Unload() {
  for (int type = 0; type < ASTEROIDS_NOOF_TYPES; ++type)
    for (int entry = 1; entry < ASTEROIDS_ITEMS_PER_TYPE; ++entry) {
      TITEM* item = &m_axItems[type][entry];
      if (item->pxItem) item->pxItem->Delete();
      item->pxItem = nullptr;
    }
  // The list links entries whose models have just been deleted, so it has to be emptied with them.
  m_pxVisibleItemList = nullptr;
  CFResourceClient::Unload();
}

// --- Items ----------------------------------------------------------------------------------------------

TITEM* CAsteroidsController::GetFreeItemOfType(EPSEAsteroidType eType) {
  // The cast to unsigned also turns a negative type into a large number, so one comparison rejects
  // both ends of the range.
  if ((unsigned int)eType >= ASTEROIDS_NOOF_TYPES) return nullptr;
  for (TITEM& item : m_axItems[eType])
    if (!item.boUsed && item.pxItem) return &item;
  return nullptr;
}

EPSEAsteroidType CAsteroidsController::GetRegularAsteroidTypeFromNumber(unsigned char n) {
  // Numbers 0 to 3 map straight to the four button types. Above that the result is the end marker,
  // not a type that can fly.
  return n <= 3 ? (EPSEAsteroidType)n : EPSEASTEROID_TYPE_NOOF_ENTRIES;
}

int CAsteroidsController::GetFrameNumberFromAsteroidType(EPSEAsteroidType eType) {
  // Cross shares frame 0 with the types not named here, such as the bonus craft.
  switch (eType) {
    case EPSEASTEROID_TYPE_CIRCLE: return 1;
    case EPSEASTEROID_TYPE_SQUARE: return 2;
    case EPSEASTEROID_TYPE_TRIANGLE: return 3;
    case EPSEASTEROID_TYPE_BOMB: return 4;
    default: return 0;
  }
}

void CAsteroidsController::UpdateTimer() {
  // With a duration of 90 and 12.5 seconds progressed, 77.5 remain.
  ms_fTimeRemaining = ms_fGameDuration - m_fTimeProgressed;
  // Once the time is survived the progress is parked far below zero: nothing remains, not 10^8 s.
  if (ms_fTimeRemaining < 0.0f || m_fTimeProgressed < 0.0f) ms_fTimeRemaining = 0.0f;
}

void CAsteroidsController::StartExplosion(const float* i_vPos, int i_boBig) {
  CECAsteroidsController* info = Info();
  CEffectManager* effects = g_globalData.m_pxEffectManager;
  if (!info || !effects) return;
  CFWorldNode* effect = i_boBig ? info->bigExplosion.Node() : info->normalExplosion.Node();
  effects->StartEffect(effect, i_vPos, nullptr, nullptr, 0, 0, 1, 0);
}

void CAsteroidsController::SpawnItem(TITEM* item, unsigned char ucSpawnPosition) {
  item->boDestroyed = 0;
  item->boUsed = 1;
  // Lanes 0, 1, 2 and 3 become -750, -250, 250 and 750: for lane 2, (2 * 2 - 3) * 250 = 250.
  // SplitCracks inverts this formula, so the two must change together.
  const float lane = (2.0f * (float)ucSpawnPosition - 3.0f) * ASTEROIDS_LANE_HALF_WIDTH;
  // The item starts at the initial distance and its negative y speed brings it down to 0, where
  // the station is.
  const float flat[4] = {0.0f, m_fInitialDistance, lane, 1.0f}, velocity[4] = {0.0f, -m_fAsteroidSpeed, 0.0f, 1.0f};
  memcpy(item->vFlatPosition, flat, sizeof flat);
  memcpy(item->vFlatVelocity, velocity, sizeof velocity);
  CFWorldNode* model = item->pxItem;
  model->ShowNode(1);
  float axis[4];
  // Maps a draw of 0 to 32767 onto -1 to 1, since the factor is 2 / 32767.
  for (int k = 0; k < 3; ++k) axis[k] = (float)DrawRandom() * 6.103702e-5f - 1.0f;
  axis[3] = 0.0f;
  const float l = sqrtf(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // Scales the axis to unit length, as the spin quaternion in MoveItems requires. If the three
  // draws give a zero vector the axis stays zero, and the item does not turn.
  for (int k = 0; k < 3; ++k) item->qAngularVelocity[k] = l > 0.0f ? axis[k] / l : 0.0f;
  // The last factor is 1 / 32767, so a draw near the middle, 16384, gives about 1 + 3 * 0.5 = 2.5
  // radians per second.
  item->qAngularVelocity[3] = ASTEROIDSCONTROLLER_ASTEROID_SPIN_SPEED_MIN +
                              (ASTEROIDSCONTROLLER_ASTEROID_SPIN_SPEED_MAX - ASTEROIDSCONTROLLER_ASTEROID_SPIN_SPEED_MIN) *
                                  (float)DrawRandom() * 3.051851e-5f;
  if (model->transform) model->transform->flags.allFlags |= FTRANSFORMFLAG_SCALE;
  if (model->nextTransform) model->nextTransform->flags.allFlags |= FTRANSFORMFLAG_SCALE;
  // Both transforms start at zero, whatever size the model's last flight left, and MoveItems then
  // grows the item in.
  SetScale(model->nextTransform, 0.0f);
  SetScale(model->transform, 0.0f);
  item->pxItemButtonDecal = nullptr;
  CECAsteroidsController* info = Info();
  // Button asteroids take the tuned number of hit points; the other types fall to a single point
  // of damage.
  const bool regular = item->eType <= EPSEASTEROID_TYPE_TRIANGLE;
  item->wHitPoints = (short)(regular && info ? info->asteroidHitPoints : 1);
  UtilSwitchOnEffectRecursive(model, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  if (CFWorldNode* sprite = SpriteChild(model)) {
    // Shown again here because RemoveDestroyedItems hid the sprite when this entry last flew.
    sprite->ShowNode(1);
    RefPointSpriteCreate(sprite, GetFrameNumberFromAsteroidType(item->eType));
  }
  // Pushed at the head of the list. A loop already walking the list does not meet the new item,
  // which lets SplitCracks spawn while it iterates.
  item->pxNextVisible = m_pxVisibleItemList;
  m_pxVisibleItemList = item;
}

// --- The frame ----------------------------------------------------------------------------------------

void CAsteroidsController::StartActionList(CFActionListEntry* list) {
  // One list runs at a time, and a request made meanwhile is dropped, not queued. Update clears
  // the pointer when the running list reports that it is done.
  if (!list || m_pxCurrentActionList) return;
  frResetActionList(list);
  m_pxCurrentActionList = list;
}

void CAsteroidsController::EndWithResult(int won) {
  // Stored before the mode is told, because the results callback reads m_boWon to choose the
  // message and the points.
  m_boWon = won;
  bkPrintf("CAsteroidsController: the game is %s (station health %d, %u Z points)\n", won ? "won" : "lost",
           (int)ms_fStationHealth, m_uAccumulatedZPoints);
  if (m_pxWorld) m_pxWorld->EndGame(0, nullptr, 0);
  CECAsteroidsController* info = Info();
  CFActionListEntry* list = info ? (won ? info->completedActions : info->failedActions) : nullptr;
  if (list) {
    // Reset and then run to completion at once, unlike the lists that StartActionList spreads over
    // frames through Update.
    frResetActionList(list);
    frExecCompleteActionList(list);
  }
}

void CAsteroidsController::ReleaseRows() {
  // Several rows may be released in one frame. The loop stops at the first row whose time has not
  // come, so rows must be in order of release time: an early row placed behind a late one waits
  // for it.
  while (m_nCurrentRow < noofRows && rows) {
    const CECAsteroidsControllerHeader* row = dynamic_cast<CECAsteroidsControllerHeader*>(rows[m_nCurrentRow]);
    if (row && !(m_fTimeProgressed > row->releaseTime)) break;
    // Advanced before the row is used, which is why the message below prints m_nCurrentRow - 1. A
    // row of another class is stepped over without waiting for its time.
    ++m_nCurrentRow;
    if (row) {
      const unsigned int type = (unsigned int)row->asteroidType;
      if (type >= ASTEROIDS_NOOF_TYPES) {
        // A type from the world data outside the pools: the row is skipped.
        if (!m_boBadTypeLogged[ASTEROIDS_NOOF_TYPES]) {
          bkPrintf("CAsteroidsController: schedule row %d has asteroid type %u outside 0..8; skipped\n",
                   m_nCurrentRow - 1, type);
          m_boBadTypeLogged[ASTEROIDS_NOOF_TYPES] = 1;
        }
      } else if (TITEM* item = GetFreeItemOfType((EPSEAsteroidType)type)) {
        // If the type's four entries are all in flight the row spawns nothing, and it is not tried
        // again.
        SpawnItem(item, row->spawnPosition);
      }
    }
    // Set once the schedule is used up; Update then waits for the visible list to empty before it
    // starts the cleared delay.
    if (m_nCurrentRow >= noofRows) m_boLastAsteroidSpawned = 1;
  }
}

void CAsteroidsController::ExplodeBombs() {
  for (TITEM* bomb = m_pxVisibleItemList; bomb; bomb = bomb->pxNextVisible) {
    // Reacts to bombs whose hit points are gone. A bomb that reaches the station still has its
    // point and is removed without this blast.
    if (bomb->eType != EPSEASTEROID_TYPE_BOMB || bomb->wHitPoints > 0) continue;
    for (TITEM* other = m_pxVisibleItemList; other; other = other->pxNextVisible) {
      if (other == bomb) continue;
      float d2 = 0.0f;
      for (int k = 0; k < 3; ++k) {
        const float d = other->vFlatPosition[k] - bomb->vFlatPosition[k];
        d2 += d * d;
      }
      // Distances are taken in the flat frame. Two items in neighbouring lanes at the same y are
      // 500 apart, so 250000 squared: a radius of 600 (360000) catches them, one of 400 (160000)
      // does not.
      if (d2 < m_fBombExplosionRadiusSquared) {
        other->boDestroyed = 1;
        // Zero hit points matter as well as the destroyed mark: they make a large crack caught in
        // the blast split in SplitCracks, and a bomb further down the list go off in this same
        // pass.
        other->wHitPoints = 0;
      }
    }
  }
}

void CAsteroidsController::SplitCracks() {
  for (TITEM* crack = m_pxVisibleItemList; crack; crack = crack->pxNextVisible) {
    // Splits a crack that was shot or caught in a blast. One that reaches the station keeps its
    // hit points and does not split.
    if (crack->eType != EPSEASTEROID_TYPE_LARGE_CRACK || crack->wHitPoints > 0) continue;
    for (int i = 0; i < 3; ++i) {
      // The top two bits of the draw give 0 to 3. Adding i and wrapping at 4 makes the three
      // pieces differ in type: r = 2 gives types 2, 3 and 0.
      const unsigned int r = DrawRandom() >> 13;
      TITEM* piece = GetFreeItemOfType(GetRegularAsteroidTypeFromNumber((unsigned char)((r + (unsigned int)i) % 4)));
      if (!piece) continue;
      // Turns the crack's z back into a lane number: z = 250 gives (2 * 250 / 500 + 3) * 0.5 = 2.
      const int lane = (int)(((2.0f * crack->vFlatPosition[2]) / 500.0f + 3.0f) * 0.5f);
      SpawnItem(piece, (unsigned char)lane);
      // SpawnItem has put the piece at the far end, so it is moved to the crack's distance
      // afterwards.
      piece->vFlatPosition[1] = crack->vFlatPosition[1];
      // The pieces fan out: one drifts to lower z at half the asteroid speed, one flies straight
      // on and one drifts to higher z.
      piece->vFlatVelocity[2] = (float)(i - 1) * m_fAsteroidSpeed * 0.5f;
      // Full size at once, so that a piece does not grow in from nothing as a scheduled item does.
      SetScale(piece->pxItem->nextTransform, piece->fScale);
      SetScale(piece->pxItem->transform, piece->fScale);
    }
  }
}

void CAsteroidsController::MoveItems(float f) {
  CECAsteroidsController* info = Info();
  const float speedMul = info ? info->gameSpeedMultiplier : 1.0f;
  const float dt = CFSystem::deltaTSeconds;
  for (TITEM* item = m_pxVisibleItemList; item; item = item->pxNextVisible) {
    CFWorldNode* model = item->pxItem;
    // The step f already includes the game speed multiplier, while dt is plain frame time.
    for (int k = 0; k < 3; ++k) item->vFlatPosition[k] += item->vFlatVelocity[k] * f;
    // The flat position is turned by the plane's tilt first and shifted along world x afterwards;
    // swapping the two would tilt the offset as well.
    bmVanillaQuatRotateVector2(item->vWorldPosition, m_qPlaneTilt, item->vFlatPosition);
    item->vWorldPosition[0] -= m_fPlaneOffset;
    item->vWorldPosition[3] = 1.0f;
    PlaceAt(model, item->vWorldPosition);

    if (CFTransform* next = model->nextTransform; next && next->scale[0] < item->fScale) {
      float s = next->scale[0] + ASTEROIDSCONTROLLER_SCALE_UP_SPEED * dt * item->fScale * speedMul;
      // Stops growth at the authored size; the test above then leaves a full-grown item alone.
      if (s > item->fScale) s = item->fScale;
      SetScale(next, s);
    }

    // Below 0 the item has reached the station: a bonus craft counts as saved and scores, while
    // the others cost one point of health.
    if (item->vFlatPosition[1] < 0.0f) {
      item->boDestroyed = 1;
      if (!item->boBonusItem) {
        ms_fStationHealth -= 1.0f;
        if (m_pxShield) m_pxShield->Hit(model->nextTransform ? model->nextTransform->position : item->vWorldPosition,
                                        ASTEROIDSCONTROLLER_SHIELD_FLASH_SPEED_MUL);
        // Lasts until the next Update clears the flags.
        m_pxInfoFlags.boShieldHit = 1;
      } else {
        m_uAccumulatedZPoints += item->ucZPoints;
        if (item->eType == EPSEASTEROID_TYPE_UFO) ++m_uScoredUFOs;
        if (item->eType == EPSEASTEROID_TYPE_SATELLITE) ++m_uScoredSatellites;
        if (item->eType == EPSEASTEROID_TYPE_ROCKET) ++m_uScoredRockets;
        // Requested before RemoveDestroyedItems asks for shotCollectable on the same craft. While
        // this list is running, that later request is dropped.
        if (info) StartActionList(info->savedCollectable);
        if (CGameProgress* progress = g_globalData.m_pxGameProgress)
          progress->m_xCurrentLevelProgress.m_anPickupsCollected[EPSEPICKUP_TYPE_GENERAL_PICKUP] += item->ucZPoints;
      }
    }
    // Hit points taken off by the turret or a blast turn into the destroyed mark here, which
    // RemoveDestroyedItems acts on later in the same frame.
    if (item->wHitPoints <= 0) {
      item->boDestroyed = 1;
      if (item->eType <= EPSEASTEROID_TYPE_LARGE_CRACK) m_pxInfoFlags.boAsteroidDestroyed = 1;
    }

    if (CFTransform* next = model->nextTransform) {
      float spin[4], turned[4];
      // A quaternion holds half the turning angle: 4 radians per second over 1/60 second is about
      // 0.067 radians, so half is 0.033.
      const float half = item->qAngularVelocity[3] * dt * 0.5f;
      for (int k = 0; k < 3; ++k) spin[k] = item->qAngularVelocity[k] * sinf(half);
      spin[3] = cosf(half);
      bmVanillaQuatMultiply(turned, next->orientation, spin);
      // Normalised after the product, as rounding errors from frame after frame of multiplying
      // would otherwise change the quaternion's length.
      bmVanillaQuatNorm(next->orientation, turned);
      next->flags.dirtyTransform = 1;
    }

    // The button sprite and any effects face the viewer from in front of the item.
    if (CFWorldNode* first = model->children) {
      float dir[4];
      for (int k = 0; k < 3; ++k) dir[k] = bViewInfo.position[k] - item->vWorldPosition[k];
      const float l = sqrtf(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
      // The unit direction from the item to the viewer, or zero when the two coincide, in which
      // case the children sit on the item itself.
      for (int k = 0; k < 3; ++k) dir[k] = l > 0.0f ? dir[k] / l : 0.0f;
      CFWorldNode* child = first;
      do {
        const float offset = IsRefPointSpriteNode(child) ? m_fAsteroidDecalOffset : ASTEROIDSCONTROLLER_EFFECT_OFFSET;
        float at[4];
        for (int k = 0; k < 3; ++k) at[k] = item->vWorldPosition[k] + dir[k] * offset;
        PlaceAt(child, at);
        // For a child that is not a sprite, its own first child is moved to the same point in
        // front of the item.
        if (!IsRefPointSpriteNode(child) && child->children) {
          for (int k = 0; k < 3; ++k) at[k] = item->vWorldPosition[k] + dir[k] * ASTEROIDSCONTROLLER_EFFECT_OFFSET;
          PlaceAt(child->children, at);
        }
        // The child list may be circular or end in null, so the loop tests for both; without the
        // comparison with first, a ring would never end.
        child = child->next;
      } while (child && child != first);
    }
  }
}

void CAsteroidsController::RemoveDestroyedItems() {
  CECAsteroidsController* info = Info();
  // Walks the list by the address of the link that leads to an item, so that removing the head
  // needs no special case. After a removal the link stays put, because it already points to the
  // next item.
  for (TITEM** link = &m_pxVisibleItemList; *link;) {
    TITEM* item = *link;
    if (!item->boDestroyed) {
      link = &item->pxNextVisible;
      continue;
    }
    *link = item->pxNextVisible;
    item->pxNextVisible = nullptr;
    CFWorldNode* model = item->pxItem;
    model->ShowNode(0);
    if (CFWorldNode* sprite = SpriteChild(model)) sprite->ShowNode(0);
    // Hands the entry back to its pool, where GetFreeItemOfType can pick it again for a later row.
    item->boUsed = 0;
    if (IsRegularOrHazard(item->eType)) {
      PlayLevelSound("s_shoot_asteroid.wav");
      UtilSwitchOffEffectRecursive(model, 0, 0, 0);
      // Bombs get the big explosion, the other types in this branch the normal one.
      StartExplosion(model->nextTransform ? model->nextTransform->position : item->vWorldPosition,
                     item->eType == EPSEASTEROID_TYPE_BOMB);
    } else {
      if (info) StartActionList(info->shotCollectable);
      PlayLevelSound("s_shoot_craft.wav");
    }
  }
}

void CAsteroidsController::Update() {
  CFWorldNodeDataTable::Update();
  CECAsteroidsController* info = Info();
  const float f = CFSystem::deltaTSeconds * (info ? info->gameSpeedMultiplier : 1.0f);

  // The health test comes first: a game lost in the frame the time ran out stays lost.
  if (ms_fStationHealth <= 0.0f) {
    EndWithResult(0);
    return;
  }
  // The flags describe one frame's events, so they are cleared before the item steps below can set
  // them.
  m_pxInfoFlags.allFlags = 0;
  m_fTimeProgressed += f;
  if (m_fTimeProgressed >= ms_fGameDuration) {
    // At this magnitude neighbouring floats are 8 apart, so adding a frame's time leaves the value
    // unchanged and the clock stays parked.
    m_fTimeProgressed = ASTEROIDS_TIME_SPENT;
    EndWithResult(1);
  }
  UpdateTimer();

  ReleaseRows();
  // The order matters. A blast must zero its victims' hit points before SplitCracks looks for
  // broken cracks, and MoveItems must mark what has no hit points left before RemoveDestroyedItems
  // unlinks it.
  ExplodeBombs();
  SplitCracks();
  MoveItems(f);
  RemoveDestroyedItems();

  if (m_pxCurrentActionList && frExecActionList(&m_pxCurrentActionList)) m_pxCurrentActionList = nullptr;

  if (m_boLastAsteroidSpawned && !m_pxVisibleItemList) {
    // Counts plain seconds, without the game speed multiplier.
    m_fLastAsteroidEndDelayTimer += CFSystem::deltaTSeconds;
    if (m_fLastAsteroidEndDelayTimer > ASTEROIDS_CLEARED_DELAY) {
      m_boLastAsteroidSpawned = 0;  // once: the mode ends the game once and pauses the world
      EndWithResult(1);
    }
  }
}

namespace {

// The mode's calls: the instructions page, then the results page.
void MiniGameCallback(EMINIGAMECALLBACKREASON i_eReason, void* i_pContext) {
  // The context is the controller that PostLoadFixup registered; without it or its mode there is
  // nobody to answer.
  CAsteroidsController* self = static_cast<CAsteroidsController*>(i_pContext);
  CGameMode_MiniGame* mode = self ? self->m_pxWorld : nullptr;
  if (!mode) return;
  if (i_eReason == EMINIGAMECALLBACKREASON_BEGIN) {
    mode->SetResultMessage(bkStringCRC("ASTEROID_TITLE", 0));
    mode->SetInstructions(bkStringCRC("ASTEROIDS_INSTRUCTIONS", 0));
  } else if (i_eReason == EMINIGAMECALLBACKREASON_RESULTS) {
    mode->AddResultEntry(bkStringCRC("ASTEROIDS_UFO", 0), (float)self->m_uScoredUFOs, 0);
    mode->AddResultEntry(bkStringCRC("ASTEROIDS_ROCKET", 0), (float)self->m_uScoredRockets, 0);
    mode->AddResultEntry(bkStringCRC("ASTEROIDS_SATELLITE", 0), (float)self->m_uScoredSatellites, 0);
    // A lost game reports zero points to the mode, whatever was accumulated. The craft counts are
    // listed in both cases.
    if (self->m_boWon) {
      mode->SetCarryOnMessage(bkStringCRC("ASTEROIDS_CARRYON", 0));
      mode->SetZPoints((int)self->m_uAccumulatedZPoints);
    } else {
      mode->SetCarryOnMessage(bkStringCRC("ASTEROIDS_FAIL", 0));
      mode->SetZPoints(0);
    }
  }
}

}  // namespace
