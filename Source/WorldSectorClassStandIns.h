// STAND-IN until the presentation entity classes land: the sector settings a game world reads, the
// normal sector's environmental values (class 80) and the world sector's level settings (class 200,
// which derives from it). Scripts do not make them yet; a world gets them by its sectors' entity
// classes. Replaced by the generated entity classes.
#pragma once
#include "frRuntime/CFEntityClass.h"

class CFStringTableResource;
class CFWorldNode;
class CFWorldNodeLight;
class CDecalSystemBase;
class CSplineManager;

#define GAME_ENTITYCLASS_NORMALSECTOR 80
#define GAME_ENTITYCLASS_WORLDSECTOR 200

class CECNormalSector : public CFEntityClass {
 public:
  CECNormalSector() { classEnum = GAME_ENTITYCLASS_NORMALSECTOR; }
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == GAME_ENTITYCLASS_NORMALSECTOR || CFEntityClass::HasParentClass(classId);
  }
  int useExcitementSystem = 0;
  float excitementThreshold = 0.0f, excitementDecayPerSecond = 0.0f, excitementFadeInTime = 0.0f,
        excitementFadeOutTime = 0.0f, excitementMinPlayTime = 0.0f, excitementMaximum = 0.0f,
        excitementMinimum = 0.0f, boredTimeOut = 0.0f, boredMinPlayTime = 0.0f, boredFadeInTime = 0.0f,
        boredFadeOutTime = 0.0f;
  int restartTrackOnExcited = 0, restartTrackOnBored = 0;
  int substream1MaxVolume = 0, substream2MaxVolume = 0, substream3MaxVolume = 0, substream4MaxVolume = 0;
};

class CECWorldSector : public CECNormalSector {
 public:
  CECWorldSector() { classEnum = GAME_ENTITYCLASS_WORLDSECTOR; }
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == GAME_ENTITYCLASS_WORLDSECTOR || CECNormalSector::HasParentClass(classId);
  }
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
};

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
