// The scrolling credits: an overlay set that reads the credits string table entry by entry and shows
// each line, or an image named in the table's header, as its command column says: groups of lines
// that stand still for the group's time, or lines and images that scroll up the screen from y -350
// to y 350 in 15 s. Lines and images come from two rings of copies of a template string overlay (20)
// and a template texture overlay (7). The back button stops the credits.
//
// The command column holds commands written back to back, each a letter with its arguments in
// parentheses: G(s) group delay, O(x,y) offset, C(r,g,b,a) colour, T(n) image, Ts(w,h) image size,
// Sc() scroll from the next group, St() static from the next group, E() the end. A malformed command
// ends the entry's command string (logged).
#pragma once
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "qexp_GameCreditsOverlay.h"

class CFController;
class CFStringTableResource;
class CFTextureResource;
class CFWorldNodeStringOverlay;
class CFWorldNodeTextureOverlay;
struct _TBStringTableString;

#define GAMECREDITS_NOOF_STRINGS 20
#define GAMECREDITS_NOOF_TEXTURES 7
#define GAMECREDITS_PARK_Y -350.0f
#define GAMECREDITS_SCROLL_END_Y 350.0f
#define GAMECREDITS_RECYCLE_Y 345.0f
#define GAMECREDITS_SCROLL_TIME 15.0f

enum EGameCreditStates {
  EGAMECREDITSTATE_IDLE = 0,
  EGAMECREDITSTATE_WAITINGPACKAGELOAD = 1,
  EGAMECREDITSTATE_RESOURCESLOADED = 2,
  EGAMECREDITSTATE_RUNNING = 3,
  EGAMECREDITSTATE_UNLOADRESOURCES = 4,
  EGAMECREDITSTATE_CONTROLLERMISSING = 5,
  EGAMECREDITSTATE_FADING_AUDIO = 6,
};

enum EGameCreditsStyles {
  EGAMECREDITSSTYLE_STATIC = 0,
  EGAMECREDITSSTYLE_SCROLLING = 1,
  EGAMECREDITSSTYLE_MAX = 2,
};

class CGameCreditsOverlay : public CFWorldNodeOverlaySet {
 public:
  CGameCreditsOverlay();
  ~CGameCreditsOverlay() override {}
  /// The set's fix-up; on the last pass the templates, the table and the controller from the class.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// The set's update (the tweens), then, while running: the skip button, the clock, the releases and
  /// the entries that are due.
  void Update() override;

  /// Fills both rings with copies of the templates; waiting for the packages.
  void Init();
  /// Running from the table's first entry: the header read, every overlay parked, the first entry due
  /// one second on.
  void Start();
  /// Idle, and the credits mode returns to the front end.
  void Stop(int i_nFadeDown);
  void ProcessCreditsHeader();
  /// The due group: entries up to the first with a delay or the end, while the string ring has room
  /// (a group that fills it goes on in a later frame).
  void ProcessStrings();
  /// The entry's commands over the defaults; 1 when its group delay is 0.
  int ProcessCommands(const char* i_acData);
  void CreateTexture(int i_nTextureID);
  void ResetFinishedStrings();
  void ResetFinishedTextures();
  static int IncrementListIndex(int i) { return (i + 1) % GAMECREDITS_NOOF_STRINGS; }
  static int IncrementTextureIndex(int i) { return (i + 1) % GAMECREDITS_NOOF_TEXTURES; }
  const CECGameCreditsOverlay* Settings() const;

  float m_fCurrentTime;
  CFTextureResource* m_apxTextureList[GAMECREDITS_NOOF_TEXTURES];
  int m_nNumTextures;
  unsigned char m_ucStartIndex;
  CFWorldNodeStringOverlay* m_apxStrings[GAMECREDITS_NOOF_STRINGS];
  CFWorldNodeTextureOverlay* m_apxTextures[GAMECREDITS_NOOF_TEXTURES];
  _TBStringTableString* m_pxCurrentString;
  int m_nCurrentStringNumber;
  float m_fNextTargetTime;
  float m_fNextOffsetX, m_fNextOffsetY;
  int m_nNextTexture;
  int m_nNextTextureWidth, m_nNextTextureHeight;
  unsigned char m_ucEndReached;
  unsigned char m_acNextColour[4];
  unsigned char m_ucDisplayNextString;
  EGameCreditStates m_eCurrentState;
  EGameCreditsStyles m_eCurrentStyle, m_eNextStyle;
  signed char m_cNumActiveStrings;
  signed char m_cCurrentGroupSize;
  signed char m_cFreeHeadIndex, m_cFreeTailIndex;
  signed char m_cActiveHeadIndex, m_cActiveTailIndex;
  signed char m_cFreeTextureHeadIndex, m_cFreeTextureTailIndex, m_cActiveTextureHeadIndex, m_cActiveTextureTailIndex;
  signed char m_cNumActiveTextures;
  unsigned char m_ucInited;
  CFStringTableResource* m_pxStringTable;
  CFController* m_pxController;

 private:
  /// The entry after the current one, null past the table's last.
  _TBStringTableString* NextEntry(_TBStringTableString* entry) const;
  /// The entry's command text, null when it has no command column.
  static const char* CommandsOf(const _TBStringTableString* entry, const CFStringTableResource* table);
};

CFWorldNode* NodeFactory_CGameCreditsOverlay();
