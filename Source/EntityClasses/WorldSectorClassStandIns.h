// STAND-IN until the presentation entity classes land: the sector settings a game world reads, the
// normal sector's environmental values (class 80) and the world sector's level settings (class 200,
// which derives from it). A world script gives a sector these settings by the sector's entity-class
// record ("Normal Sector" or "World Sector", a private instance or the shared one redefined), whose
// values are exactly the fields below in order, each checked as it is read: a record cut short, a
// token of the wrong type or a value out of range is refused with a logged error and fails the
// world's load. Objects built in code keep every value 0 until InitEntityClass gives the record's
// defaults. Replaced by the generated entity classes.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

class CFStringTableResource;
class EntityClassRecordReader;
class CFWorldNode;
class CFWorldNodeLight;
class CDecalSystemBase;
class CSplineManager;
class CFActionListEntry;

#define GAME_ENTITYCLASS_NORMALSECTOR 80
#define GAME_ENTITYCLASS_WORLDSECTOR 200
/// The layouts of the two records (their own, as they hold only the fields the game reads).
#define GAME_NORMALSECTOR_RECORD_CRC 0x5EC70080u
#define GAME_WORLDSECTOR_RECORD_CRC 0x5EC70200u

class CECNormalSector : public CFEntityClass {
 public:
  CECNormalSector();
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == GAME_ENTITYCLASS_NORMALSECTOR || CFEntityClass::HasParentClass(classId);
  }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  int useExcitementSystem = 0;
  float excitementThreshold = 0.0f, excitementDecayPerSecond = 0.0f, excitementFadeInTime = 0.0f,
        excitementFadeOutTime = 0.0f, excitementMinPlayTime = 0.0f, excitementMaximum = 0.0f,
        excitementMinimum = 0.0f, boredTimeOut = 0.0f, boredMinPlayTime = 0.0f, boredFadeInTime = 0.0f,
        boredFadeOutTime = 0.0f;
  int restartTrackOnExcited = 0, restartTrackOnBored = 0;
  int substream1MaxVolume = 0, substream2MaxVolume = 0, substream3MaxVolume = 0, substream4MaxVolume = 0;

 protected:
  /// Reads the environmental values (the whole normal-sector record, the start of a world sector's).
  void ParseEnvironment(EntityClassRecordReader& in);
};

class CECWorldSector : public CECNormalSector {
 public:
  CECWorldSector();
  ~CECWorldSector() override;
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == GAME_ENTITYCLASS_WORLDSECTOR || CECNormalSector::HasParentClass(classId);
  }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  /// Resolves the node references (pass 0).
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// Registers the two string tables' clients and points worldStringTable and worldSpeechTable at them.
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;

  /// The record's names of the node references and string tables the fields above come from.
  struct TRecordRefs {
    TFWorldNodeRef defaultCamera, deathRestoreCamera, shadowDecalSystem, shadowLight, characterLight, trackSpline,
        startingRoom, openingCutscene;
    TFAssetRef worldStringTable, worldSpeechTable;
  } record = {};
  TFAssetRef environmentMap = {};  // the level's environment-map texture (not read from the record yet)
  char musicGroupName[32] = {};
  CFWorldNode* defaultCamera = nullptr;
  CFWorldNode* deathRestoreCamera = nullptr;
  CDecalSystemBase* shadowDecalSystem = nullptr;
  CFWorldNodeLight* shadowLight = nullptr;
  CFWorldNodeLight* characterLight = nullptr;
  int gameType = 0;
  int drivingAutoCountdownStart = 0;
  CSplineManager* trackSpline = nullptr;
  CFWorldNode* startingRoom = nullptr;
  CFWorldNode* openingCutscene = nullptr;
  const char* musicGroup = nullptr;  // the level's music package
  unsigned int levelMusic = 0;
  int musicSubstreamVolume1 = 0, musicSubstreamVolume2 = 0, musicSubstreamVolume3 = 0, musicSubstreamVolume4 = 0;
  int levelReferenceName = 0;
  float bloomMultiplier = 0.0f;
  int bloomPasses = 0, bloomWidth = 0, bloomHeight = 0;
  unsigned char bloomThreshold[3] = {};
  void* worldStringTable = nullptr;
  CFStringTableResource* worldSpeechTable = nullptr;
  int hasOwnSpeechData = 0;
  unsigned int speechGroup = 0;
  int lockAt30FPS = 0;
  // Run by the main character from its first frame; set in code until the record carries it.
  CFActionListEntry* levelStartActions = nullptr;
  // The checkpoint the level starts at, which always counts as primary; set in code until the record
  // carries it.
  CFWorldNode* startingCheckpoint = nullptr;
};

CFEntityClass* EntityClassFactory_NormalSector();
CFEntityClass* EntityClassFactory_WorldSector();

/// Adds the two classes' descriptors (called before the runtime builds its class tables).
void GameAddWorldSectorEntityClassDescriptors();

#define GAME_ENTITYCLASS_TRANSITIONSECTOR 201

/// A transition world's sector settings: its narration's speech data and the subtitle overlay.
class CECTransitionSector : public CFEntityClass {
 public:
  CECTransitionSector() { classEnum = GAME_ENTITYCLASS_TRANSITIONSECTOR; }
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == GAME_ENTITYCLASS_TRANSITIONSECTOR || CFEntityClass::HasParentClass(classId);
  }
  int hasSpeechData = 0;
  unsigned int speechGroup = 0;
  void* worldStringTable = nullptr;
  CFStringTableResource* worldSpeechTable = nullptr;
  CFWorldNode* subtitleOverlay = nullptr;
};
