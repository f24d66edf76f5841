// The shop mode (see the header).
#include "CGameMode_Shop.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "CRefPointShopConceptViewer.h"
#include "CGameMode_PauseMenu.h"
#include "Game/CGlobalData.h"
#include "Props/CPropBase.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/stringTable.h"
#include "bMaths/scalar.h"
#include "bSound/soundBank.h"
#include "bSound/wave.h"
#include "feCore/CFController.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"
#include "feCore/CFTransform.h"
#include "feCore/fProperty.h"
#include "bInput/input.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/CFWorldSector.h"

// --- Tuning ---
static const float SHOP_CURSOR_MOVE_DURATION = 0.2f;
// Seconds for the black screen to clear on entry and to close on exit. The other times below are
// also in seconds.
static const float SHOP_FADE_TIME = 1.0f;
static const float SHOP_MUSIC_FADE_TIME = 1.0f;
static const float SHOP_HINT_FADE_TIME = 0.5f;
static const float SHOP_NUMBER_FADE_TIME = 1.0f;
// Length of the camera's slide between the prize machine and the gallery. The sine factor in
// UpdateShop reaches 1 at exactly 2 seconds, so changing this alone makes the slide end with a
// jump.
static const float SHOP_MOVE_TIME = 2.0f;
static const float SHOP_STEP_TIME = 0.5f;
static const float SHOP_ZOOM_TIME = 1.0f;
// Share of the remaining distance that MoveCameraTowards covers on each call. It is a share per
// frame, not per second.
static const float SHOP_ZOOM_RATE = 0.1f;
// The camera rests at (0, 160, -25) before the machine. The two gallery values are offsets from
// there, so it rests at (-1000, 160, -52) before the pictures, the same point as m_vNormalPos.
static const float SHOP_CAMERA_Y = 160.0f;
static const float SHOP_CAMERA_Z = -25.0f;
static const float SHOP_GALLERY_X = -1000.0f;
static const float SHOP_GALLERY_DZ = -27.0f;
static const float SHOP_CURSOR_Y = -100.0f;
// The cursor's x for picture p is -193 + 74p, so the fifth picture (p = 4) sits at 103. Track t
// sits at 173.62 + 74t, which gives 173.62 and 247.62.
static const float SHOP_CURSOR_IMAGE_X0 = -193.0f;
static const float SHOP_CURSOR_MUSIC_X0 = 173.62f;
static const float SHOP_CURSOR_STEP = 74.0f;
static const float SHOP_CURSOR_START_X = -189.0f;
static const float SHOP_MOTOR_MIN_RANGE = 250.0f;
static const float SHOP_MOTOR_MAX_RANGE = 500.0f;
static const char* const SHOP_SOUND_PACKAGE = "s_front_end";
static const char* const SHOP_MUSIC_GROUP = "m_fnd";
static const char* const SHOP_MUSIC_TRACK = "mu_shop.wav";
static const char* const SHOP_MOTOR_LOOP = "s_motor_loop.wav";
static const char* const SHOP_SUCK_ANIM = "jumblesuck";
static const char* const SHOP_DANCE_ANIM = "dance";
// The order matters: SetupLockedIcons picks 0 or 1 for a locked or unlocked picture and 2 or 3 for
// a locked or unlocked track.
static const char* const kIconTextureNames[SHOP_NOOF_ICON_TEXTURES] = {"concept_gray", "concept_colour", "music_note_gray",
                                                                      "music_note_colour"};
// A name's place here is the gallery index used throughout: for the sector's package CRC, its
// unlock ids, its reactions and its music. Sectors with an index below SHOP_NOOF_LEVEL_SECTORS
// have music, so those must stay in front.
static const char* const kSectorNames[SHOP_NOOF_SECTORS] = {
    "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "ex1", "ex2", "ex3", "ex4", "ex5", "ex6", "ex7", "ex8"};

// Two rows for each level sector, found as 2 * sector + track. Sector 3 with track 1 gives row 7,
// which is "m_l4" on sub-stream 0. Rows may share a stream and differ just in the sub-stream made
// audible. The zero in each row is replaced by the stream name's CRC in SetupShop.
TShopMusicTrack g_axMusicTracks[SHOP_NOOF_MUSIC_TRACKS] = {
    {"m_l1", "mu_l1.wav", 0, 0}, {"m_l1", "mu_l1.wav", 0, 1}, {"m_l2", "mu_l2.wav", 0, 1}, {"m_l2", "mu_l2.wav", 0, 2},
    {"m_l3", "mu_l3.wav", 0, 0}, {"m_l3", "mu_l3.wav", 0, 2}, {"m_l4", "mu_l4.wav", 0, 1}, {"m_l4", "mu_l4.wav", 0, 0},
    {"m_l5", "mu_l5.wav", 0, 0}, {"m_l5", "mu_l5.wav", 0, 1}, {"m_l6", "mu_l6.wav", 0, 0}, {"m_l4", "mu_l4.wav", 0, 2},
    {"m_l7", "mu_l7.wav", 0, 0}, {"m_l5", "mu_l5.wav", 0, 0}, {"m_l8", "mu_l8.wav", 0, 0}, {"m_l4", "mu_l4.wav", 0, 2},
    {"m_l9", "mu_l9.wav", 0, 0}, {"m_l4", "mu_l4.wav", 0, 2}};

// Animation CRCs laid out flat as sector * SHOP_NOOF_IMAGES + picture. SetupSkibAnims fills the
// table from the letters below, and SetCurrentTexture reads it.
unsigned int g_aunSkibImageAnims[SHOP_NOOF_SECTORS * SHOP_NOOF_IMAGES];
// The pet character's reactions by sector, pictures 1 to 5: A scared, B shock, C happy.
static const char* const kSkibReactions[SHOP_NOOF_SECTORS] = {"ABACB", "ABAAA", "AABAC", "ABCCB", "ABACB", "ACACC",
                                                              "CBACB", "AABAA", "AABAB", "CAACA", "BAABA", "BAACA",
                                                              "BABCA", "ABBAB", "CBAAB", "ACBAA", "BABCA"};

// --- Helpers ---

static CGameMode_PauseMenu* PauseMenu() { return g_globalData.m_pxPauseMenu; }
// Plays a menu sound through the pause menu, which owns the menu sounds. Without a pause menu the
// shop stays silent.
static void Sound(EFrontEndSound s) {
  if (CGameMode_PauseMenu* pause = PauseMenu()) pause->PlayFrontEndSound(s);
}

/// The game-text entry's text; null when there is no such entry.
static unsigned short* GameText(const char* key, int offset = 0) {
  // The text table may be absent, and a key may be missing. Both give null, which SetText turns
  // into "leave the old text".
  CFStringTableResource* text = g_globalData.m_pxGameText;
  // The offset lets DrawPrize reach the texts of a numbered series from the key of its first
  // entry.
  _TBStringTableString* entry = text ? text->FindStringTableEntry(key, offset) : nullptr;
  return entry ? (unsigned short*)entry->string : nullptr;
}

// Sets an overlay's text by key. A missing overlay is skipped, and a missing text keeps what the
// overlay showed before.
static void SetText(CFWorldNodeStringOverlay* o, const char* key) {
  if (!o) return;
  if (unsigned short* text = GameText(key)) o->SetString(text);
}

// Fades an overlay to an alpha over some seconds; 0 seconds sets it at once. The shop uses 127 for
// visible and 0 for hidden. The node is switched on first even when fading to 0, so hiding here is
// a matter of alpha and not of the node's show flag.
static void Fade(CFWorldNodeOverlay* o, int alpha, float seconds) {
  if (!o) return;
  o->ShowNode(1);
  o->AlterToAlpha((unsigned char)alpha, seconds, FPROPERTY_STYLE_LINEAR);
}

// Tells whether the running screen fade has reached its end: 1 for a fade-out, 0 for a fade-in.
// With no fade mode, or no fade under way, it answers 1 so that the shop does not wait for
// something that will not come.
static int ScreenFadeFinished() {
  const CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  if (!fade) return 1;
  if (fade->m_eFadeType == EFADETYPE_FADEOUT) return fade->m_fFade >= 1.0f;
  if (fade->m_eFadeType == EFADETYPE_FADEIN) return fade->m_fFade <= 0.0f;
  return 1;
}

// The player's Z count, or 0 without a game progress. The same missing progress makes each
// unlockable count as locked.
static int TotalZs() { return g_globalData.m_pxGameProgress ? g_globalData.m_pxGameProgress->m_nTotalZsCollected : 0; }
static int Unlocked(int id) { return g_globalData.m_pxGameProgress && g_globalData.m_pxGameProgress->IsUnlocked(id); }

// True in the frame a channel reports an edge. The checks run from node to controller to channel
// table to channel, so a pad that is not there reads as not pressed. The channel must not be
// negative, which is not tested. The shop uses 0 and 1 for the stick directions, 2 to accept, 3 to
// go back, 4 to enter the gallery and 5 to leave it.
static int Edge(CFWorldNodeController* node, int channel) {
  CFController* c = node ? node->controller : nullptr;
  return c && c->channels && channel < c->fNoofInputs && c->channels[channel] && c->channels[channel]->edge;
}
// The channel's current value, 0 when absent. The gallery uses its sign after an edge: channel 0
// above zero is right, channel 1 above zero is the previous sector.
static int Value(CFWorldNodeController* node, int channel) {
  CFController* c = node ? node->controller : nullptr;
  return c && c->channels && channel < c->fNoofInputs && c->channels[channel] ? c->channels[channel]->value : 0;
}

// --- Construction ---

CGameMode_Shop::CGameMode_Shop(unsigned int nFlags, const char* szName)
    : CGameMode_WorldBase(nFlags, szName),
      m_pxSelectString(nullptr), m_pxBackString(nullptr), m_pxRotateString(nullptr), m_pxPlayString(nullptr),
      m_pxNumberZsString(nullptr), m_pxZIconTexture(nullptr), m_pxTitle(nullptr), m_pxCostString(nullptr),
      m_pxFilmStrip(nullptr), m_apxConceptIcons{}, m_apxTextureResources{}, m_apxIconResources{},
      m_nCurrentImage(0), m_nCurrentMusic(0), m_eCurrentShopMode(ESHOPMODE_IMAGE),
      m_pxArrow(nullptr), m_pxUpArrow(nullptr), m_pxDownArrow(nullptr), m_pxCamera(nullptr), m_pxController(nullptr),
      m_pxJellyJumble(nullptr), m_pxJellyQuill(nullptr), m_pxJellyPrize(nullptr), m_pxConceptViewer(nullptr),
      m_pxConceptSkib(nullptr), m_nTargetZNum(TotalZs()), m_nNumUnlockables(SHOP_LAST_PRIZE - SHOP_FIRST_PRIZE + 1),
      m_pxWonEffect(nullptr), m_fCurrentMoveTime(0.0f), m_fCurrentMoveOffsetX(0.0f), m_fCurrentMoveOffsetZ(0.0f),
      m_fConceptTimer(0.0f), m_nPreviousSectorIndex(-1), m_nCurrentSectorIndex(-1), m_nNextSectorIndex(-1),
      m_apxSectors(nullptr), m_anSectorCRCs{}, m_pxLoadingImageString(nullptr), m_pxLockedString(nullptr),
      m_nCurrentArtBitfieldIndex(SHOP_FIRST_PICTURE), m_nCurrentMusicBitfieldIndex(SHOP_FIRST_TRACK),
      m_boItemUnlocked(0), m_vZoomPos{-1040.0f, 186.0f, 142.0f, 1.0f}, m_vNormalPos{-1000.0f, 160.0f, -52.0f, 1.0f},
      m_pxConceptRefPoint(nullptr), m_szTitleString{}, m_pxJellySoundLoop(nullptr), m_soundPakIndex(nullptr),
      m_eCurrentState(ESHOPSTATE_NOOF) {
  // Makes the shop reachable through the global data while it lives. The destructor takes the
  // pointer back.
  g_globalData.m_pxShop = this;
  m_boAllowWidescreenOverlays = 0;
}

CGameMode_Shop::~CGameMode_Shop() {
  // Cleared only while it still points here, so a shop made later keeps its own entry.
  if (g_globalData.m_pxShop == this) g_globalData.m_pxShop = nullptr;
  bsStopAllChannels();
  bsStopAllSoundPatches();
  if (m_soundPakIndex && fePackageHandler) {
    // Undoes what SetupShop asked for: the unflushable mark comes off and the package is then
    // given back as not needed. Without this the front end's sounds would stay marked after the
    // shop is gone.
    m_soundPakIndex->flags.unflushable = 0;
    fePackageHandler->SetPackagePriority(m_soundPakIndex, EFPACKAGEPRIORITY_NOTNEEDED, nullptr, 0);
  }
}

void CGameMode_Shop::PostLoadFixup(int i_nFixupPass, int i_nSectorNum) {
  CGameMode_WorldBase::PostLoadFixup(i_nFixupPass, i_nSectorNum);
  // Setup looks nodes up by name, so it waits for the last fixup pass. The test for sector 0 keeps
  // it from running again for each further sector in that pass.
  if (i_nFixupPass == fLastFixupPassNumber && i_nSectorNum == 0) SetupShop();
}

template <class T>
static T* Find(CGameMode_Shop* mode, const char* name) {
  // The cast gives null both for a missing node and for a node of another type. That is why the
  // members found this way are tested before use throughout the shop.
  return dynamic_cast<T*>(mode->FindNode(name, nullptr, 1).node);
}

// Readies the whole shop behind a black screen: asks for the sound package, finds the nodes, hides
// the overlays, puts the camera at the machine and registers the icon textures. It leaves the
// state at WAITINGFORPACKAGES, and UpdateShop carries on from there.
void CGameMode_Shop::SetupShop() {
  // A fade-out of 0 seconds blackens the screen at once. The state FADING_IN later clears it.
  if (CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade) fade->StartFade(EFADETYPE_FADEOUT, 0.0f, nullptr, nullptr, 0, 0);
  m_eCurrentState = ESHOPSTATE_WAITINGFORPACKAGES;
  m_soundPakIndex =
      fePackageHandler ? fePackageHandler->SetPackagePriority(SHOP_SOUND_PACKAGE, EFPACKAGEPRIORITY_NEEDED, nullptr, 0) : nullptr;
  // The handler may have returned no package; the state machine then goes on without waiting for
  // it.
  if (m_soundPakIndex) m_soundPakIndex->flags.unflushable = 1, m_soundPakIndex->flags.temporary = 1;
  m_pxBackString = Find<CFWorldNodeStringOverlay>(this, "BackString");
  m_pxSelectString = Find<CFWorldNodeStringOverlay>(this, "SelectString");
  m_pxRotateString = Find<CFWorldNodeStringOverlay>(this, "RotateString");
  m_pxPlayString = Find<CFWorldNodeStringOverlay>(this, "PlayString");
  m_pxNumberZsString = Find<CFWorldNodeStringOverlay>(this, "Number of Zs");
  m_pxZIconTexture = Find<CFWorldNodeTextureOverlay>(this, "Z Icon");
  m_pxTitle = Find<CFWorldNodeStringOverlay>(this, "Title");
  m_pxFilmStrip = Find<CFWorldNodeTextureOverlay>(this, "Film Strip");
  m_pxCostString = Find<CFWorldNodeStringOverlay>(this, "CostString");
  m_pxArrow = Find<CFWorldNodeTextureOverlay>(this, "Arrow");
  m_pxUpArrow = Find<CFWorldNodeTextureOverlay>(this, "UpArrow");
  m_pxDownArrow = Find<CFWorldNodeTextureOverlay>(this, "DownArrow");
  // The icons are named Icon0 upwards: the pictures come first and the two tracks follow, the
  // order SetupLockedIcons and ShowConceptItems count on.
  for (int i = 0; i < SHOP_NOOF_ICONS; ++i) {
    char name[16];
    snprintf(name, sizeof name, "Icon%d", i);
    m_apxConceptIcons[i] = Find<CFWorldNodeTextureOverlay>(this, name);
  }
  m_pxCamera = Find<CFWorldNodeCamera>(this, "Camera");
  m_pxController = Find<CFWorldNodeController>(this, "Controller");
  m_pxJellyJumble = Find<CPropBase>(this, "JellyJumble");
  m_pxJellyQuill = Find<CPropBase>(this, "QuillJellyJumble");
  m_pxJellyPrize = Find<CPropBase>(this, "JellyPrize");
  m_pxConceptViewer = Find<CPropBase>(this, "ConceptViewer");
  m_pxConceptSkib = Find<CPropBase>(this, "ConceptViewerSkib");
  m_pxConceptRefPoint = Find<CRefPointShopConceptViewer>(this, "ConceptRefPoint");
  m_pxWonEffect = Find<CFWorldNodeEffect>(this, "WonEffect");
  m_pxLoadingImageString = Find<CFWorldNodeStringOverlay>(this, "Shop Loading String");
  m_pxLockedString = Find<CFWorldNodeStringOverlay>(this, "Item Locked String");
  m_eCurrentShopMode = ESHOPMODE_IMAGE;
  m_nCurrentImage = 0;
  CFWorldNodeOverlay* const overlays[] = {m_pxSelectString, m_pxBackString, m_pxPlayString, m_pxNumberZsString,
                                          m_pxZIconTexture, m_pxTitle, m_pxCostString, m_pxFilmStrip, m_pxArrow,
                                          m_pxUpArrow, m_pxDownArrow, m_pxLoadingImageString, m_pxLockedString};
  // The overlays start invisible, and SetHintStringMode brings in those that belong to the machine
  // once the screen has cleared.
  for (CFWorldNodeOverlay* o : overlays) Fade(o, 0, 0.0f);
  for (CFWorldNodeOverlay* o : m_apxConceptIcons) Fade(o, 0, 0.0f);
  Fade(m_pxRotateString, 127, 0.0f);
  SetText(m_pxBackString, "MENU_BUTTON_BACK");
  SetText(m_pxSelectString, "MENU_SHOP_BUY");
  SetText(m_pxRotateString, "MENU_SHOP_MOVETOCONCEPT");
  if (m_pxJellyPrize) m_pxJellyPrize->ShowNode(1);
  SetCameraXZ(0.0f, SHOP_CAMERA_Z);
  m_nPreviousSectorIndex = m_nCurrentSectorIndex = m_nNextSectorIndex = -1;
  // Sector 0 of the world is skipped, so gallery index c stands for world sector c + 1. A world
  // with no more than one sector gives null, which GallerySector checks for.
  m_apxSectors = sectors && noofSectors > 1 ? sectors + 1 : nullptr;
  char name[64];
  for (int c = 0; c < SHOP_NOOF_SECTORS; ++c) {
    // Builds the package name a sector's pictures are stored under, for example "full frontend
    // shop world_l1_sector". SetupTextures needs these CRCs to find pictures in the right package.
    snprintf(name, sizeof name, "full frontend shop world_%s_sector", kSectorNames[c]);
    m_anSectorCRCs[c] = bkStringLwrCRC(name, 0);
  }
  // The icons live in the package of the shop's own world sector, unlike the pictures, which come
  // from the gallery sectors.
  const unsigned int packageCRC = worldSector ? bkStringLwrCRC(worldSector->packageName, 0) : 0;
  for (int i = 0; i < SHOP_NOOF_ICON_TEXTURES; ++i) {
    CFTextureResource* t = feResourceHandler ? new ("File", 0, 0x1001) CFTextureResource(packageCRC, kIconTextureNames[i]) : nullptr;
    // The pointer kept is the one RegisterClient returns, not the object passed in. It is the one
    // PreShutdown releases.
    m_apxIconResources[i] = t ? static_cast<CFTextureResource*>(feResourceHandler->RegisterClient(t, this, 0)) : nullptr;
  }
  m_fConceptTimer = 0.0f;
  m_szTitleString[0] = 0;
  if (const unsigned short* title = GameText("MENU_SHOP_CONCEPT_VIEWER")) {
    int i = 0;
    // Keeps the low byte of each 16-bit character and stops one short of the buffer's size, so
    // that the closing zero fits. SetTitleString puts the sector number behind this text.
    for (; title[i] && i < (int)sizeof m_szTitleString - 1; ++i) m_szTitleString[i] = (char)(title[i] & 0xFF);
    m_szTitleString[i] = 0;
  }
  // The CRCs are worked out once here, so that ShowContent can start a stream without hashing its
  // name.
  for (TShopMusicTrack& t : g_axMusicTracks) t.unStreamCRC = bkStringCRC(t.szStream, 0);
  SetupSkibAnims();
}

// Turns the reaction letters into animation CRCs, with 'A' as index 0. Sector 5 has "ACACC", so
// its picture 1 is 'C', index 2, and entry 5 * 5 + 1 = 26 becomes "happy". A letter outside A to C
// would read past the three names.
void CGameMode_Shop::SetupSkibAnims() {
  const unsigned int anims[3] = {bkStringCRC("scared", 0), bkStringCRC("shock", 0), bkStringCRC("happy", 0)};
  for (int c = 0; c < SHOP_NOOF_SECTORS; ++c)
    for (int p = 0; p < SHOP_NOOF_IMAGES; ++p) g_aunSkibImageAnims[c * SHOP_NOOF_IMAGES + p] = anims[kSkibReactions[c][p] - 'A'];
}

void CGameMode_Shop::PreShutdown(int i_nPassNumber) {
  CGameMode_WorldBase::PreShutdown(i_nPassNumber);
  // Each pointer is cleared after its release because this method is called with a pass number and
  // can run more than once. A second pass then finds nothing to release.
  for (CFTextureResource*& t : m_apxIconResources) {
    if (t) t->Release();
    t = nullptr;
  }
}

// Draws a waiting display while the script is still being read or the global package is loading.
// The base class draws in either case.
void CGameMode_Shop::Render() {
  if (parseStatus == EFPARSESTATUS_NOTPARSED || parseStatus == EFPARSESTATUS_PARSING)
    Render_WaitingForScript();
  else if (parseStatus == EFPARSESTATUS_LOADINGPACKAGE)
    Render_WaitingForGlobalPackage();
  CGameMode_WorldBase::Render();
}

void CGameMode_Shop::RenderLoading() {
  // The loading text is drawn by the screen fade mode; the shop just raises the request.
  if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->m_boRenderLoadingText = 1;
}

// Ends the shop once the closing fade has completed: the mode comes off the stack, then the full
// front end is loaded. Other fade reasons are ignored, as they would take the shop away while it
// is still visible.
void CGameMode_Shop::ShopFadeCallback(EScreenFadeReason reason, void* context) {
  if (reason != ESCREENFADEREASON_COMPLETED || !context) return;
  if (feModeStack) feModeStack->ExtractMode(static_cast<CGameMode_Shop*>(context), nullptr);
  g_globalData.LoadFullFrontend();
}

// Called by the message page after a prize or the "all done" text. It acts when the first int of
// the page's result is 1, and then hands control back to the machine. The result is read at once
// because it is valid only during the call. Until then the WON state has no input case, so nothing
// can be bought behind the message.
void CGameMode_Shop::MessageCallback(const char*, void* i_pData, void* i_pContext) {
  CGameMode_Shop* shop = static_cast<CGameMode_Shop*>(i_pContext);
  if (!shop || !i_pData || *(int*)i_pData != 1) return;
  if (shop->m_pxJellyPrize) shop->m_pxJellyPrize->ShowNode(0);
  shop->m_eCurrentState = ESHOPSTATE_JELLYJUMBLE;
}

// --- Sounds ---

void CGameMode_Shop::PlayShopMusic() {
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  if (!music) return;
  // The group is loaded once and remembered. If loading fails the flag stays 0, no stream is
  // started, and the next call tries again.
  if (!m_boShopMusicGroupLoaded) m_boShopMusicGroupLoaded = music->LoadMusicGroup(SHOP_MUSIC_GROUP);
  if (m_boShopMusicGroupLoaded)
    music->PlayStream(bkStringCRC(SHOP_MUSIC_TRACK, 0), SHOP_MUSIC_FADE_TIME, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
}

// Fades the stream out and gives the group back if it was loaded. Clearing the flag makes the next
// PlayShopMusic load the group again, which the return from a gallery track depends on.
void CGameMode_Shop::StopShopMusic() {
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  if (!music) return;
  music->StopStream(SHOP_MUSIC_FADE_TIME);
  if (m_boShopMusicGroupLoaded) music->UnloadMusicGroup(SHOP_MUSIC_GROUP);
  m_boShopMusicGroupLoaded = 0;
}

// Starts the machine's hum at the machine's position. A loop that is still held is stopped first,
// since just one pointer is kept and the older sound could no longer be stopped.
void CGameMode_Shop::StartMotorLoop() {
  if (!m_pxSFXManager || !m_pxJellyJumble) return;
  if (m_pxJellySoundLoop) m_pxSFXManager->StopSound(m_pxJellySoundLoop);
  const unsigned int crc = bkStringCRC(SHOP_MOTOR_LOOP, 0);
  m_pxJellySoundLoop = m_pxSFXManager->PlayPositionalRangeSound(crc, 255, 1, SHOP_MOTOR_MIN_RANGE, SHOP_MOTOR_MAX_RANGE,
                                                                m_pxJellyJumble->transform, nullptr, 1, 0, crc,
                                                                0xFFFFFFFFu, 0.0f);
}

void CGameMode_Shop::StopMotorLoop() {
  if (m_pxJellySoundLoop && m_pxSFXManager) m_pxSFXManager->StopSound(m_pxJellySoundLoop);
  // Cleared so that a second call, or the next StartMotorLoop, does not stop a sound that has
  // already ended.
  m_pxJellySoundLoop = nullptr;
}

// --- Camera ---

void CGameMode_Shop::SetCameraXZ(float x, float z) {
  if (!m_pxCamera) return;
  for (CFTransform* t : {m_pxCamera->transform, m_pxCamera->nextTransform}) {
    if (!t) continue;
    t->position[0] = x, t->position[1] = SHOP_CAMERA_Y, t->position[2] = z;
    t->flags.dirtyTransform = 1;
  }
}

// Moves the camera a tenth of the remaining way on each call, quickly at first and then slowing.
// Going in from z = -52 to 142, the first step is 19.4 and leads to -32.6, the next 17.46. The
// target is approached but not reached exactly, so the caller ends the move by time.
void CGameMode_Shop::MoveCameraTowards(const float* target) {
  if (!m_pxCamera) return;
  for (CFTransform* t : {m_pxCamera->transform, m_pxCamera->nextTransform}) {
    if (!t) continue;
    for (int k = 0; k < 3; ++k) t->position[k] += (target[k] - t->position[k]) * SHOP_ZOOM_RATE;
    t->flags.dirtyTransform = 1;
  }
}

// Adds this frame's time and tells whether the wait is over. Call it once a frame, since each call
// adds time, and set m_fConceptTimer to 0 before a new wait starts, as the timer is shared by the
// gallery's states.
int CGameMode_Shop::ConceptTimerPassed(float seconds) {
  m_fConceptTimer += CFSystem::deltaTSeconds;
  return m_fConceptTimer > seconds;
}

// --- The frame ---

void CGameMode_Shop::Input(int i_nDeviceStatus) {
  CGameMode_WorldBase::Input(i_nDeviceStatus);
  InputShop();
}

// Passes input on in the four states that wait for the player. In the others, such as moving,
// streaming or saving, it is dropped, so a press cannot disturb a step under way.
void CGameMode_Shop::InputShop() {
  switch (m_eCurrentState) {
    case ESHOPSTATE_JELLYJUMBLE: JellyJumbleInput(); break;
    case ESHOPSTATE_CONCEPTVIEWER: ConceptViewerInput(); break;
    case ESHOPSTATE_CONCEPTVIEWER_FULLSCREENIMAGE: FullscreenConceptInput(); break;
    case ESHOPSTATE_CONCEPTVIEWER_MUSICPLAYING: MusicPlaybackInput(); break;
    default: break;
  }
}

void CGameMode_Shop::Update_Main() {
  CGameMode_WorldBase::Update_Main();
  UpdateShop();
}

// Runs one step of the shop's state machine each frame. Input starts a sequence by setting a
// state, and the cases here carry it through to the next state that takes input.
void CGameMode_Shop::UpdateShop() {
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  switch (m_eCurrentState) {
    case ESHOPSTATE_WAITINGFORPACKAGES:
      // Goes on at once when there is no package to wait for, so that a missing sound package
      // cannot hold the screen black.
      if (!m_soundPakIndex || m_soundPakIndex->state == EFPACKAGESTATE_LOADED) m_eCurrentState = ESHOPSTATE_FADING_IN;
      break;
    case ESHOPSTATE_FADING_IN:
      // Music and hum start here because this state lasts one frame. Starting them in the waiting
      // state would restart them each frame.
      PlayShopMusic();
      StartMotorLoop();
      if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEIN, SHOP_FADE_TIME, nullptr, nullptr, 0, 0);
      if (m_pxJellyPrize) m_pxJellyPrize->ShowNode(0);
      m_eCurrentState = ESHOPSTATE_WAITINGFORFADEIN;
      break;
    case ESHOPSTATE_WAITINGFORFADEIN:
      if (!ScreenFadeFinished()) break;
      SetHintStringMode(ESHOPHINTSTRINGMODE_SHOP);
      m_eCurrentState = ESHOPSTATE_JELLYJUMBLE;
      break;
    case ESHOPSTATE_JELLYJUMBLE_SUCKING:
      // Counts the price down by at most 2 Zs a frame: with 5 to go the steps are 2, 2 and 1.
      // Taking the smaller value for the last step keeps the count from falling below the target.
      if (progress && progress->m_nTotalZsCollected > m_nTargetZNum) {
        const int step = progress->m_nTotalZsCollected - m_nTargetZNum < 2 ? progress->m_nTotalZsCollected - m_nTargetZNum : 2;
        progress->m_nTotalZsCollected -= step;
        // The saved total goes down by the same step, so the difference between the two counts
        // stays as it was.
        progress->m_nSavedTotalZsCollected -= step;
        if (m_pxNumberZsString) m_pxNumberZsString->SetIntAsString(progress->m_nTotalZsCollected);
      }
      // Both must be done, the animation and the countdown. Whichever is shorter waits for the
      // other before the prize effect starts.
      if ((!m_pxJellyJumble || !m_pxJellyJumble->IsAnimPlaying(0)) && TotalZs() <= m_nTargetZNum) {
        if (m_pxNumberZsString) m_pxNumberZsString->AlterToScale(1.0f, 1.0f, SHOP_STEP_TIME, FPROPERTY_STYLE_LINEAR, 0);
        // The prize's effect starts as the count reaches its target; the draw waits for it to end.
        if (m_pxWonEffect) m_pxWonEffect->SwitchOn();
        m_eCurrentState = ESHOPSTATE_JELLYJUMBLE_WAITINGEFFECT;
      }
      break;
    case ESHOPSTATE_JELLYJUMBLE_WAITINGEFFECT:
      // With no effect in the world the prize is drawn at once instead of waiting forever.
      if (!m_pxWonEffect || m_pxWonEffect->Flag(FEFFECTFLAG_FINISHED)) DrawPrize();
      break;
    case ESHOPSTATE_FADING_OUT:
      if (g_globalData.m_pxScreenFade)
        g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEOUT, SHOP_FADE_TIME, ShopFadeCallback, this, 0, 1);
      else
        ShopFadeCallback(ESCREENFADEREASON_COMPLETED, this);
      // NOOF has no case in the update or the input. The fade is therefore started once, and the
      // shop stands still until the callback removes it.
      m_eCurrentState = ESHOPSTATE_NOOF;
      break;
    case ESHOPSTATE_MOVETO_CONCEPTVIEWER:
    case ESHOPSTATE_MOVETO_JELLYJUMBLE: {
      const int toGallery = m_eCurrentState == ESHOPSTATE_MOVETO_CONCEPTVIEWER;
      m_fCurrentMoveTime += CFSystem::deltaTSeconds;
      // A quarter of a sine wave: the factor is sin(t * pi / 4), which rises from 0 to 1 over two
      // seconds and slows towards the end.
      const float s = sinf(m_fCurrentMoveTime * 0.5f * 3.14159265f / 2.0f);
      if (m_fCurrentMoveTime < SHOP_MOVE_TIME) {
        // Halfway in time, at t = 1, s is about 0.707. On the way to the gallery that gives x =
        // -707 and z = -44.1; on the way back it gives x = -293 and z = -32.9.
        m_fCurrentMoveOffsetX = toGallery ? SHOP_GALLERY_X * s : SHOP_GALLERY_X - SHOP_GALLERY_X * s;
        m_fCurrentMoveOffsetZ = toGallery ? SHOP_GALLERY_DZ * s + SHOP_CAMERA_Z : SHOP_CAMERA_Z + SHOP_GALLERY_DZ - SHOP_GALLERY_DZ * s;
        SetCameraXZ(m_fCurrentMoveOffsetX, m_fCurrentMoveOffsetZ);
        break;
      }
      // The end point is set exactly, because the last frame before the limit leaves the camera a
      // little short of it.
      m_fCurrentMoveOffsetX = toGallery ? SHOP_GALLERY_X : 0.0f;
      m_fCurrentMoveOffsetZ = toGallery ? SHOP_CAMERA_Z + SHOP_GALLERY_DZ : SHOP_CAMERA_Z;
      SetCameraXZ(m_fCurrentMoveOffsetX, m_fCurrentMoveOffsetZ);
      if (!toGallery) {
        SetHintStringMode(ESHOPHINTSTRINGMODE_SHOP);
        m_eCurrentState = ESHOPSTATE_JELLYJUMBLE;
        break;
      }
      m_eCurrentShopMode = ESHOPMODE_IMAGE;
      m_nCurrentImage = 0;
      Fade(m_pxLoadingImageString, 127, SHOP_STEP_TIME);
      Fade(m_pxArrow, 127, SHOP_STEP_TIME);
      if (m_pxArrow) m_pxArrow->AlterToPosition(SHOP_CURSOR_START_X, SHOP_CURSOR_Y, 0.0f, FPROPERTY_STYLE_LINEAR, 0);
      Fade(m_pxUpArrow, 127, SHOP_STEP_TIME);
      Fade(m_pxDownArrow, 127, SHOP_STEP_TIME);
      // INIT waits on this timer, so it must start at 0 here.
      m_fConceptTimer = 0.0f;
      m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_INIT;
      break;
    }
    case ESHOPSTATE_CONCEPTVIEWER_INIT:
      if (!ConceptTimerPassed(SHOP_STEP_TIME)) break;
      // The gallery opens on sector 0 with its neighbours on both sides. The list is a ring, so
      // the one before it is the last sector.
      SetSectorsLoaded(SHOP_NOOF_SECTORS - 1, 0, 1);
      for (CFWorldNodeOverlay* o : {(CFWorldNodeOverlay*)m_pxFilmStrip, (CFWorldNodeOverlay*)m_pxArrow,
                                    (CFWorldNodeOverlay*)m_pxUpArrow, (CFWorldNodeOverlay*)m_pxDownArrow})
        Fade(o, 127, SHOP_STEP_TIME);
      m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_WAITINGFORSTREAMING;
      break;
    case ESHOPSTATE_CONCEPTVIEWER_SHUTDOWN:
      if (!ConceptTimerPassed(SHOP_STEP_TIME)) break;
      // Hidden after the half-second wait, which gives the picture's fade-out, started in
      // ConceptViewerInput, time to show.
      if (m_pxConceptRefPoint) m_pxConceptRefPoint->SetVisible(0);
      m_fCurrentMoveTime = 0.0f;
      m_fCurrentMoveOffsetX = SHOP_GALLERY_X;
      SetText(m_pxTitle, "MENU_SHOP_JELLY_TITLE");
      SetText(m_pxRotateString, "MENU_SHOP_MOVETOCONCEPT");
      SetText(m_pxSelectString, "MENU_SHOP_BUY");
      Fade(m_pxSelectString, TotalZs() > SHOP_PRIZE_COST - 1 ? 127 : 0, SHOP_STEP_TIME);
      m_eCurrentState = ESHOPSTATE_MOVETO_JELLYJUMBLE;
      break;
    case ESHOPSTATE_CONCEPTVIEWER_WAITINGFORSTREAMING:
      // All three sectors must be in, not just the one on view, before the player may move on.
      // Each step can then rely on a neighbour that is already loaded.
      if (!IsGallerySectorLoaded(m_nPreviousSectorIndex) || !IsGallerySectorLoaded(m_nCurrentSectorIndex) ||
          !IsGallerySectorLoaded(m_nNextSectorIndex))
        break;
      SetupTextures();
      m_fConceptTimer = 0.0f;
      for (int i = 0; i < SHOP_NOOF_ICONS; ++i)
        Fade(m_apxConceptIcons[i], i >= SHOP_NOOF_IMAGES && m_nCurrentSectorIndex >= SHOP_NOOF_LEVEL_SECTORS ? 0 : 127,
             SHOP_STEP_TIME);
      Fade(m_pxLoadingImageString, 0, SHOP_STEP_TIME);
      m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_TEXTURESLOADED;
      break;
    case ESHOPSTATE_CONCEPTVIEWER_TEXTURESLOADED:
      if (!ConceptTimerPassed(SHOP_STEP_TIME)) break;
      m_fConceptTimer = 0.0f;
      // The sector index has changed by now, so this writes the new number into the title.
      SetTitleString();
      m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER;
      break;
    case ESHOPSTATE_CONCEPTVIEWER_INCREMENTUNLOAD:
    case ESHOPSTATE_CONCEPTVIEWER_DECREMENTUNLOAD: {
      const int up = m_eCurrentState == ESHOPSTATE_CONCEPTVIEWER_INCREMENTUNLOAD;
      // The sector that drops out is the one furthest from the direction of travel. Its package
      // was given up by IncrementSectorsLoaded or DecrementSectorsLoaded.
      CFWorldSector* leaving = GallerySector(up ? m_nPreviousSectorIndex : m_nNextSectorIndex);
      // The indices must not shift before the old sector has gone, as otherwise a fourth one would
      // be requested while it still takes up memory.
      if (leaving && leaving->IsLoaded() && leaving->package) break;
      // Shifts the window of three by one place around the ring. With 17 sectors and a window of
      // 16, 0, 1, going up gives 0, 1, 2 and going down gives 15, 16, 0. The order of the
      // assignments matters, since each index takes its neighbour's old value.
      if (up) {
        m_nPreviousSectorIndex = m_nCurrentSectorIndex;
        m_nCurrentSectorIndex = m_nNextSectorIndex;
        m_nNextSectorIndex = (m_nNextSectorIndex + 1) % SHOP_NOOF_SECTORS;
      } else {
        m_nNextSectorIndex = m_nCurrentSectorIndex;
        m_nCurrentSectorIndex = m_nPreviousSectorIndex;
        m_nPreviousSectorIndex = m_nPreviousSectorIndex - 1 < 0 ? SHOP_NOOF_SECTORS - 1 : m_nPreviousSectorIndex - 1;
      }
      // The unlock ids run on from sector to sector, with SHOP_NOOF_IMAGES for pictures and two
      // for tracks. They must follow the new index before SetupTextures asks what is unlocked.
      m_nCurrentArtBitfieldIndex = SHOP_NOOF_IMAGES * m_nCurrentSectorIndex + SHOP_FIRST_PICTURE;
      m_nCurrentMusicBitfieldIndex = 2 * m_nCurrentSectorIndex + SHOP_FIRST_TRACK;
      // The other two sectors are still marked as needed, so just the new one has to be requested.
      if (CFWorldSector* arriving = GallerySector(up ? m_nNextSectorIndex : m_nPreviousSectorIndex))
        arriving->SetPackageNeeded(1);
      m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_WAITINGFORSTREAMING;
      break;
    }
    case ESHOPSTATE_CONCEPTVIEWER_ZOOMINGIMAGE:
    case ESHOPSTATE_CONCEPTVIEWER_RESTORINGIMAGE: {
      const int zooming = m_eCurrentState == ESHOPSTATE_CONCEPTVIEWER_ZOOMINGIMAGE;
      // Runs each frame while the timer counts. The state ends after SHOP_ZOOM_TIME however far
      // the camera has come.
      MoveCameraTowards(zooming ? m_vZoomPos : m_vNormalPos);
      if (!ConceptTimerPassed(SHOP_ZOOM_TIME)) break;
      m_fConceptTimer = 0.0f;
      if (zooming) {
        m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_FULLSCREENIMAGE;
        break;
      }
      // The strip, arrows and icons come back when the camera has returned, the reverse of
      // ShowContent.
      ShowConceptItems(1, SHOP_CURSOR_MOVE_DURATION);
      for (CFWorldNodeOverlay* o : {m_pxSelectString, m_pxRotateString, m_pxTitle}) Fade(o, 127, SHOP_STEP_TIME);
      m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER;
      break;
    }
    case ESHOPSTATE_WAITINGFORSAVE: {
      const CLoadSaveManager* manager = g_globalData.m_pxLoadSaveManager;
      // The fade-out begins when the save manager reports that it is idle again, so that the mode
      // does not leave during a save. With no manager there is nothing to wait for.
      if (!manager || manager->m_eCurrentStatus == ELOADSAVEDATASTATUS_UNLOADED) m_eCurrentState = ESHOPSTATE_FADING_OUT;
      break;
    }
    default: break;
  }
}

// --- The prize machine ---

void CGameMode_Shop::DrawPrize() {
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  int item = 0;
  for (;;) {
    const float unit = (float)bmVanillaRand() / 32767.0f;
    // Rounds to the nearest whole number, so the result can be equal to m_nNumUnlockables, one too
    // many. With 10 prizes, 0.42 gives 4, while 0.97 gives 10 and is rolled again by the test
    // below.
    const int index = (int)floorf(unit * (float)m_nNumUnlockables + 0.5f);
    item = index + SHOP_FIRST_PRIZE;
    if (index < m_nNumUnlockables && !Unlocked(item)) break;
  }
  if (progress) progress->SetUnlockable(item, 1);
  bkPrintf("CGameMode_Shop: prize %d won\n", item);
  if (CGameMode_PauseMenu* pause = PauseMenu())
    pause->ActivateMessageMenu(MessageCallback, this, GameText("BONUS_UNLOCK_COSTUME_01", item - SHOP_FIRST_PRIZE));
  m_eCurrentState = ESHOPSTATE_JELLYJUMBLE_WON;
  // Tells LeaveShop that there is something new to save.
  m_boItemUnlocked = 1;
}

// Leaves the shop from the machine or from the gallery. A save comes first if a prize was won in
// this visit and a save game is resident; otherwise the fade-out starts directly.
void CGameMode_Shop::LeaveShop() {
  Sound(EFRONTENDSOUND_CANCEL);
  StopShopMusic();
  StopMotorLoop();
  if (m_boItemUnlocked && g_globalData.m_uFlags.boSaveGameResident && g_globalData.m_pxLoadSaveManager) {
    g_globalData.m_pxLoadSaveManager->StartLoadSave(ELOADSAVEMODE_INSHOP);
    m_eCurrentState = ESHOPSTATE_WAITINGFORSAVE;
    return;
  }
  m_eCurrentState = ESHOPSTATE_FADING_OUT;
}

// Input at the machine: buy a prize, leave, or go to the gallery. One press is handled each frame,
// in that order.
void CGameMode_Shop::JellyJumbleInput() {
  if (Edge(m_pxController, 2)) {
    Sound(EFRONTENDSOUND_SELECT);
    int allUnlocked = 1;
    // Stops at the first prize that is still locked. This comes before the price check, so a
    // player who owns all prizes gets the message whatever the Z count, and DrawPrize is not
    // reached without a prize to find.
    for (int id = SHOP_FIRST_PRIZE; id <= SHOP_LAST_PRIZE && allUnlocked; ++id) allUnlocked = Unlocked(id);
    if (allUnlocked) {
      if (CGameMode_PauseMenu* pause = PauseMenu())
        pause->ActivateMessageMenu(MessageCallback, this, GameText("BONUS_UNLOCK_ALL_DONE"));
      return;
    }
    // Too few Zs: the press has made its sound but nothing is bought. SetHintStringMode hides the
    // buy hint by the same limit.
    if (TotalZs() <= SHOP_PRIZE_COST - 1) return;
    m_eCurrentState = ESHOPSTATE_JELLYJUMBLE_SUCKING;
    const unsigned int suck = bkStringCRC(SHOP_SUCK_ANIM, 0);
    for (CPropBase* p : {m_pxJellyJumble, m_pxJellyQuill})
      if (p) p->PlayAnimOfType(suck, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, 0, 0.05f, 1.0f, 0.0f);
    // Only the target drops at once. The real count follows in the SUCKING state, which ends when
    // the two meet.
    m_nTargetZNum -= SHOP_PRIZE_COST;
    if (m_pxNumberZsString) m_pxNumberZsString->AlterToScale(1.1f, 1.1f, SHOP_STEP_TIME, FPROPERTY_STYLE_LINEAR, 0);
    return;
  }
  if (Edge(m_pxController, 3)) {
    LeaveShop();
    return;
  }
  if (Edge(m_pxController, 4)) {
    Sound(EFRONTENDSOUND_NAVIGATE);
    m_eCurrentState = ESHOPSTATE_MOVETO_CONCEPTVIEWER;
    // The slide is computed from the time since its start, so the time must be 0 before the move
    // state runs.
    m_fCurrentMoveTime = m_fCurrentMoveOffsetX = m_fCurrentMoveOffsetZ = 0.0f;
    Fade(m_pxNumberZsString, 0, SHOP_STEP_TIME);
    Fade(m_pxZIconTexture, 0, SHOP_STEP_TIME);
    SetText(m_pxTitle, "MENU_SHOP_CONCEPT_VIEWER");
    SetText(m_pxRotateString, "MENU_SHOP_MOVETOSHOP");
    SetText(m_pxSelectString, "MENU_SHOP_ZOOMIN");
    Fade(m_pxSelectString, 127, SHOP_STEP_TIME);
    Fade(m_pxCostString, 0, SHOP_STEP_TIME);
  }
}

// --- The gallery ---

CFWorldSector* CGameMode_Shop::GallerySector(int c) const {
  // Returns null for an index outside the gallery or beyond the world's sectors. The + 1 accounts
  // for the skipped sector 0: index 16 needs a world of at least 18 sectors.
  if (!m_apxSectors || c < 0 || c >= SHOP_NOOF_SECTORS || c + 1 >= noofSectors) return nullptr;
  return m_apxSectors[c];
}

// Answers 0 for a negative index, which means no sector has been chosen yet. A sector the world
// does not have counts as loaded, since waiting for it would hold the gallery in the loading
// state.
int CGameMode_Shop::IsGallerySectorLoaded(int c) const {
  if (c < 0) return 0;
  const CFWorldSector* s = GallerySector(c);
  return !s || s->IsLoaded();
}

// The cursor's place in the row is added to the sector's first id, from the picture or the track
// range depending on the mode.
int CGameMode_Shop::IsCurrentContentUnlocked() const {
  return m_eCurrentShopMode == ESHOPMODE_IMAGE ? Unlocked(m_nCurrentArtBitfieldIndex + m_nCurrentImage)
                                               : Unlocked(m_nCurrentMusicBitfieldIndex + m_nCurrentMusic);
}

void CGameMode_Shop::MoveCursor(float x, float seconds) {
  if (m_pxArrow) m_pxArrow->AlterToPosition(x, SHOP_CURSOR_Y, seconds, FPROPERTY_STYLE_LINEAR, 0);
}

// Input in the gallery. Left and right move along the row of pictures and tracks, up and down
// change the sector, and other buttons open the item, leave the shop or return to the machine. One
// action is handled each frame.
void CGameMode_Shop::ConceptViewerInput() {
  if (Edge(m_pxController, 3)) {
    LeaveShop();
    return;
  }
  if (Edge(m_pxController, 2)) {
    Sound(EFRONTENDSOUND_SELECT);
    ShowContent();
    return;
  }
  if (Edge(m_pxController, 0)) {
    const int right = Value(m_pxController, 0) > 0;
    if (m_eCurrentShopMode == ESHOPMODE_MUSIC) {
      if (right) {
        // The second track is the end of the row: the cursor stays there and no sound is played.
        if (m_nCurrentMusic < 1) ++m_nCurrentMusic, Sound(EFRONTENDSOUND_NAVIGATE);
        SetHintStringMode(ESHOPHINTSTRINGMODE_MUSIC);
        MoveCursor(m_nCurrentMusic * SHOP_CURSOR_STEP + SHOP_CURSOR_MUSIC_X0, SHOP_CURSOR_MOVE_DURATION);
      } else {
        Sound(EFRONTENDSOUND_NAVIGATE);
        // Going left from the first track leads to the last picture, so pictures and tracks act as
        // one row.
        if (--m_nCurrentMusic < 0) {
          m_nCurrentMusic = 0;
          m_eCurrentShopMode = ESHOPMODE_IMAGE;
          m_nCurrentImage = SHOP_NOOF_IMAGES - 1;
          MoveCursor(m_nCurrentImage * SHOP_CURSOR_STEP + SHOP_CURSOR_IMAGE_X0, SHOP_CURSOR_MOVE_DURATION);
          // Called after the mode and the picture index have changed, because the hint asks for
          // the unlock state of the item now under the cursor.
          SetHintStringMode(ESHOPHINTSTRINGMODE_IMAGES);
        } else {
          SetHintStringMode(ESHOPHINTSTRINGMODE_MUSIC);
          MoveCursor(m_nCurrentMusic * SHOP_CURSOR_STEP + SHOP_CURSOR_MUSIC_X0, SHOP_CURSOR_MOVE_DURATION);
        }
      }
    } else if (right) {
      if (m_nCurrentImage < SHOP_NOOF_IMAGES - 1) {
        ++m_nCurrentImage;
        Sound(EFRONTENDSOUND_NAVIGATE);
        SetHintStringMode(ESHOPHINTSTRINGMODE_IMAGES);
        MoveCursor(m_nCurrentImage * SHOP_CURSOR_STEP + SHOP_CURSOR_IMAGE_X0, SHOP_CURSOR_MOVE_DURATION);
      } else if (m_nCurrentSectorIndex < SHOP_NOOF_LEVEL_SECTORS) {
        m_eCurrentShopMode = ESHOPMODE_MUSIC;
        m_nCurrentMusic = 0;
        Sound(EFRONTENDSOUND_NAVIGATE);
        MoveCursor(SHOP_CURSOR_MUSIC_X0, SHOP_CURSOR_MOVE_DURATION);
        SetHintStringMode(ESHOPHINTSTRINGMODE_MUSIC);
      } else {
        return;  // the last picture of an extra sector
      }
    } else {
      if (m_nCurrentImage > 0) --m_nCurrentImage, Sound(EFRONTENDSOUND_NAVIGATE);
      SetHintStringMode(ESHOPHINTSTRINGMODE_IMAGES);
      MoveCursor(m_nCurrentImage * SHOP_CURSOR_STEP + SHOP_CURSOR_IMAGE_X0, SHOP_CURSOR_MOVE_DURATION);
    }
    // Shows what the cursor now stands on. The mode and both indices must be final at this point.
    SetCurrentTexture();
    return;
  }
  if (Edge(m_pxController, 1)) {
    Sound(EFRONTENDSOUND_NAVIGATE);
    if (Value(m_pxController, 1) > 0)
      DecrementSectorsLoaded();
    else
      IncrementSectorsLoaded();
    return;
  }
  if (Edge(m_pxController, 5)) {
    Sound(EFRONTENDSOUND_NAVIGATE);
    // SHUTDOWN waits on this timer while the fades started below run.
    m_fConceptTimer = 0.0f;
    m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_SHUTDOWN;
    if (m_pxConceptRefPoint) m_pxConceptRefPoint->StartConceptFade(ECONCEPTIMAGEFADE_OUT);
    // The arrows vanish at once, while the strip, icons and texts fade.
    for (CFWorldNodeOverlay* o : {m_pxArrow, m_pxUpArrow, m_pxDownArrow})
      if (o) o->AlterToAlpha(0, 0.0f, FPROPERTY_STYLE_LINEAR);
    Fade(m_pxFilmStrip, 0, SHOP_STEP_TIME);
    for (CFWorldNodeOverlay* o : m_apxConceptIcons) Fade(o, 0, SHOP_STEP_TIME);
    Fade(m_pxLockedString, 0, SHOP_STEP_TIME);
    Fade(m_pxLoadingImageString, 0, SHOP_STEP_TIME);
  }
}

// Back out of the full-screen picture. The camera's way back and the return of the overlays are
// left to the RESTORINGIMAGE state.
void CGameMode_Shop::FullscreenConceptInput() {
  if (!Edge(m_pxController, 3)) return;
  Sound(EFRONTENDSOUND_CANCEL);
  m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_RESTORINGIMAGE;
  m_fConceptTimer = 0.0f;
  SetHintStringMode(ESHOPHINTSTRINGMODE_IMAGES);
}

// Stops the track and restores what ShowContent switched off: the shop's music, the two machine
// props and the hum.
void CGameMode_Shop::MusicPlaybackInput() {
  if (!Edge(m_pxController, 3)) return;
  Sound(EFRONTENDSOUND_CANCEL);
  if (CMusicHandler* music = g_globalData.m_pxMusicHandler) {
    music->StopStream(SHOP_MUSIC_FADE_TIME);
    // The row that was played is remembered, because its group can belong to another sector:
    // sector 5's second track uses "m_l4".
    if (m_nTrackGroupLoaded >= 0) music->UnloadMusicGroup(g_axMusicTracks[m_nTrackGroupLoaded].szGroup);
  }
  m_nTrackGroupLoaded = -1;
  m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER;
  PlayShopMusic();
  for (CPropBase* p : {m_pxJellyJumble, m_pxJellyQuill})
    if (p) p->EnableNode(1);
  StartMotorLoop();
  SetHintStringMode(ESHOPHINTSTRINGMODE_MUSIC);
}

// Opens the item under the cursor if it is unlocked. A picture hides the overlays and starts the
// zoom. A track first silences the shop's music and the machine, then loads its own group.
void CGameMode_Shop::ShowContent() {
  if (!IsCurrentContentUnlocked()) return;
  if (m_eCurrentShopMode == ESHOPMODE_IMAGE) {
    ShowConceptItems(0, SHOP_CURSOR_MOVE_DURATION);
    m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_ZOOMINGIMAGE;
    m_fConceptTimer = 0.0f;
    SetHintStringMode(ESHOPHINTSTRINGMODE_IMAGESFULL);
    return;
  }
  StopShopMusic();
  for (CPropBase* p : {m_pxJellyJumble, m_pxJellyQuill})
    if (p) p->EnableNode(0);
  StopMotorLoop();
  // Row in the track table: sector 2 with track 1 gives 5. The range check below guards the table,
  // since extra sectors have no rows.
  const int index = 2 * m_nCurrentSectorIndex + m_nCurrentMusic;
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  if (index < 0 || index >= SHOP_NOOF_MUSIC_TRACKS || !music) return;
  const TShopMusicTrack& track = g_axMusicTracks[index];
  if (!music->LoadMusicGroup(track.szGroup)) {
    bkPrintf("CGameMode_Shop: the music group \"%s\" cannot be loaded: the track is not played\n", track.szGroup);
    return;
  }
  // Set after the load has succeeded, so MusicPlaybackInput does not unload a group that was not
  // loaded.
  m_nTrackGroupLoaded = index;
  music->PlayStream(track.unStreamCRC, SHOP_MUSIC_FADE_TIME, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
  // Every sub-stream silenced at once, then the track's own brought up. The music handler takes one
  // sub-stream at a time (it ignores -1), so the four are set one by one.
  for (int s = 0; s < SHOP_NOOF_SUBSTREAMS; ++s) music->SetVolume(0.0f, s, 0.0f, 0);
  music->SetVolume(1.0f, track.nSubStream, SHOP_MUSIC_FADE_TIME, 0);
  m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_MUSICPLAYING;
  SetHintStringMode(ESHOPHINTSTRINGMODE_MUSICFULL);
}

// --- Sector streaming ---

void CGameMode_Shop::SetSectorsLoaded(int i_nPreviousSector, int i_nCurrentSector, int i_nNextSector) {
  for (int c : {m_nPreviousSectorIndex, m_nCurrentSectorIndex, m_nNextSectorIndex})
    if (CFWorldSector* s = GallerySector(c)) s->SetPackageNeeded(0);
  m_nPreviousSectorIndex = i_nPreviousSector;
  m_nCurrentSectorIndex = i_nCurrentSector;
  m_nNextSectorIndex = i_nNextSector;
  for (int c : {m_nPreviousSectorIndex, m_nCurrentSectorIndex, m_nNextSectorIndex})
    if (CFWorldSector* s = GallerySector(c)) s->SetPackageNeeded(1);
  // These are the first ids of sector 0, so they match because the gallery opens with that sector
  // as the current one.
  m_nCurrentArtBitfieldIndex = SHOP_FIRST_PICTURE;
  m_nCurrentMusicBitfieldIndex = SHOP_FIRST_TRACK;
}

// Starts the step to the next sector by giving up the previous one. The indices stay as they are;
// UpdateShop shifts them when that package has gone. Until then the loading text is shown in place
// of the picture.
void CGameMode_Shop::IncrementSectorsLoaded() {
  if (CFWorldSector* s = GallerySector(m_nPreviousSectorIndex)) s->SetPackageNeeded(0);
  if (m_pxLoadingImageString) Fade(m_pxLoadingImageString, 127, 0.0f);
  if (m_pxConceptRefPoint) m_pxConceptRefPoint->StartConceptFade(ECONCEPTIMAGEFADE_OUT);
  if (m_pxLockedString) m_pxLockedString->AlterToAlpha(0, 0.0f, FPROPERTY_STYLE_LINEAR);
  SetTitleString();
  m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_INCREMENTUNLOAD;
}

// The same step in the other direction: the next sector is given up, and the one before the
// previous is requested later.
void CGameMode_Shop::DecrementSectorsLoaded() {
  if (CFWorldSector* s = GallerySector(m_nNextSectorIndex)) s->SetPackageNeeded(0);
  if (m_pxLoadingImageString) Fade(m_pxLoadingImageString, 127, 0.0f);
  if (m_pxConceptRefPoint) m_pxConceptRefPoint->StartConceptFade(ECONCEPTIMAGEFADE_OUT);
  if (m_pxLockedString) m_pxLockedString->AlterToAlpha(0, 0.0f, FPROPERTY_STYLE_LINEAR);
  SetTitleString();
  m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_DECREMENTUNLOAD;
}

// Registers the pictures of the current sector and puts the cursor on the first one. It runs after
// the sector has loaded and the unlock ids have been updated, since it ends by showing the picture
// and the icons.
void CGameMode_Shop::SetupTextures() {
  // The earlier sector's pictures are let go here: only three sectors are held at a time.
  for (CFTextureResource*& t : m_apxTextureResources) {
    if (t) t->Release();
    t = nullptr;
  }
  const int c = m_nCurrentSectorIndex;
  if (c >= 0 && c < SHOP_NOOF_SECTORS && feResourceHandler)
    for (int p = 0; p < SHOP_NOOF_IMAGES; ++p) {
      char name[32];
      // Names count from 1 while the indices count from 0: sector 2, picture 4 is "L3_Concept05",
      // and the first extra sector goes on with "L10".
      snprintf(name, sizeof name, "L%d_Concept0%d", c + 1, p + 1);
      CFTextureResource* t = new ("File", 0, 0x1001) CFTextureResource(m_anSectorCRCs[c], name);
      m_apxTextureResources[p] = t ? static_cast<CFTextureResource*>(feResourceHandler->RegisterClient(t, this, 0)) : nullptr;
    }
  m_nCurrentImage = 0;
  m_eCurrentShopMode = ESHOPMODE_IMAGE;
  if (m_pxArrow) m_pxArrow->AlterToPosition(SHOP_CURSOR_START_X, SHOP_CURSOR_Y, 0.0f, FPROPERTY_STYLE_LINEAR, 0);
  // Needs the picture index and the mode reset just above. A cursor left on a track would
  // otherwise be carried into a sector that may have no music.
  SetCurrentTexture();
  SetupLockedIcons();
}

static void ShowIcon(CFWorldNodeTextureOverlay* icon, CFTextureResource* texture) {
  // Keeps the icon's old texture when the new one could not be made.
  if (icon && texture) icon->SetTexture(texture);
}

// Gives each icon its grey or coloured texture by unlock state. Track icons are faded out for
// extra sectors and their textures left alone.
void CGameMode_Shop::SetupLockedIcons() {
  for (int p = 0; p < SHOP_NOOF_IMAGES; ++p)
    ShowIcon(m_apxConceptIcons[p], m_apxIconResources[Unlocked(m_nCurrentArtBitfieldIndex + p) ? 1 : 0]);
  const int level = m_nCurrentSectorIndex < SHOP_NOOF_LEVEL_SECTORS;
  for (int t = 0; t < 2; ++t) {
    CFWorldNodeTextureOverlay* icon = m_apxConceptIcons[SHOP_NOOF_IMAGES + t];
    Fade(icon, level ? 127 : 0, SHOP_STEP_TIME);
    if (level) ShowIcon(icon, m_apxIconResources[Unlocked(m_nCurrentMusicBitfieldIndex + t) ? 3 : 2]);
  }
}

// Shows the item under the cursor. An unlocked picture fades in with the pet's reaction, an
// unlocked track hides the picture and makes the pet dance, and a locked item shows the locked
// text without picture or select hint.
void CGameMode_Shop::SetCurrentTexture() {
  const int unlocked = IsCurrentContentUnlocked();
  if (m_eCurrentShopMode == ESHOPMODE_IMAGE && unlocked) {
    const int reaction = SHOP_NOOF_IMAGES * m_nCurrentSectorIndex + m_nCurrentImage;
    if (m_pxConceptSkib && reaction >= 0 && reaction < SHOP_NOOF_SECTORS * SHOP_NOOF_IMAGES)
      m_pxConceptSkib->PlayAnimOfType(g_aunSkibImageAnims[reaction], EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, 0, 0.5f, 1.0f, 0.0f);
    if (m_pxConceptRefPoint) {
      CFTextureResource* t = m_apxTextureResources[m_nCurrentImage];
      // The texture is set before the picture is made visible and faded in, so the earlier one
      // does not appear for a moment.
      m_pxConceptRefPoint->SetTexture(t ? t->texturePtr : nullptr);
      m_pxConceptRefPoint->SetVisible(1);
      m_pxConceptRefPoint->StartConceptFade(ECONCEPTIMAGEFADE_IN);
    }
  } else if (m_eCurrentShopMode == ESHOPMODE_MUSIC && unlocked) {
    if (m_pxConceptSkib)
      m_pxConceptSkib->PlayAnimOfType(bkStringCRC(SHOP_DANCE_ANIM, 0), EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_NONE, 0, 0, 0.5f, 1.0f, 0.0f);
    if (m_pxConceptRefPoint) m_pxConceptRefPoint->SetVisible(0);
  }
  if (unlocked) {
    Fade(m_pxLockedString, 0, SHOP_STEP_TIME);
    Fade(m_pxSelectString, 127, SHOP_STEP_TIME);
  } else {
    if (m_pxConceptRefPoint) m_pxConceptRefPoint->SetVisible(0);
    Fade(m_pxLockedString, 127, SHOP_STEP_TIME);
    Fade(m_pxSelectString, 0, SHOP_STEP_TIME);
  }
  m_fConceptTimer = 0.0f;
}

// Shows or hides the gallery's furniture around a zoom. Track icons stay at 0 in extra sectors
// even when the rest is shown.
void CGameMode_Shop::ShowConceptItems(int i_boShow, float i_fTime) {
  const int alpha = i_boShow ? 127 : 0;
  for (CFWorldNodeOverlay* o : {(CFWorldNodeOverlay*)m_pxFilmStrip, (CFWorldNodeOverlay*)m_pxArrow,
                                (CFWorldNodeOverlay*)m_pxUpArrow, (CFWorldNodeOverlay*)m_pxDownArrow})
    Fade(o, alpha, i_fTime);
  for (int i = 0; i < SHOP_NOOF_ICONS; ++i)
    Fade(m_apxConceptIcons[i], i >= SHOP_NOOF_IMAGES && m_nCurrentSectorIndex >= SHOP_NOOF_LEVEL_SECTORS ? 0 : alpha, i_fTime);
}

// Writes the title with the sector's number, counted from 1: index 2 of 17 gives "(3/17)" after
// the stored text.
void CGameMode_Shop::SetTitleString() {
  if (!m_pxTitle) return;
  char text[64];
  snprintf(text, sizeof text, "%s (%d/%d)", m_szTitleString, m_nCurrentSectorIndex + 1, SHOP_NOOF_SECTORS);
  unsigned short wide[64];
  int i = 0;
  // The cast to unsigned keeps characters above 127 intact. As a signed char, 0xE9 would widen to
  // 0xFFE9 and name another character. The limit of 63 leaves room for the closing zero.
  for (; text[i] && i < 63; ++i) wide[i] = (unsigned char)text[i];
  wide[i] = 0;
  m_pxTitle->SetString(wide);
  Fade(m_pxTitle, 127, SHOP_STEP_TIME);
}

// Sets the title, button hints and Z display for a part of the shop. The item modes read the
// current indices, so change those before calling.
void CGameMode_Shop::SetHintStringMode(EShopHintStringMode mode) {
  switch (mode) {
    case ESHOPHINTSTRINGMODE_SHOP:
      SetText(m_pxTitle, "MENU_SHOP_JELLY_TITLE");
      SetText(m_pxBackString, "MENU_BUTTON_BACK");
      Fade(m_pxBackString, 127, SHOP_STEP_TIME);
      SetText(m_pxSelectString, "MENU_SHOP_BUY");
      // The buy hint appears from exactly SHOP_PRIZE_COST Zs, the same limit at which
      // JellyJumbleInput accepts a purchase.
      Fade(m_pxSelectString, TotalZs() > SHOP_PRIZE_COST - 1 ? 127 : 0, SHOP_STEP_TIME);
      Fade(m_pxCostString, 127, SHOP_STEP_TIME);
      SetText(m_pxRotateString, "MENU_SHOP_MOVETOCONCEPT");
      Fade(m_pxRotateString, 127, SHOP_STEP_TIME);
      if (m_pxNumberZsString) m_pxNumberZsString->SetIntAsString(TotalZs());
      Fade(m_pxNumberZsString, 127, SHOP_NUMBER_FADE_TIME);
      Fade(m_pxZIconTexture, 127, SHOP_NUMBER_FADE_TIME);
      break;
    case ESHOPHINTSTRINGMODE_IMAGES:
    case ESHOPHINTSTRINGMODE_MUSIC: {
      const int images = mode == ESHOPHINTSTRINGMODE_IMAGES;
      SetTitleString();
      SetText(m_pxBackString, "MENU_BUTTON_BACK");
      Fade(m_pxBackString, 127, SHOP_STEP_TIME);
      SetText(m_pxSelectString, images ? "MENU_SHOP_ZOOMIN" : "MENU_BUTTON_PLAY");
      const int unlocked = images ? Unlocked(m_nCurrentArtBitfieldIndex + m_nCurrentImage)
                                  : Unlocked(m_nCurrentMusicBitfieldIndex + m_nCurrentMusic);
      Fade(m_pxSelectString, unlocked ? 127 : 0, SHOP_STEP_TIME);
      // The cost and Z displays are hidden in the picture mode alone. The track mode is entered
      // from the pictures, so they are already gone by then.
      if (images) Fade(m_pxCostString, 0, SHOP_STEP_TIME);
      SetText(m_pxRotateString, "MENU_SHOP_MOVETOSHOP");
      Fade(m_pxRotateString, 127, SHOP_STEP_TIME);
      if (images) {
        Fade(m_pxNumberZsString, 0, SHOP_NUMBER_FADE_TIME);
        Fade(m_pxZIconTexture, 0, SHOP_NUMBER_FADE_TIME);
      }
      break;
    }
    case ESHOPHINTSTRINGMODE_IMAGESFULL:
    case ESHOPHINTSTRINGMODE_MUSICFULL:
      Fade(m_pxTitle, 0, SHOP_STEP_TIME);
      SetText(m_pxBackString, mode == ESHOPHINTSTRINGMODE_IMAGESFULL ? "MENU_SHOP_ZOOMOUT" : "MENU_BUTTON_STOP");
      Fade(m_pxBackString, 127, SHOP_STEP_TIME);
      for (CFWorldNodeOverlay* o : {m_pxSelectString, m_pxRotateString, m_pxPlayString}) Fade(o, 0, SHOP_STEP_TIME);
      // Returns early because the play hint has been faded with the others here; the remaining
      // modes fade it after the switch.
      return;
  }
  Fade(m_pxPlayString, 0, SHOP_STEP_TIME);
}
