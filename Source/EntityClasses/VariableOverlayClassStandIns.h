// STAND-INS until the presentation entity classes are generated: the entity classes of the HUD's
// variable overlay sets and their widgets, with exactly the fields the node classes read, in record
// order, with their defaults. Each class holds its own attribute block as a second base, so that a
// copy takes the block whole. Unlike the generated classes they check their records as they read
// them: a record cut short, a token of the wrong type or an enumeration value out of range is refused
// with a logged error and fails the world's load. Node references resolve at fix-up pass 0.
// Replaced by the generated descriptors.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexpEntityClassTypes.h"

// The reader is only taken by reference here, so a declaration is enough.
class EntityClassRecordReader;

// The ids follow no order but must be unique. They serve as template arguments below, so they have
// to be constants, and each is used again in the class's constructor and in its row of the
// descriptor table. SetIdentity narrows the value to short, so it has to fit one.
#define GAME_ENTITYCLASS_VARIABLE_OVERLAY_SET 88
#define GAME_ENTITYCLASS_VARIABLE_GAUGE_OVERLAY 344
#define GAME_ENTITYCLASS_VARIABLE_SLIDER_OVERLAY 107
#define GAME_ENTITYCLASS_VARIABLE_STRING_OVERLAY 354
#define GAME_ENTITYCLASS_VARIABLE_DUALSTRING_OVERLAY 59
#define GAME_ENTITYCLASS_VARIABLE_STRING_HUD_OVERLAY 339
#define GAME_ENTITYCLASS_VARIABLE_SWITCH_OVERLAY 120
#define GAME_ENTITYCLASS_VARIABLE_TEXTURE_OVERLAY 67
#define GAME_ENTITYCLASS_VARIABLE_GIANT_PROGRESS 270
#define GAME_ENTITYCLASS_VARIABLE_INFO_OVERLAY 234
#define GAME_ENTITYCLASS_VARIABLE_COLON_ALIGNED_TIMER 217
#define GAME_ENTITYCLASS_VARIABLE_COUNTER_OVERLAY 220
#define GAME_ENTITYCLASS_VARIABLE_Z_PICKUP_HUD_OVERLAY 97

// In these enumerations the NOOF_ENTRIES value counts the real ones and serves as the bound when a
// record is read: here 0 and 1 are accepted and 2 is refused. A new value goes before it, and the
// existing numbers must stay, because records store them.
enum EPSEAppearMethod {
  EPSEAPPEAR_METHOD_FADE = 0,
  EPSEAPPEAR_METHOD_SLIDE = 1,
  EPSEAPPEAR_METHOD_NOOF_ENTRIES = 2,
};
enum EPSESlideDirection {
  EPSESLIDE_DIRECTION_LEFT = 0,
  EPSESLIDE_DIRECTION_RIGHT = 1,
  EPSESLIDE_DIRECTION_UP = 2,
  EPSESLIDE_DIRECTION_DOWN = 3,
  EPSESLIDE_DIRECTION_NOOF_ENTRIES = 4,
};
// InitValues names no default for highlightType; clearing the block to zero selects the first
// value, percentage.
enum EPSEOverlayHighlightMode {
  EPSEOVERLAY_HIGHLIGHT_MODE_PERCENTAGE = 0,
  EPSEOVERLAY_HIGHLIGHT_MODE_WHEN_ACTIVE = 1,
  EPSEOVERLAY_HIGHLIGHT_MODE_WHEN_VALUE_CHANGES = 2,
  EPSEOVERLAY_HIGHLIGHT_MODE_NOOF_ENTRIES = 3,
};
enum EPSEStringConversionType {
  EPSESTRING_CONVERSION_TYPE_NORMAL = 0,
  EPSESTRING_CONVERSION_TYPE_TIMER = 1,
  EPSESTRING_CONVERSION_TYPE_PERCENTAGE = 2,
  EPSESTRING_CONVERSION_TYPE_NOOF_ENTRIES = 3,
};
// The switch's default is SWITCH_STRING and not the value 0, so its InitValues has to set it
// explicitly.
enum EPSESwitchType {
  EPSESWITCH_TYPE_SWITCH_TEXTURE = 0,
  EPSESWITCH_TYPE_SWITCH_STRING = 1,
  EPSESWITCH_TYPE_HIGHLIGHT_NODE = 2,
  EPSESWITCH_TYPE_NOOF_ENTRIES = 3,
};
enum EPSEOverlayCounterMode {
  EPSEOVERLAY_COUNTER_MODE_LINE = 0,
  EPSEOVERLAY_COUNTER_MODE_ALTERNATIVE = 1,
  EPSEOVERLAY_COUNTER_MODE_NOOF_ENTRIES = 2,
};
enum EPSEOverlayCounterStyle {
  EPSEOVERLAY_COUNTER_STYLE_NONE = 0,
  EPSEOVERLAY_COUNTER_STYLE_BOB = 1,
  EPSEOVERLAY_COUNTER_STYLE_BUBBLES = 2,
  EPSEOVERLAY_COUNTER_STYLE_ANIMATED = 3,
  EPSEOVERLAY_COUNTER_STYLE_NOOF_ENTRIES = 4,
};
// The number of game variables, not the last index: variableType and nextStringColour run from 0
// to 80.
#define EPSEGAME_VARIABLE_COUNT 81

// --- Attribute blocks, in record order ------------------------------------------------------------

struct _TFEVariableOverlaySetPSD {
  int variableType;  // EPSEGameVariable
  char alwaysUpdateValue, startOnScreen;
  int appearMethod, slideDirection;
  float visibleAlpha, appearTime, onScreenTime, inertia;
  char angularInertia, sticky, lockControl, explictControlOnly, ignoreCompleteHide, bitfieldSwitch;
  // Unsigned so that the full accepted range of 0 to 255 fits.
  unsigned char bitCheck;
  char hasHighlight;
  TFWorldNodeRef highlightTexture;
  int highlightType;
  char withinPercentage;
  float percentage, highlightDisplayTime;
  char pulse;
  float highlightFadeSpeed;
  unsigned int highlightSFX;
  char loopingSFX;
  TFWorldNodeRef overlayString;
  unsigned int onChangeSFX;
};
// The widget blocks are not cleared with memset. Their defaults come from the InitValues of the
// class that holds the block, so a new field needs a line there, one in ReadValues and, for a node
// reference, one in FixupRefs.
struct _TFEVariableGaugeOverlayPSD {
  TFWorldNodeRef pointerNode;
  float minAngle, maxAngle;
};
struct _TFEVariableSliderOverlayPSD {
  TFWorldNodeRef barOne, slider;
  char barAdjusts, verticalBar, flipDirection;
};
struct _TFEVariableStringOverlayPSD {
  TFWorldNodeRef stringOverlay;
  char useStringTableEntries;
  int stringConversionType;
  unsigned int timerChangeSFX;
  char showJustSeconds, showMaxValue;
  float rotation;
  char useOnScreenTimers;
};
// Holds no node reference, so the class using it needs no FixupRefs of its own; the string HUD and
// counter blocks are alike in this.
struct _TFEVariableDualStringOverlayPSD {
  int nextStringColour;  // EPSEGameVariable
  float transitionTime;
};
struct _TFEVariableStringHudOverlayPSD {
  int displayObjectiveGroup;  // EPSELevelObjectiveGroupType
  char startsActivated;
};
// The three reference types are bound in different ways: TFWorldNodeRef in FixupRefs, TFAssetRef
// by registering a resource client, while the TFAssetAttribute pair is only read from the record.
// A new member must be added to the step that suits its type.
struct _TFEVariableSwitchOverlayPSD {
  int switchType;
  TFAssetAttribute onString, offString;
  TFWorldNodeRef stringNode;
  TFAssetRef onTexture, offTexture;
  TFWorldNodeRef textureNode, onNode, offNode, highlight;
  char scaleItems;
  float selectedItemScale, unselectedItemScale;
};
struct _TFEVariableTextureOverlayPSD {
  TFWorldNodeRef overlay, optionalOverlay;
  char flashes;
  float fadeSpeed;
  char startVisible;
  unsigned int sfxSample;
  char positional;
};
struct _TFEVariableCounterOverlayPSD {
  int counterType;  // EPSEOverlayCounterMode
  int style;        // EPSEOverlayCounterStyle
  float gapBetweenItems, verticalDisplacement;
  float minXScale, maxXScale, minYScale, maxYScale;
  char useTexturePage;
};
struct _TFEVariableZPickupCounterPSD {
  TFWorldNodeRef bubbleTextureOverlay, bubblePopStringSet;
};
struct _TFEVariableGiantProgressPSD {
  TFWorldNodeRef barTexture, bunletNode, bunletTexture, nimbrelNode, nimbrelTexture;
};
struct _TFEInfoTextOverlayPSD {
  TFWorldNodeRef quickInfoString;
  float displayForTime;
};
struct _TFEVariableColonAlignedTimerPSD {
  TFWorldNodeRef secondsStringOverlay, hundredthsStringOverlay;
  char minsAndSeconds;
};

// --- Classes --------------------------------------------------------------------------------------

class CECVariableOverlaySet : public CFEntityClass, public _TFEVariableOverlaySetPSD {
 public:
  CECVariableOverlaySet();
  // Parse, PostLoadFixup, InitEntityClass and CopyEntityClass are written once in this class and
  // not overridden by the widgets; they reach the derived parts through the four protected virtual
  // functions below.
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  int HasParentClass(EFEntityClassId classId) const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  // Static, so that the widget template can ask a parent type for its id without an object.
  static int ClassId() { return GAME_ENTITYCLASS_VARIABLE_OVERLAY_SET; }

 protected:
  /// Sets the identity of the class (ident, CRCs, id).
  void SetIdentity(const char* ident, int id, unsigned int contentsCRC, const char* nodeClass);
  /// Each class reads its parent's values, then its own.
  virtual void ReadValues(EntityClassRecordReader& in);
  /// Each class resolves its parent's references, then its own (pass 0).
  virtual void FixupRefs(CFMode_World* world);
  /// Each class copies its parent's block, then its own; src is of this class.
  virtual void CopyValues(const CFEntityClass* src);
  /// Each class sets its parent's defaults, then its own.
  virtual void InitValues();
};

/// A widget's class: the parent's values, then its own block TBlock.
template <class TParent, class TBlock, int Id>
class TVariableOverlayClass : public TParent, public TBlock {
 public:
  // Answers for ancestors only, not for the class itself. For a dual string overlay (59), 354
  // matches the parent's ClassId at once, 88 matches one level up, and 59 runs through to the set,
  // which returns 0. The TParent qualification is needed: an unqualified call would dispatch back
  // to the same function without end.
  int HasParentClass(EFEntityClassId classId) const override {
    return (int)classId == TParent::ClassId() || TParent::HasParentClass(classId);
  }
  // Hides the parent's ClassId. Without it a widget would answer with its parent's id, and
  // HasParentClass in a class derived from it would test the wrong number.
  static int ClassId() { return Id; }

 protected:
  // Runs from the set down to the widget: for a counter overlay the set's block is copied first,
  // then the texture block, then the counter's. It relies on CopyEntityClass having checked that
  // both objects have the same type, so that the cast finds TBlock. A block type may occur only
  // once in a chain, since an ambiguous base makes dynamic_cast give null.
  void CopyValues(const CFEntityClass* src) override {
    TParent::CopyValues(src);
    static_cast<TBlock&>(*this) = *dynamic_cast<const TBlock*>(src);
  }
};

class CECVariableGaugeOverlay
    : public TVariableOverlayClass<CECVariableOverlaySet, _TFEVariableGaugeOverlayPSD, GAME_ENTITYCLASS_VARIABLE_GAUGE_OVERLAY> {
 public:
  CECVariableGaugeOverlay();
  // Needed in each widget class. An inherited version would build the parent's class, and
  // CopyEntityClass would then do nothing because the types differ.
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
  void InitValues() override;
};

class CECVariableSliderOverlay
    : public TVariableOverlayClass<CECVariableOverlaySet, _TFEVariableSliderOverlayPSD, GAME_ENTITYCLASS_VARIABLE_SLIDER_OVERLAY> {
 public:
  CECVariableSliderOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
  void InitValues() override;
};

class CECVariableStringOverlay
    : public TVariableOverlayClass<CECVariableOverlaySet, _TFEVariableStringOverlayPSD, GAME_ENTITYCLASS_VARIABLE_STRING_OVERLAY> {
 public:
  CECVariableStringOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
  void InitValues() override;
};

class CECVariableDualStringOverlay
    : public TVariableOverlayClass<CECVariableStringOverlay, _TFEVariableDualStringOverlayPSD,
                                   GAME_ENTITYCLASS_VARIABLE_DUALSTRING_OVERLAY> {
 public:
  CECVariableDualStringOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void InitValues() override;
};

class CECVariableStringHUDOverlay
    : public TVariableOverlayClass<CECVariableStringOverlay, _TFEVariableStringHudOverlayPSD,
                                   GAME_ENTITYCLASS_VARIABLE_STRING_HUD_OVERLAY> {
 public:
  CECVariableStringHUDOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void InitValues() override;
};

class CECVariableSwitchOverlay
    : public TVariableOverlayClass<CECVariableOverlaySet, _TFEVariableSwitchOverlayPSD, GAME_ENTITYCLASS_VARIABLE_SWITCH_OVERLAY> {
 public:
  CECVariableSwitchOverlay();
  CFEntityClass* ReplicateEntityClass() const override;
  /// Registers the two textures as texture clients (none for a CRC of 0).
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
  void InitValues() override;
};

class CECVariableTextureOverlay
    : public TVariableOverlayClass<CECVariableOverlaySet, _TFEVariableTextureOverlayPSD, GAME_ENTITYCLASS_VARIABLE_TEXTURE_OVERLAY> {
 public:
  CECVariableTextureOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
  void InitValues() override;
};

class CECVariableCounterOverlay
    : public TVariableOverlayClass<CECVariableTextureOverlay, _TFEVariableCounterOverlayPSD,
                                   GAME_ENTITYCLASS_VARIABLE_COUNTER_OVERLAY> {
 public:
  CECVariableCounterOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  // There is no FixupRefs beside this: the inherited one resolves overlay and optionalOverlay, and
  // the counter's own fields are numbers and a flag.
  void ReadValues(EntityClassRecordReader& in) override;
  void InitValues() override;
};

class CECVariableZPickupHUDOverlay
    : public TVariableOverlayClass<CECVariableStringOverlay, _TFEVariableZPickupCounterPSD,
                                   GAME_ENTITYCLASS_VARIABLE_Z_PICKUP_HUD_OVERLAY> {
 public:
  CECVariableZPickupHUDOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  // Resolves five references in all: highlightTexture and overlayString of the set, stringOverlay
  // of the string overlay, and the two of its own block.
  void FixupRefs(CFMode_World* world) override;
  void InitValues() override;
};

class CECVariableGiantProgress
    : public TVariableOverlayClass<CECVariableOverlaySet, _TFEVariableGiantProgressPSD, GAME_ENTITYCLASS_VARIABLE_GIANT_PROGRESS> {
 public:
  CECVariableGiantProgress();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
  void InitValues() override;
};

class CECVariableInfoOverlay
    : public TVariableOverlayClass<CECVariableOverlaySet, _TFEInfoTextOverlayPSD, GAME_ENTITYCLASS_VARIABLE_INFO_OVERLAY> {
 public:
  CECVariableInfoOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
  // Unlike the other widgets, this one also changes a default in the set's own block,
  // variableType.
  void InitValues() override;
};

// Derives from the set and not from the string overlay, so it has no stringOverlay or conversion
// type; its two string nodes are its own.
class CECVariableColonAlignedTimer
    : public TVariableOverlayClass<CECVariableOverlaySet, _TFEVariableColonAlignedTimerPSD,
                                   GAME_ENTITYCLASS_VARIABLE_COLON_ALIGNED_TIMER> {
 public:
  CECVariableColonAlignedTimer();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
  void InitValues() override;
};

/// Adds the thirteen classes' descriptors (called before the runtime builds its class tables).
void GameAddVariableOverlayEntityClassDescriptors();
