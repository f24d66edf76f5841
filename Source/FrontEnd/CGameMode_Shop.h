// The shop: a world-backed mode over "Full FrontEnd Shop World" with two areas joined by a camera
// move. At the prize machine the player spends 100 Zs for a random unlockable; in the gallery, a ring
// of 17 streamed sectors of five concept pictures each (and two music tracks in each of the nine
// level sectors), the unlocked pictures can be zoomed and the unlocked tracks played. Leaving saves
// the game when something was won and saving is active, fades out and returns to the front end.
#pragma once
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_WorldBase.h"

class CFPackage;
class CFSoundResource;
class CFTextureResource;
class CFController;
class CFWorldNodeCamera;
class CFWorldNodeController;
class CFWorldNodeEffect;
class CFWorldNodeStringOverlay;
class CFWorldNodeTextureOverlay;
class CFWorldSector;
class CPropBase;
class CRefPointShopConceptViewer;

enum EShopStates {
  ESHOPSTATE_WAITINGFORPACKAGES = 0,
  ESHOPSTATE_FADING_IN = 1,
  ESHOPSTATE_WAITINGFORFADEIN = 2,
  ESHOPSTATE_JELLYJUMBLE = 3,
  ESHOPSTATE_JELLYJUMBLE_SUCKING = 4,
  ESHOPSTATE_JELLYJUMBLE_WON = 5,
  ESHOPSTATE_JELLYJUMBLE_WAITINGEFFECT = 6,
  ESHOPSTATE_IDLE = 7,
  ESHOPSTATE_FADING_OUT = 8,
  ESHOPSTATE_MOVETO_CONCEPTVIEWER = 9,
  ESHOPSTATE_CONCEPTVIEWER = 10,
  ESHOPSTATE_CONCEPTVIEWER_INIT = 11,
  ESHOPSTATE_CONCEPTVIEWER_SHUTDOWN = 12,
  ESHOPSTATE_CONCEPTVIEWER_WAITINGFORSTREAMING = 13,
  ESHOPSTATE_CONCEPTVIEWER_TEXTURESLOADED = 14,
  ESHOPSTATE_CONCEPTVIEWER_INCREMENTUNLOAD = 15,
  ESHOPSTATE_CONCEPTVIEWER_DECREMENTUNLOAD = 16,
  ESHOPSTATE_CONCEPTVIEWER_ZOOMINGIMAGE = 17,
  ESHOPSTATE_CONCEPTVIEWER_FULLSCREENIMAGE = 18,
  ESHOPSTATE_CONCEPTVIEWER_RESTORINGIMAGE = 19,
  ESHOPSTATE_CONCEPTVIEWER_MUSICPLAYING = 20,
  ESHOPSTATE_MOVETO_JELLYJUMBLE = 21,
  ESHOPSTATE_WAITINGFORSAVE = 22,
  ESHOPSTATE_NOOF = 23,
};

enum EShopModes { ESHOPMODE_IMAGE = 0, ESHOPMODE_MUSIC = 1 };

enum EShopHintStringMode {
  ESHOPHINTSTRINGMODE_SHOP = 0,
  ESHOPHINTSTRINGMODE_IMAGES = 1,
  ESHOPHINTSTRINGMODE_MUSIC = 2,
  ESHOPHINTSTRINGMODE_IMAGESFULL = 3,
  ESHOPHINTSTRINGMODE_MUSICFULL = 4,
};

#define SHOP_NOOF_SECTORS 17
#define SHOP_NOOF_LEVEL_SECTORS 9
#define SHOP_NOOF_IMAGES 5
#define SHOP_NOOF_ICONS 7
#define SHOP_NOOF_ICON_TEXTURES 4
#define SHOP_NOOF_MUSIC_TRACKS 18
#define SHOP_NOOF_SUBSTREAMS 4
#define SHOP_FIRST_PRIZE 17
#define SHOP_LAST_PRIZE 137
#define SHOP_FIRST_PICTURE 53
#define SHOP_FIRST_TRACK 21
#define SHOP_PRIZE_COST 100

/// One gallery track: its music group, stream, the stream's CRC (filled at fix-up) and its sub-stream.
struct TShopMusicTrack {
  char szGroup[32];
  char szStream[32];
  unsigned int unStreamCRC;
  int nSubStream;
};
extern TShopMusicTrack g_axMusicTracks[SHOP_NOOF_MUSIC_TRACKS];
/// The pet character's reaction to each picture (sector x 5 + picture), filled by SetupSkibAnims.
extern unsigned int g_aunSkibImageAnims[SHOP_NOOF_SECTORS * SHOP_NOOF_IMAGES];

class CGameMode_Shop : public CGameMode_WorldBase {
 public:
  CGameMode_Shop(unsigned int nFlags, const char* szName);
  /// Every sound stops; the front-end sound package is given back.
  ~CGameMode_Shop() override;
  void PreRender() override {}
  /// The loading text while the world loads, then the world.
  void Render() override;
  void Input(int i_nDeviceStatus) override;
  void GainedFocus(TFModeStackFocusFlags) override {}
  void LostFocus(TFModeStackFocusFlags) override {}
  /// The last pass of sector 0: SetupShop.
  void PostLoadFixup(int i_nFixupPass, int i_nSectorNum) override;
  /// The four icon textures go.
  void PreShutdown(int i_nPassNumber) override;
  void Update_Main() override;
  void Render_WaitingForScript() { RenderLoading(); }
  void Render_WaitingForGlobalPackage() { RenderLoading(); }
  void RenderLoading();

  /// The state's step of the frame (after the world's).
  void UpdateShop();
  /// The handler of the state that takes input.
  void InputShop();
  /// The screen black, the sound package asked for, the named nodes found and set up.
  void SetupShop();
  static void ShopFadeCallback(EScreenFadeReason reason, void* context);
  static void MessageCallback(const char* i_szName, void* i_pData, void* i_pContext);

  void SetSectorsLoaded(int i_nPreviousSector, int i_nCurrentSector, int i_nNextSector);
  void IncrementSectorsLoaded();
  void DecrementSectorsLoaded();
  void SetupTextures();
  void SetCurrentTexture();
  void SetupLockedIcons();
  void ShowConceptItems(int i_boShow, float i_fTime);
  void SetTitleString();
  void ShowContent();
  void SetHintStringMode(EShopHintStringMode i_eStringMode);
  static void SetupSkibAnims();
  void Update_ShopIdle() {}
  void JellyJumbleInput();
  void ConceptViewerInput();
  void FullscreenConceptInput();
  void MusicPlaybackInput();
  /// The gallery sector c (0..16): the world's sector c + 1, null when the world has fewer.
  CFWorldSector* GallerySector(int c) const;

  CFWorldNodeStringOverlay* m_pxSelectString;
  CFWorldNodeStringOverlay* m_pxBackString;
  CFWorldNodeStringOverlay* m_pxRotateString;
  CFWorldNodeStringOverlay* m_pxPlayString;
  CFWorldNodeStringOverlay* m_pxNumberZsString;
  CFWorldNodeTextureOverlay* m_pxZIconTexture;
  CFWorldNodeStringOverlay* m_pxTitle;
  CFWorldNodeStringOverlay* m_pxCostString;
  CFWorldNodeTextureOverlay* m_pxFilmStrip;
  CFWorldNodeTextureOverlay* m_apxConceptIcons[SHOP_NOOF_ICONS];
  CFTextureResource* m_apxTextureResources[SHOP_NOOF_IMAGES];
  CFTextureResource* m_apxIconResources[SHOP_NOOF_ICON_TEXTURES];
  int m_nCurrentImage;
  int m_nCurrentMusic;
  EShopModes m_eCurrentShopMode;
  CFWorldNodeTextureOverlay* m_pxArrow;
  CFWorldNodeTextureOverlay* m_pxUpArrow;
  CFWorldNodeTextureOverlay* m_pxDownArrow;
  CFWorldNodeCamera* m_pxCamera;
  CFWorldNodeController* m_pxController;
  CPropBase* m_pxJellyJumble;
  CPropBase* m_pxJellyQuill;
  CPropBase* m_pxJellyPrize;
  CPropBase* m_pxConceptViewer;
  CPropBase* m_pxConceptSkib;
  int m_nTargetZNum;
  int m_nNumUnlockables;
  CFWorldNodeEffect* m_pxWonEffect;
  float m_fCurrentMoveTime;
  float m_fCurrentMoveOffsetX;
  float m_fCurrentMoveOffsetZ;
  float m_fConceptTimer;
  int m_nPreviousSectorIndex;
  int m_nCurrentSectorIndex;
  int m_nNextSectorIndex;
  CFWorldSector** m_apxSectors;
  unsigned int m_anSectorCRCs[SHOP_NOOF_SECTORS];
  CFWorldNodeStringOverlay* m_pxLoadingImageString;
  CFWorldNodeStringOverlay* m_pxLockedString;
  int m_nCurrentArtBitfieldIndex;
  int m_nCurrentMusicBitfieldIndex;
  int m_boItemUnlocked;
  float m_vZoomPos[4];
  float m_vNormalPos[4];
  CRefPointShopConceptViewer* m_pxConceptRefPoint;
  char m_szTitleString[40];
  CFSoundResource* m_pxJellySoundLoop;
  CFPackage* m_soundPakIndex;
  EShopStates m_eCurrentState;

 private:
  /// A timed gallery state: the timer counts on; 1 on the first frame it exceeds the time.
  int ConceptTimerPassed(float seconds);
  void StartCameraMove(int toGallery);
  void SetCameraXZ(float x, float z);
  void MoveCameraTowards(const float* target);
  void LeaveShop();
  void PlayShopMusic();
  void StartMotorLoop();
  void StopMotorLoop();
  void StopShopMusic();
  void DrawPrize();
  int IsCurrentContentUnlocked() const;
  void MoveCursor(float x, float seconds);
  /// The loaded state of a gallery sector (a missing one counts as loaded, one not set as not).
  int IsGallerySectorLoaded(int c) const;
  int m_boShopMusicGroupLoaded = 0;
  int m_nTrackGroupLoaded = -1;  // the gallery track whose group this mode opened
};
