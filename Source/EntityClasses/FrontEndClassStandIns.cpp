// STAND-INS for the front end's entity classes (see the header).
#include "FrontEndClassStandIns.h"

#include <string.h>
#include <typeinfo>

#include "EntityClassRecordReader.h"
#include "EntityClassTemplate.h"
#include "Game/CGameProgress.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "frRuntime/CFMode_World.h"

// Builds the entity classes behind a bubble-style menu: the menu, two kinds of bubble, the bubble
// label, a fading background overlay and a character-entry set. A constructor sets identity and
// defaults, ReadValues then replaces the defaults from a record, FixupRefs turns node CRCs into
// pointers, and the bubbles register their textures as clients. The fields live in a separate
// attribute-block base, so CopyValues can move a block with one assignment. ReadValues takes
// tokens one after another, so the order of its statements is the record format.
// GameAddFrontEndEntityClassDescriptors has to run before the class tables are built from the
// descriptors.
#define FRONTEND_CLASS_NEW new ("File", 0, 0x1001)

namespace {

// Asset CRCs that InitValues stores before a record is read. This one is the plain bubble's shell
// mesh; the three kLocked values take the place of zero CRCs in the locked bubble.
const unsigned int kDefaultOutsideMeshCRC = 0xDC0E0F20u;
const unsigned int kLockedInsideReplaceCRC = 0xD0DC641Du;
const unsigned int kLockedOutsideReplaceCRC = 0xB2D6245Fu;
const unsigned int kLockedOutsideReplaceWithCRC = 0x23EFEC5Bu;
// Exclusive upper bound for miniGameDifficulty, so the accepted values are 0 to 4.
const int kMiniGameDifficulties = 5;

// For blocks that are not zero-filled as a whole; the menu and bubble blocks reach the same state
// through memset.
void ClearRef(TFWorldNodeRef& ref) {
  ref.nodeCrc = 0;
  ref.nodePtr = nullptr;
  ref.isSector = 0;
}
// Overwrites clientPtr without unregistering it, so call it only on a reference that holds no
// registered client. A CRC passed in becomes the default asset; without one, resourceCrc is 0.
void ClearAsset(TFAssetRef& ref, unsigned int crc = 0) {
  ref.resourceCrc = crc;
  ref.clientPtr = nullptr;
  ref.deployLocation = EFDEPLOYLOCATION_DONT;
}
// A null world unresolves the reference: the pointer and sector flag are dropped, so no pointer
// into an earlier world lingers, but nodeCrc stays and a later call with a world can resolve it
// again.
void Fixup(CFMode_World* world, TFWorldNodeRef& ref) {
  if (world)
    fFixupNodeRef(world, ref);
  else
    ref.nodePtr = nullptr, ref.isSector = 0;
}
// Records hold flags as integer tokens, while the blocks keep them in a single char.
char Flag(EntityClassRecordReader& in, const char* field) { return (char)in.Int(field); }

/// Copies one block of src, which is of the same class as the copy.
template <class TBlock>
void CopyBlock(TBlock& to, const CFEntityClass* src) {
  // TBlock is not derived from CFEntityClass, so this is a sideways cast that needs the run-time
  // type of src. The result is dereferenced at once: src must be non-null and must contain a
  // TBlock. Because the whole block is assigned, a field added to the struct is copied without a
  // change here.
  to = *dynamic_cast<const TBlock*>(src);
}

}  // namespace

// --- The menu --------------------------------------------------------------------------------------

CECGroupFrontEndMenu::CECGroupFrontEndMenu() {
  SetIdentity("Group FrontEnd Menu", GAME_ENTITYCLASS_GROUP_FRONTEND_MENU, 0x1E1F2AF4u, "CGroupFrontEndMenu");
  // The qualified name states which version runs. Inside a constructor a further derived class's
  // override would not be reached in any case.
  CECGroupFrontEndMenu::InitValues();
}
// Makes a new object with default values, not a duplicate of this one; carrying the values across
// is the job of CopyValues.
CFEntityClass* CECGroupFrontEndMenu::ReplicateEntityClass() const { return FRONTEND_CLASS_NEW CECGroupFrontEndMenu(); }

void CECGroupFrontEndMenu::InitValues() {
  // Binding v to the block base limits both the address and sizeof to the attribute fields.
  // Clearing *this as the full class would also wipe the virtual table pointers and the state kept
  // in the frame base.
  _TFEGroupFrontEndMenuPSD& v = *this;
  memset(&v, 0, sizeof v);
  groupRadius = 80.0f;
  distanceFromCamera = 250.0f;
  zTilt = 30.0f;
  // Has to be set explicitly, because the zero left by memset would mean
  // EPSEFRONTENDCONTROLLERACTIONS_MOVE_X_AXIS.
  controllerActivateButton = EPSEFRONTENDCONTROLLERACTIONS_SELECT;
  selectedScale = 1.2f;
  unSelectedScale = 1.0f;
  previousItemScale = nextItemScale = 1.1f;
  menuOffset[3] = 1.0f;
}

// Reordering these reads, or skipping one, would shift the later fields onto the wrong tokens. The
// quoted names must stay with their fields.
void CECGroupFrontEndMenu::ReadValues(EntityClassRecordReader& in) {
  in.Node(controller, "controller");
  startActive = Flag(in, "startActive");
  in.Node(parentMenu, "parentMenu");
  groupRadius = in.Float("groupRadius");
  distanceFromCamera = in.Float("distanceFromCamera");
  xTilt = in.Float("xTilt");
  zTilt = in.Float("zTilt");
  in.Node(overlaySet, "overlaySet");
  // The NOOF entry is 10, so channels 0 to 9 pass and 10 is out of range.
  controllerActivateButton = in.Enum("controllerActivateButton", EPSEFRONTENDCONTROLLERACTIONS_NOOF);
  in.Node(defaultBubble, "defaultBubble");
  selectedScale = in.Float("selectedScale");
  unSelectedScale = in.Float("unSelectedScale");
  previousItemScale = in.Float("previousItemScale");
  nextItemScale = in.Float("nextItemScale");
  // Three consecutive tokens share one field name, filling x, y and z in turn.
  for (int i = 0; i < 3; ++i) menuOffset[i] = in.Float("menuOffset");
  // The fourth component is not in the record, so it is set here rather than read.
  menuOffset[3] = 1.0f;
  showSelectString = Flag(in, "showSelectString");
  showRotateString = Flag(in, "showRotateString");
  showBackString = Flag(in, "showBackString");
  showPlayString = Flag(in, "showPlayString");
  displayLabelText = Flag(in, "displayLabelText");
  in.Attribute(menuTitleLabel, "menuTitleLabel");
}

void CECGroupFrontEndMenu::FixupRefs(CFMode_World* world) {
  // The list holds pointers so that Fixup changes the members themselves. A node reference added
  // to the block must be added here too, or its nodePtr stays null after loading.
  for (TFWorldNodeRef* ref : {&controller, &parentMenu, &overlaySet, &defaultBubble}) Fixup(world, *ref);
}

void CECGroupFrontEndMenu::CopyValues(const CFEntityClass* src) { CopyBlock<_TFEGroupFrontEndMenuPSD>(*this, src); }

// --- The bubbles -----------------------------------------------------------------------------------

CECPropFrontEndMenuBubble::CECPropFrontEndMenuBubble() {
  SetIdentity("Prop FrontEnd Menu Bubble", GAME_ENTITYCLASS_PROP_FRONTEND_MENU_BUBBLE, 0x7B04E859u,
              "CPropFrontEndMenuBubble");
  CECPropFrontEndMenuBubble::InitValues();
}
CFEntityClass* CECPropFrontEndMenuBubble::ReplicateEntityClass() const {
  return FRONTEND_CLASS_NEW CECPropFrontEndMenuBubble();
}

void CECPropFrontEndMenuBubble::InitValues() {
  _TFEPropFrontEndMenuBubblePSD& v = *this;
  // Besides the references and flags, this empties the three text buffers and leaves levelID,
  // levelPrerequisite and miniGameDifficulty at 0.
  memset(&v, 0, sizeof v);
  // Sets the deploy location by name, so that "not deployed" does not depend on that enumerator
  // being zero.
  for (TFAssetRef* ref : {&insideReplaceTexture, &insideReplaceWithTexture, &outsideReplaceTexture,
                          &outsideReplaceWithTexture})
    ClearAsset(*ref);
  // Unlike the four textures, the shell mesh starts with a real CRC, so a bubble made without a
  // record still names a mesh.
  ClearAsset(outsideMesh, kDefaultOutsideMeshCRC);
  menuOptionType = EPSEMENU_OPTION_TYPE_SUB_MENU;
  wobbleMin = wobbleVar = 5.0f;
  wobbleTimeMin = 0.25f;
  wobbleTimeVar = 0.5f;
  moveForce = 0.4f;
  moveInertia = 0.06f;
}

void CECPropFrontEndMenuBubble::ReadValues(EntityClassRecordReader& in) {
  in.Asset(insideReplaceTexture, "insideReplaceTexture");
  in.Asset(insideReplaceWithTexture, "insideReplaceWithTexture");
  in.Asset(outsideReplaceTexture, "outsideReplaceTexture");
  in.Asset(outsideReplaceWithTexture, "outsideReplaceWithTexture");
  in.Asset(outsideMesh, "outsideMesh");
  in.Node(overlaySet, "overlaySet");
  in.Node(label, "label");
  // Accepts 0 to 12, since EPSEMENU_OPTION_TYPE_NOOF_ENTRIES is 13.
  menuOptionType = in.Enum("menuOptionType", EPSEMENU_OPTION_TYPE_NOOF_ENTRIES);
  levelID = in.Enum("levelID", EPSEMAJOR_LEVEL_NAME_NOOF_ENTRIES);
  // The limit passed is the same macro that sizes the array in the block. The two must stay equal,
  // or the token could be written past the buffer.
  in.Token(levelToLoad, FRONTEND_BUBBLE_TEXT_LENGTH, "levelToLoad");
  in.Token(videoToPlay, FRONTEND_BUBBLE_TEXT_LENGTH, "videoToPlay");
  playLocalisedVersion = Flag(in, "playLocalisedVersion");
  in.Token(loadingTransWorld, FRONTEND_BUBBLE_TEXT_LENGTH, "loadingTransWorld");
  miniGame = Flag(in, "miniGame");
  miniGameDifficulty = in.Enum("miniGameDifficulty", kMiniGameDifficulties);
  in.Node(subMenu, "subMenu");
  levelPrerequisite = in.Enum("levelPrerequisite", GAME_NOOF_LEVEL_REFERENCES);
  wobbleMin = in.Float("wobbleMin");
  wobbleVar = in.Float("wobbleVar");
  wobbleTimeMin = in.Float("wobbleTimeMin");
  wobbleTimeVar = in.Float("wobbleTimeVar");
  moveForce = in.Float("moveForce");
  moveInertia = in.Float("moveInertia");
}

void CECPropFrontEndMenuBubble::FixupRefs(CFMode_World* world) {
  // The locked bubble inherits this unchanged, because its extra block holds no node references.
  for (TFWorldNodeRef* ref : {&overlaySet, &label, &subMenu}) Fixup(world, *ref);
}

void CECPropFrontEndMenuBubble::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC,
                                                        unsigned int localCRC) {
  // The shell's mesh is not registered here: the bubble makes its own animating actor of it.
  for (TFAssetRef* ref : {&insideReplaceTexture, &insideReplaceWithTexture, &outsideReplaceTexture,
                          &outsideReplaceWithTexture})
    ecRegisterAssetRef(*ref, EECASSETKIND_TEXTURE, worldPtr, globalCRC, localCRC);
}

void CECPropFrontEndMenuBubble::UnregisterResourceClients() {
  // Must list the same references as RegisterResourceClients; one missing here would remain
  // registered after the class is released.
  for (TFAssetRef* ref : {&insideReplaceTexture, &insideReplaceWithTexture, &outsideReplaceTexture,
                          &outsideReplaceWithTexture})
    ecUnregisterAssetRef(*ref);
}

void CECPropFrontEndMenuBubble::CopyValues(const CFEntityClass* src) {
  CopyBlock<_TFEPropFrontEndMenuBubblePSD>(*this, src);
}

CECPropLockedFrontendMenuBubble::CECPropLockedFrontendMenuBubble() {
  // The base constructor has already run with the plain bubble's identity and defaults, so this
  // call and the InitValues below replace them.
  SetIdentity("Prop Locked Frontend Menu Bubble", GAME_ENTITYCLASS_PROP_LOCKED_FRONTEND_MENU_BUBBLE, 0x820D26C5u,
              "CPropLockedFrontEndMenuBubble");
  CECPropLockedFrontendMenuBubble::InitValues();
}
CFEntityClass* CECPropLockedFrontendMenuBubble::ReplicateEntityClass() const {
  return FRONTEND_CLASS_NEW CECPropLockedFrontendMenuBubble();
}

void CECPropLockedFrontendMenuBubble::InitValues() {
  // Has to come first: it zero-fills the shared block and would erase the locked CRCs if it ran
  // after them.
  CECPropFrontEndMenuBubble::InitValues();
  // Three of the four texture references get their own default here. insideReplaceWithTexture
  // keeps CRC 0, and outsideMesh keeps the plain bubble's mesh.
  ClearAsset(insideReplaceTexture, kLockedInsideReplaceCRC);
  ClearAsset(outsideReplaceTexture, kLockedOutsideReplaceCRC);
  ClearAsset(outsideReplaceWithTexture, kLockedOutsideReplaceWithCRC);
  // The base's memset covers only the plain bubble's block, so the fields of the locked block are
  // assigned one by one.
  locked = 0;
  ClearAsset(lockedTexture);
  lockedColour = TFColour{255, 255, 255, 255};
}

void CECPropLockedFrontendMenuBubble::ReadValues(EntityClassRecordReader& in) {
  // A locked bubble's record starts with the complete plain bubble's fields; its own three follow.
  CECPropFrontEndMenuBubble::ReadValues(in);
  locked = Flag(in, "locked");
  in.Asset(lockedTexture, "lockedTexture");
  in.Colour(lockedColour, "lockedColour");
}

void CECPropLockedFrontendMenuBubble::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC,
                                                              unsigned int localCRC) {
  CECPropFrontEndMenuBubble::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  // lockedTexture is outside the base's list, so it is registered here and released in this
  // class's UnregisterResourceClients.
  ecRegisterAssetRef(lockedTexture, EECASSETKIND_TEXTURE, worldPtr, globalCRC, localCRC);
}

void CECPropLockedFrontendMenuBubble::UnregisterResourceClients() {
  CECPropFrontEndMenuBubble::UnregisterResourceClients();
  ecUnregisterAssetRef(lockedTexture);
}

void CECPropLockedFrontendMenuBubble::CopyValues(const CFEntityClass* src) {
  // The two blocks are separate bases and need a copy each. The second copy requires src to be a
  // locked bubble; a plain one has no such block.
  CECPropFrontEndMenuBubble::CopyValues(src);
  CopyBlock<_TFEPropLockedFrontEndMenuBubblePSD>(*this, src);
}

// --- Label, background overlay, character entry ----------------------------------------------------

CECOverlayFrontEndBubbleLabel::CECOverlayFrontEndBubbleLabel() {
  SetIdentity("Overlay FrontEnd Bubble Label", GAME_ENTITYCLASS_OVERLAY_FRONTEND_BUBBLE_LABEL, 0xAF8D1A41u,
              "COverlayFrontEndBubbleLabel");
  CECOverlayFrontEndBubbleLabel::InitValues();
}
CFEntityClass* CECOverlayFrontEndBubbleLabel::ReplicateEntityClass() const {
  return FRONTEND_CLASS_NEW CECOverlayFrontEndBubbleLabel();
}
void CECOverlayFrontEndBubbleLabel::InitValues() {
  // No memset here: the block is four floats and each is assigned, so a field added later needs
  // its own default line.
  textHeight = 10.0f;
  angleRange = 90.0f;
  startAngle = 225.0f;
  radius = 25.0f;
}
void CECOverlayFrontEndBubbleLabel::ReadValues(EntityClassRecordReader& in) {
  textHeight = in.Float("textHeight");
  angleRange = in.Float("angleRange");
  startAngle = in.Float("startAngle");
  radius = in.Float("radius");
}
void CECOverlayFrontEndBubbleLabel::CopyValues(const CFEntityClass* src) {
  CopyBlock<_TFEOverlayFrontEndBubbleLabelPSD>(*this, src);
}

CECFullFrontEndOverlay::CECFullFrontEndOverlay() {
  SetIdentity("FullFrontEndOverlay", GAME_ENTITYCLASS_FULLFRONTENDOVERLAY, 0x120A94DAu, "CFullFrontEndOverlay");
  CECFullFrontEndOverlay::InitValues();
}
CFEntityClass* CECFullFrontEndOverlay::ReplicateEntityClass() const { return FRONTEND_CLASS_NEW CECFullFrontEndOverlay(); }
void CECFullFrontEndOverlay::InitValues() {
  // The default start value, 50, lies between the minimum of 10 and the maximum of 70.
  maxAlpha = 70;
  minAlpha = 10;
  fadeTime = 2.0f;
  startAlpha = 50;
}
void CECFullFrontEndOverlay::ReadValues(EntityClassRecordReader& in) {
  // The bounds are those of the field's type, so an accepted value survives the cast. For example,
  // 40000 is outside the bounds here but within those of startAlpha, which is unsigned.
  maxAlpha = (short)in.Ranged("maxAlpha", -32768, 32767);
  minAlpha = (short)in.Ranged("minAlpha", -32768, 32767);
  fadeTime = in.Float("fadeTime");
  startAlpha = (unsigned short)in.Ranged("startAlpha", 0, 65535);
}
void CECFullFrontEndOverlay::CopyValues(const CFEntityClass* src) { CopyBlock<_TFEFullFrontEndOverlayPSD>(*this, src); }

CECCharacterEntryOverlaySet::CECCharacterEntryOverlaySet() {
  SetIdentity("Character Entry Overlay Set", GAME_ENTITYCLASS_CHARACTER_ENTRY_OVERLAY_SET, 0x00C38277u,
              "COverlayCharacterEntry");
  CECCharacterEntryOverlaySet::InitValues();
}
CFEntityClass* CECCharacterEntryOverlaySet::ReplicateEntityClass() const {
  return FRONTEND_CLASS_NEW CECCharacterEntryOverlaySet();
}
void CECCharacterEntryOverlaySet::InitValues() {
  ClearRef(stringOverlay);
  entryStyle = EPSEOVERLAY_CHARACTER_ENTRY_STYLE_ROTATOR_ENTRY;
  // Despite its name this is a node reference, so it is resolved in FixupRefs and is not
  // registered as a texture client.
  ClearRef(selectionTexture);
  numberOfColumns = 0;
  // Characters are stored as byte codes, so the default range is 65 to 90; a record gives the same
  // fields as integers from 0 to 255.
  startCharacter = 'A';
  endCharacter = 'Z';
  xSpacing = ySpacing = 5.0f;
}
void CECCharacterEntryOverlaySet::ReadValues(EntityClassRecordReader& in) {
  in.Node(stringOverlay, "stringOverlay");
  entryStyle = in.Enum("entryStyle", EPSEOVERLAY_CHARACTER_ENTRY_STYLE_NOOF_ENTRIES);
  in.Node(selectionTexture, "selectionTexture");
  numberOfColumns = (unsigned char)in.Ranged("numberOfColumns", 0, 255);
  startCharacter = (unsigned char)in.Ranged("startCharacter", 0, 255);
  endCharacter = (unsigned char)in.Ranged("endCharacter", 0, 255);
  xSpacing = in.Float("xSpacing");
  ySpacing = in.Float("ySpacing");
}
void CECCharacterEntryOverlaySet::FixupRefs(CFMode_World* world) {
  Fixup(world, stringOverlay);
  Fixup(world, selectionTexture);
}
void CECCharacterEntryOverlaySet::CopyValues(const CFEntityClass* src) {
  CopyBlock<_TFEOverlayCharacterEntryPSD>(*this, src);
}

// --- Factories -------------------------------------------------------------------------------------

namespace {
// Each instantiation is a plain function without arguments, so it can be stored in the table as a
// TFEntityClassFactory.
template <class T>
CFEntityClass* MakeGlobal() {
  CFEntityClass* c = FRONTEND_CLASS_NEW T();
  // The global flag is set in this factory and not in the constructor; ReplicateEntityClass
  // bypasses this step.
  if (c) c->classFlags.global = 1;
  return c;
}
}  // namespace

void GameAddFrontEndEntityClassDescriptors() {
  // The id and name in a row repeat those given to SetIdentity in that class's constructor, so
  // change both together. A class without a row cannot be created through the descriptors.
  const struct {
    int id;
    const char* name;
    TFEntityClassFactory factory;
  } rows[] = {
      {GAME_ENTITYCLASS_GROUP_FRONTEND_MENU, "Group FrontEnd Menu", MakeGlobal<CECGroupFrontEndMenu>},
      {GAME_ENTITYCLASS_PROP_FRONTEND_MENU_BUBBLE, "Prop FrontEnd Menu Bubble", MakeGlobal<CECPropFrontEndMenuBubble>},
      {GAME_ENTITYCLASS_PROP_LOCKED_FRONTEND_MENU_BUBBLE, "Prop Locked Frontend Menu Bubble",
       MakeGlobal<CECPropLockedFrontendMenuBubble>},
      {GAME_ENTITYCLASS_OVERLAY_FRONTEND_BUBBLE_LABEL, "Overlay FrontEnd Bubble Label",
       MakeGlobal<CECOverlayFrontEndBubbleLabel>},
      {GAME_ENTITYCLASS_FULLFRONTENDOVERLAY, "FullFrontEndOverlay", MakeGlobal<CECFullFrontEndOverlay>},
      {GAME_ENTITYCLASS_CHARACTER_ENTRY_OVERLAY_SET, "Character Entry Overlay Set",
       MakeGlobal<CECCharacterEntryOverlaySet>},
  };
  // The table is local, but the names are string literals and the factories are functions, so both
  // outlive this call.
  for (const auto& r : rows) frAddEntityClassDescriptor(r.id, r.name, r.factory);
}
