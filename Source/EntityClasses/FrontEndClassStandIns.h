// STAND-INS until the presentation entity classes are generated: the entity classes of the front
// end's bubble menus, bubbles and labels, its pulsing background overlay and the character-entry
// overlay set, with the fields the node classes read, in record order, with their defaults. They
// check their records as they read them: a record cut short, a token of the wrong type or an
// enumeration value out of range is refused with a logged error and fails the world's load. Node
// references resolve at fix-up pass 0; the bubbles' texture references register as basic texture
// clients (the shell's mesh is registered by the bubble itself). Replaced by the generated descriptors.
#pragma once
#include "StandInClassFrame.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"
#include "feCore/fColour.h"

class EntityClassRecordReader;

#define GAME_ENTITYCLASS_GROUP_FRONTEND_MENU 369
#define GAME_ENTITYCLASS_PROP_FRONTEND_MENU_BUBBLE 140
#define GAME_ENTITYCLASS_PROP_LOCKED_FRONTEND_MENU_BUBBLE 75
#define GAME_ENTITYCLASS_OVERLAY_FRONTEND_BUBBLE_LABEL 182
#define GAME_ENTITYCLASS_FULLFRONTENDOVERLAY 223
#define GAME_ENTITYCLASS_CHARACTER_ENTRY_OVERLAY_SET 254

/// The channels of a front-end menu's controller.
enum EPSEFrontEndControllerActions {
  EPSEFRONTENDCONTROLLERACTIONS_MOVE_X_AXIS = 0,
  EPSEFRONTENDCONTROLLERACTIONS_MOVE_Y_AXIS = 1,
  EPSEFRONTENDCONTROLLERACTIONS_SELECT = 2,
  EPSEFRONTENDCONTROLLERACTIONS_BACK = 3,
  EPSEFRONTENDCONTROLLERACTIONS_START = 4,
  EPSEFRONTENDCONTROLLERACTIONS_BUBBLES = 5,
  EPSEFRONTENDCONTROLLERACTIONS_ANY_BUTTON = 6,
  EPSEFRONTENDCONTROLLERACTIONS_REV_1_BUTTON = 7,
  EPSEFRONTENDCONTROLLERACTIONS_REV_2_BUTTON = 8,
  EPSEFRONTENDCONTROLLERACTIONS_REV_HOME_BUTTON = 9,
  EPSEFRONTENDCONTROLLERACTIONS_NOOF = 10,
};

/// What a menu bubble does when chosen.
enum EPSEMenuOptionType {
  EPSEMENU_OPTION_TYPE_SUB_MENU = 0,
  EPSEMENU_OPTION_TYPE_LOAD_LEVEL = 1,
  EPSEMENU_OPTION_TYPE_NO_ACTION = 2,
  EPSEMENU_OPTION_TYPE_LOAD_GAME = 3,
  EPSEMENU_OPTION_TYPE_SHOW_OPTIONS = 4,
  EPSEMENU_OPTION_TYPE_START_NEW_GAME = 5,
  EPSEMENU_OPTION_TYPE_PLAY_VIDEO = 6,
  EPSEMENU_OPTION_TYPE_CHARACTER_ENTRY = 7,
  EPSEMENU_OPTION_TYPE_START_CREDITS = 8,
  EPSEMENU_OPTION_TYPE_CONTINUE_GAME = 9,
  EPSEMENU_OPTION_TYPE_ENTER_SHOP = 10,
  EPSEMENU_OPTION_TYPE_OPEN_BONUS_SCREEN = 11,
  EPSEMENU_OPTION_TYPE_OPEN_GAME_STATUS = 12,
  EPSEMENU_OPTION_TYPE_NOOF_ENTRIES = 13,
};

enum EPSEOverlayCharacterEntryStyle {
  EPSEOVERLAY_CHARACTER_ENTRY_STYLE_GRID_ENTRY = 0,
  EPSEOVERLAY_CHARACTER_ENTRY_STYLE_ROTATOR_ENTRY = 1,
  EPSEOVERLAY_CHARACTER_ENTRY_STYLE_NOOF_ENTRIES = 2,
};

#define FRONTEND_BUBBLE_TEXT_LENGTH 32

// --- Attribute blocks, in record order ------------------------------------------------------------

struct _TFEGroupFrontEndMenuPSD {
  TFWorldNodeRef controller;
  char startActive;
  TFWorldNodeRef parentMenu;
  float groupRadius, distanceFromCamera, xTilt, zTilt;
  TFWorldNodeRef overlaySet;
  int controllerActivateButton;  // EPSEFrontEndControllerActions
  TFWorldNodeRef defaultBubble;
  float selectedScale, unSelectedScale, previousItemScale, nextItemScale;
  float menuOffset[4];
  char showSelectString, showRotateString, showBackString, showPlayString, displayLabelText;
  TFAssetAttribute menuTitleLabel;
};
struct _TFEPropFrontEndMenuBubblePSD {
  TFAssetRef insideReplaceTexture, insideReplaceWithTexture, outsideReplaceTexture, outsideReplaceWithTexture;
  TFAssetRef outsideMesh;
  TFWorldNodeRef overlaySet, label;
  int menuOptionType;  // EPSEMenuOptionType
  int levelID;         // EPSEMajorLevelName
  char levelToLoad[FRONTEND_BUBBLE_TEXT_LENGTH];
  char videoToPlay[FRONTEND_BUBBLE_TEXT_LENGTH];
  char playLocalisedVersion;
  char loadingTransWorld[FRONTEND_BUBBLE_TEXT_LENGTH];
  char miniGame;
  int miniGameDifficulty;  // EPSEMiniGameDifficulty
  TFWorldNodeRef subMenu;
  int levelPrerequisite;  // EPSELevelReferenceName
  float wobbleMin, wobbleVar, wobbleTimeMin, wobbleTimeVar, moveForce, moveInertia;
};
struct _TFEPropLockedFrontEndMenuBubblePSD {
  char locked;
  TFAssetRef lockedTexture;
  TFColour lockedColour;
};
struct _TFEOverlayFrontEndBubbleLabelPSD {
  float textHeight, angleRange, startAngle, radius;
};
struct _TFEFullFrontEndOverlayPSD {
  short maxAlpha, minAlpha;
  float fadeTime;
  unsigned short startAlpha;
};
struct _TFEOverlayCharacterEntryPSD {
  TFWorldNodeRef stringOverlay;
  int entryStyle;  // EPSEOverlayCharacterEntryStyle
  TFWorldNodeRef selectionTexture;
  unsigned char numberOfColumns, startCharacter, endCharacter;
  float xSpacing, ySpacing;
};

// --- Classes --------------------------------------------------------------------------------------

/// The common frame of these classes: identity, record reading through ReadValues, fix-up of node
/// references through FixupRefs, copies through CopyValues, defaults through InitValues.
class CECFrontEndClassBase : public CStandInClassFrame {};

class CECGroupFrontEndMenu : public CECFrontEndClassBase, public _TFEGroupFrontEndMenuPSD {
 public:
  CECGroupFrontEndMenu();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
  void CopyValues(const CFEntityClass* src) override;
  void InitValues() override;
};

class CECPropFrontEndMenuBubble : public CECFrontEndClassBase, public _TFEPropFrontEndMenuBubblePSD {
 public:
  CECPropFrontEndMenuBubble();
  CFEntityClass* ReplicateEntityClass() const override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
  void CopyValues(const CFEntityClass* src) override;
  void InitValues() override;
};

class CECPropLockedFrontendMenuBubble : public CECPropFrontEndMenuBubble, public _TFEPropLockedFrontEndMenuBubblePSD {
 public:
  CECPropLockedFrontendMenuBubble();
  CFEntityClass* ReplicateEntityClass() const override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  int HasParentClass(EFEntityClassId classId) const override {
    return (int)classId == GAME_ENTITYCLASS_PROP_FRONTEND_MENU_BUBBLE;
  }

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void CopyValues(const CFEntityClass* src) override;
  void InitValues() override;
};

class CECOverlayFrontEndBubbleLabel : public CECFrontEndClassBase, public _TFEOverlayFrontEndBubbleLabelPSD {
 public:
  CECOverlayFrontEndBubbleLabel();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void CopyValues(const CFEntityClass* src) override;
  void InitValues() override;
};

class CECFullFrontEndOverlay : public CECFrontEndClassBase, public _TFEFullFrontEndOverlayPSD {
 public:
  CECFullFrontEndOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void CopyValues(const CFEntityClass* src) override;
  void InitValues() override;
};

class CECCharacterEntryOverlaySet : public CECFrontEndClassBase, public _TFEOverlayCharacterEntryPSD {
 public:
  CECCharacterEntryOverlaySet();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
  void CopyValues(const CFEntityClass* src) override;
  void InitValues() override;
};

/// Adds the front end's classes to the descriptors the entity-class tables are built from.
void GameAddFrontEndEntityClassDescriptors();
