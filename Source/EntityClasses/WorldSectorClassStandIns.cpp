// STAND-INS for the sector entity classes (see the header).
#include "WorldSectorClassStandIns.h"

#include <string.h>

#include <type_traits>

#include "Game/CSpeechManager.h"
#include "EntityClassRecordReader.h"
#include "Game/GameSectorStandIns.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/FunctionAction.h"

// Holds the settings a sector carries: a base set of excitement, boredom and volume values, and a
// world sector that adds cameras, lights, music, bloom and string tables. A factory builds an
// object and gives it defaults, and Parse then overwrites them from a record. Parse stores only
// the names of nodes and tables: PostLoadFixup turns node names into pointers and
// RegisterResourceClients turns table names into clients. Whatever rewrites the record's table
// references must first call UnregisterResourceClients, because the references hold the registered
// clients. A failed Parse puts every value it read back to its default.
#define SECTOR_CLASS_TAG "File", 0, 0x1001

namespace {

// The node names a world sector's references take when its record names none of its own.
const unsigned int kShadowDecalSystemCRC = 0x6400C3ACu, kShadowLightCRC = 0x116E4DC0u,
                   kCharacterLightCRC = 0xEDD36AC4u;
const int kNoofGameTypes = 5;

// Sets the identity fields of a class. The name is hashed with bkStringLwrCRC, and contentsCRC
// identifies the record layout, so it differs between the two classes.
void InitNames(CFEntityClass* c, const char* ident, int id, unsigned int contentsCRC) {
  c->classIdent = ident;
  c->classCrc = bkStringLwrCRC(ident, 0);
  c->classContentsCrc = contentsCRC;
  c->classEnum = (short)id;
}

// A CRC of 0 means the reference names no node, and PostLoadFixup then skips it. Any other CRC is
// a name still to be resolved.
void ClearRef(TFWorldNodeRef& ref, unsigned int crc = 0) {
  ref.nodeCrc = crc;
  ref.nodePtr = nullptr;
  ref.isSector = 0;
}

// Drops the client pointer without releasing it, so a registered client must be unregistered
// before this is called.
void ClearAsset(TFAssetRef& ref) {
  ref.resourceCrc = 0;
  ref.clientPtr = nullptr;
  ref.deployLocation = EFDEPLOYLOCATION_DONT;
}

/// The node a reference names, of the wanted class, or null.
template <class T>
T* FixupAs(CFMode_World* world, TFWorldNodeRef& ref) {
  // Without a world there is nothing to search, so the reference is emptied and the result is
  // null.
  if (world)
    fFixupNodeRef(world, ref);
  else
    ref.nodePtr = nullptr, ref.isSector = 0;
  // A node of another class gives null, just as a missing node does, so callers can't tell the two
  // apart.
  return dynamic_cast<T*>(ref.Node());
}

/// One string table's client for the reference, as a text overlay registers its table: an equal
/// registered client shared, else a string-table client of its own.
CFStringTableResource* RegisterStringTable(TFAssetRef& ref, CFMode_World* world, unsigned int globalCRC,
                                           unsigned int localCRC) {
  // Nothing is registered when the reference has no name, already holds a client, or there is no
  // resource handler. A repeated call therefore returns the client already held and takes no
  // second count on it.
  if (!ref.resourceCrc || ref.clientPtr || !feResourceHandler) return dynamic_cast<CFStringTableResource*>(ref.clientPtr);
  CFResourceClient* client = feResourceHandler->FindResourceClientEx(
      ref.resourceCrc, EFRESCLIENT_STRINGTABLE, world, globalCRC, localCRC, ref.deployLocation, 1, 0);
  if (client) {
    // The client found belongs to other users too, so this reference takes its own count on it.
    client->AddRef();
  } else {
    // The name CRC is all the new client gets here; the world, the two CRCs and the deploy
    // location go in with the registration.
    client = new (SECTOR_CLASS_TAG) CFStringTableResource(0, ref.resourceCrc);
    // The pointer that registration returns is the one kept, not the one passed in.
    client = fRegisterResourceClientEx(client, world, globalCRC, localCRC, ref.deployLocation, 1);
  }
  ref.clientPtr = client;
  // The reference keeps the client even if it turns out not to be a string table. The caller then
  // gets null, but the client is still released through the reference later.
  return dynamic_cast<CFStringTableResource*>(client);
}

}  // namespace

// --- The normal sector -----------------------------------------------------------------------------

CECNormalSector::CECNormalSector() {
  InitNames(this, "Normal Sector", GAME_ENTITYCLASS_NORMALSECTOR, GAME_NORMALSECTOR_RECORD_CRC);
}

// The defaults are also the fallback when a record is refused. The threshold of 50 lies midway
// between the minimum of 0 and the maximum of 100, and the volumes start at 255, the top of the
// range Parse accepts.
void CECNormalSector::InitEntityClass() {
  useExcitementSystem = 0;
  excitementThreshold = 50.0f;
  excitementFadeInTime = excitementFadeOutTime = 2.0f;
  excitementDecayPerSecond = 1.0f;
  excitementMinPlayTime = 10.0f;
  excitementMaximum = 100.0f;
  excitementMinimum = 0.0f;
  boredTimeOut = 60.0f;
  boredMinPlayTime = 10.0f;
  boredFadeInTime = boredFadeOutTime = 2.0f;
  restartTrackOnExcited = restartTrackOnBored = 0;
  substream1MaxVolume = substream2MaxVolume = substream3MaxVolume = substream4MaxVolume = 255;
}

// The order of these reads is the order of the record: 18 values, with both fade times ahead of
// the decay, unlike the field order in the class. No read is checked here; the caller tests
// in.ok() once after its last read. A world sector's record starts with the same values, so a
// change here alters both layouts.
void CECNormalSector::ParseEnvironment(EntityClassRecordReader& in) {
  useExcitementSystem = in.Int("useExcitementSystem");
  excitementThreshold = in.Float("exciteThreshold");
  excitementFadeInTime = in.Float("exciteFadeInTime");
  excitementFadeOutTime = in.Float("exciteFadeOutTime");
  excitementDecayPerSecond = in.Float("exciteDecayPerSec");
  excitementMinPlayTime = in.Float("exciteMinPlayTimeSecs");
  excitementMaximum = in.Float("exciteMax");
  excitementMinimum = in.Float("exciteMin");
  boredTimeOut = in.Float("boredTimeOutSecs");
  boredMinPlayTime = in.Float("boredMinPlayTimeSecs");
  boredFadeInTime = in.Float("boredFadeInTimeSecs");
  boredFadeOutTime = in.Float("boredFadeOutTimeSecs");
  restartTrackOnExcited = in.Int("restartTrackOnExcited");
  restartTrackOnBored = in.Int("restartTrackOnBored");
  substream1MaxVolume = in.Ranged("substream1MaxVolume", 0, 255);
  substream2MaxVolume = in.Ranged("substream2MaxVolume", 0, 255);
  substream3MaxVolume = in.Ranged("substream3MaxVolume", 0, 255);
  substream4MaxVolume = in.Ranged("substream4MaxVolume", 0, 255);
}

// Returns 0 on success and 1 on failure, when the defaults replace whatever was read so that no
// half-read record remains.
int CECNormalSector::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECNormalSector");
  ParseEnvironment(in);
  if (in.ok()) return 0;
  CECNormalSector::InitEntityClass();
  return 1;
}

// Returns a blank object of the same class with neither defaults nor this object's values; those
// come from InitEntityClass or CopyEntityClass.
CFEntityClass* CECNormalSector::ReplicateEntityClass() const { return new (SECTOR_CLASS_TAG) CECNormalSector(); }

// Copies the settings alone, not the names or flags of the class. A null source, one of another
// class, or the object itself leaves everything as it was. A world sector passes the cast as well,
// which lets CECWorldSector reuse this for its inherited part.
void CECNormalSector::CopyEntityClass(CFEntityClass* src) {
  const CECNormalSector* s = dynamic_cast<const CECNormalSector*>(src);
  if (!s || s == this) return;
  useExcitementSystem = s->useExcitementSystem;
  excitementThreshold = s->excitementThreshold;
  excitementDecayPerSecond = s->excitementDecayPerSecond;
  excitementFadeInTime = s->excitementFadeInTime;
  excitementFadeOutTime = s->excitementFadeOutTime;
  excitementMinPlayTime = s->excitementMinPlayTime;
  excitementMaximum = s->excitementMaximum;
  excitementMinimum = s->excitementMinimum;
  boredTimeOut = s->boredTimeOut;
  boredMinPlayTime = s->boredMinPlayTime;
  boredFadeInTime = s->boredFadeInTime;
  boredFadeOutTime = s->boredFadeOutTime;
  restartTrackOnExcited = s->restartTrackOnExcited;
  restartTrackOnBored = s->restartTrackOnBored;
  substream1MaxVolume = s->substream1MaxVolume;
  substream2MaxVolume = s->substream2MaxVolume;
  substream3MaxVolume = s->substream3MaxVolume;
  substream4MaxVolume = s->substream4MaxVolume;
}

// --- The world sector ------------------------------------------------------------------------------

CECWorldSector::CECWorldSector() {
  // Replaces the names that the CECNormalSector constructor has just set.
  InitNames(this, "World Sector", GAME_ENTITYCLASS_WORLDSECTOR, GAME_WORLDSECTOR_RECORD_CRC);
  ClearAsset(record.worldStringTable);
  ClearAsset(record.worldSpeechTable);
}

// The object owns its table registrations and its action list, so both are given up here.
CECWorldSector::~CECWorldSector() {
  CECWorldSector::UnregisterResourceClients();
  frFreeActionList(&levelStartActions);
}

// Also serves to reset an object already in use, so the clients go first: ClearAsset below would
// otherwise lose the pointers needed to release them.
void CECWorldSector::InitEntityClass() {
  CECWorldSector::UnregisterResourceClients();
  CECNormalSector::InitEntityClass();
  // The camera, the decal system and the two lights start with a name, so PostLoadFixup looks for
  // them even in a sector left at its defaults. The references cleared without a CRC are skipped
  // there.
  ClearRef(record.defaultCamera, bkStringLwrCRC("camera", 0));
  ClearRef(record.deathRestoreCamera);
  ClearRef(record.shadowDecalSystem, kShadowDecalSystemCRC);
  ClearRef(record.shadowLight, kShadowLightCRC);
  ClearRef(record.characterLight, kCharacterLightCRC);
  ClearRef(record.trackSpline);
  ClearRef(record.startingRoom);
  ClearRef(record.openingCutscene);
  ClearAsset(record.worldStringTable);
  ClearAsset(record.worldSpeechTable);
  defaultCamera = deathRestoreCamera = startingRoom = openingCutscene = startingCheckpoint = nullptr;
  shadowDecalSystem = nullptr;
  shadowLight = characterLight = nullptr;
  trackSpline = nullptr;
  gameType = 1;
  drivingAutoCountdownStart = 1;
  musicGroupName[0] = 0;
  // musicGroup points into this object's own buffer, so it follows later changes to musicGroupName
  // and must be set again in any copy.
  musicGroup = musicGroupName;
  levelMusic = 0;
  musicSubstreamVolume1 = musicSubstreamVolume2 = musicSubstreamVolume3 = musicSubstreamVolume4 = 255;
  levelReferenceName = 0;
  bloomMultiplier = 0.0f;
  bloomThreshold[0] = bloomThreshold[1] = bloomThreshold[2] = 180;
  bloomPasses = 3;
  bloomWidth = 256;
  bloomHeight = 224;
  worldStringTable = nullptr;
  worldSpeechTable = nullptr;
  hasOwnSpeechData = 0;
  speechGroup = 0;
  lockAt30FPS = 1;
  frFreeActionList(&levelStartActions);
}

// Reads the values strictly in record order and tests for errors once at the end. On success the
// node and table pointers are not yet refreshed; that waits for PostLoadFixup and
// RegisterResourceClients.
int CECWorldSector::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECWorldSector");
  // The Asset reads below rewrite the table references, so clients held from an earlier record are
  // released first.
  CECWorldSector::UnregisterResourceClients();
  ParseEnvironment(in);
  in.Node(record.defaultCamera, "defaultCamera");
  in.Node(record.deathRestoreCamera, "deathRestoreCamera");
  in.Node(record.shadowDecalSystem, "shadowDecalSystem");
  in.Node(record.shadowLight, "shadowLight");
  in.Node(record.characterLight, "characterLight");
  gameType = in.Enum("gameType", kNoofGameTypes);
  drivingAutoCountdownStart = in.Int("drivingAutoCountdownStart");
  in.Node(record.trackSpline, "trackSpline");
  in.Node(record.startingRoom, "startingRoom");
  in.Node(record.openingCutscene, "openingCutscene");
  in.Token(musicGroupName, sizeof musicGroupName, "musicGroup");
  musicGroup = musicGroupName;
  levelMusic = in.Hex("levelMusic");
  // Read as a float but kept as an int, so the fraction is cut off: 127.9 becomes 127.
  musicSubstreamVolume1 = (int)in.RangedFloat("musicSubstreamVolume1", 0.0f, 255.0f);
  musicSubstreamVolume2 = (int)in.RangedFloat("musicSubstreamVolume2", 0.0f, 255.0f);
  musicSubstreamVolume3 = (int)in.RangedFloat("musicSubstreamVolume3", 0.0f, 255.0f);
  musicSubstreamVolume4 = (int)in.RangedFloat("musicSubstreamVolume4", 0.0f, 255.0f);
  levelReferenceName = in.Int("levelReferenceName");
  bloomMultiplier = in.Float("bloomMultiplier");
  // The record carries four threshold values and only three are kept. The fourth must still be
  // read, or bloomPasses would take its place: from 180 180 180 255 the fields get 180 each and
  // 255 is dropped after its range check.
  for (int i = 0; i < 4; ++i) {
    const int v = in.Ranged("bloomThreshold", 0, 255);
    if (i < 3) bloomThreshold[i] = (unsigned char)v;
  }
  bloomPasses = in.Ranged("bloomPasses", 0, 255);
  bloomWidth = in.Ranged("bloomWidth", 0, 65535);
  bloomHeight = in.Ranged("bloomHeight", 0, 65535);
  in.Asset(record.worldStringTable, "worldStringTable");
  in.Asset(record.worldSpeechTable, "worldSpeechTable");
  hasOwnSpeechData = in.Int("hasOwnSpeechData");
  // EPSESPEECH_GROUP_NOOF names no group.
  speechGroup = (unsigned int)in.Ranged("speechGroup", 0, EPSESPEECH_GROUP_NOOF);
  lockAt30FPS = in.Int("lockAt30FPS");
  if (in.ok()) return 0;
  // Also clears the references read so far, so a refused record leaves no names behind other than
  // the default ones.
  CECWorldSector::InitEntityClass();
  return 1;
}

CFEntityClass* CECWorldSector::ReplicateEntityClass() const { return new (SECTOR_CLASS_TAG) CECWorldSector(); }

// Works in pass 0 and ignores the other passes.
void CECWorldSector::PostLoadFixup(CFMode_World* world, int passNumber) {
  if (passNumber != 0) return;
  // A reference that names no node leaves its field as it is (null after a record; what code set).
  auto resolve = [world](auto*& field, TFWorldNodeRef& ref) {
    // The wanted class comes from the type of the field, so shadowLight accepts only a
    // CFWorldNodeLight. When a name is given but no fitting node is found, the field becomes null,
    // even if code had set it.
    if (ref.nodeCrc) field = FixupAs<std::remove_reference_t<decltype(*field)>>(world, ref);
  };
  resolve(defaultCamera, record.defaultCamera);
  resolve(deathRestoreCamera, record.deathRestoreCamera);
  resolve(shadowDecalSystem, record.shadowDecalSystem);
  resolve(shadowLight, record.shadowLight);
  resolve(characterLight, record.characterLight);
  // The track's spline node is found, but no node is a spline manager yet: the level keeps none.
  if (record.trackSpline.nodeCrc) FixupAs<CFWorldNode>(world, record.trackSpline);
  resolve(startingRoom, record.startingRoom);
  resolve(openingCutscene, record.openingCutscene);
  // The actions hold references of their own that need the same world to resolve.
  if (levelStartActions) fPostLoadFixupActionList(levelStartActions, world);
}

// Each table pointer changes only when a string table results. With no name in the record, a table
// that code assigned stays in place.
void CECWorldSector::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  CFEntityClass::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  if (CFStringTableResource* table = RegisterStringTable(record.worldStringTable, worldPtr, globalCRC, localCRC))
    worldStringTable = table;
  if (CFStringTableResource* table = RegisterStringTable(record.worldSpeechTable, worldPtr, globalCRC, localCRC))
    worldSpeechTable = table;
}

// Can be called repeatedly, and on an object that has registered nothing.
void CECWorldSector::UnregisterResourceClients() {
  // Only the clients this class registered: a table handed in from outside stays.
  if (record.worldStringTable.clientPtr &&
      worldStringTable == dynamic_cast<CFStringTableResource*>(record.worldStringTable.clientPtr))
    worldStringTable = nullptr;
  if (record.worldSpeechTable.clientPtr &&
      worldSpeechTable == dynamic_cast<CFStringTableResource*>(record.worldSpeechTable.clientPtr))
    worldSpeechTable = nullptr;
  // The release comes after the comparisons above, since those still cast the client pointers and
  // a released client may be gone.
  fUnregisterAssetRef(record.worldStringTable);
  fUnregisterAssetRef(record.worldSpeechTable);
  CFEntityClass::UnregisterResourceClients();
}

// Makes this object an independent copy with its own music buffer, action list and table
// registrations. A null source, one that is not a world sector, or the object itself changes
// nothing.
void CECWorldSector::CopyEntityClass(CFEntityClass* src) {
  const CECWorldSector* s = dynamic_cast<const CECWorldSector*>(src);
  if (!s || s == this) return;
  // Must precede the assignment of record, which overwrites the client pointers needed for the
  // release.
  CECWorldSector::UnregisterResourceClients();
  CECNormalSector::CopyEntityClass(src);
  // The names only: the copy resolves and registers its own.
  record = s->record;
  // The source's clients were counted for the source alone; keeping the pointers here would
  // release them a second time.
  record.worldStringTable.clientPtr = record.worldSpeechTable.clientPtr = nullptr;
  // The resolved node pointers are carried over as they are, so nodes set in code survive the
  // copy. PostLoadFixup looks up again those that have a name.
  defaultCamera = s->defaultCamera;
  deathRestoreCamera = s->deathRestoreCamera;
  shadowDecalSystem = s->shadowDecalSystem;
  shadowLight = s->shadowLight;
  characterLight = s->characterLight;
  gameType = s->gameType;
  drivingAutoCountdownStart = s->drivingAutoCountdownStart;
  trackSpline = s->trackSpline;
  startingRoom = s->startingRoom;
  openingCutscene = s->openingCutscene;
  memcpy(musicGroupName, s->musicGroupName, sizeof musicGroupName);
  musicGroupName[sizeof musicGroupName - 1] = 0;
  // Points at this object's buffer; the source's pointer would refer to memory that goes away with
  // the source.
  musicGroup = musicGroupName;
  levelMusic = s->levelMusic;
  musicSubstreamVolume1 = s->musicSubstreamVolume1;
  musicSubstreamVolume2 = s->musicSubstreamVolume2;
  musicSubstreamVolume3 = s->musicSubstreamVolume3;
  musicSubstreamVolume4 = s->musicSubstreamVolume4;
  levelReferenceName = s->levelReferenceName;
  bloomMultiplier = s->bloomMultiplier;
  bloomPasses = s->bloomPasses;
  bloomWidth = s->bloomWidth;
  bloomHeight = s->bloomHeight;
  memcpy(bloomThreshold, s->bloomThreshold, sizeof bloomThreshold);
  // Both stay null until RegisterResourceClients runs on the copy. A table assigned to the source
  // by code is not passed on.
  worldStringTable = worldSpeechTable = nullptr;
  hasOwnSpeechData = s->hasOwnSpeechData;
  speechGroup = s->speechGroup;
  lockAt30FPS = s->lockAt30FPS;
  // The old list is freed before its pointer is replaced, and the source's list is duplicated
  // because each object frees its own in the destructor.
  frFreeActionList(&levelStartActions);
  levelStartActions = frReplicateActionList(s->levelStartActions);
}

// --- Factories -------------------------------------------------------------------------------------

CFEntityClass* EntityClassFactory_NormalSector() {
  // The constructor leaves the settings at 0, so InitEntityClass must follow before the class is
  // used.
  CFEntityClass* c = new (SECTOR_CLASS_TAG) CECNormalSector();
  c->InitEntityClass();
  c->classFlags.global = 1;
  return c;
}

CFEntityClass* EntityClassFactory_WorldSector() {
  // InitEntityClass is virtual, so this call sets the world sector's defaults and, through it, the
  // inherited ones.
  CFEntityClass* c = new (SECTOR_CLASS_TAG) CECWorldSector();
  c->InitEntityClass();
  c->classFlags.global = 1;
  return c;
}

// Each id and name here must match those the class constructor passes to InitNames.
void GameAddWorldSectorEntityClassDescriptors() {
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_NORMALSECTOR, "Normal Sector", EntityClassFactory_NormalSector);
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_WORLDSECTOR, "World Sector", EntityClassFactory_WorldSector);
}
