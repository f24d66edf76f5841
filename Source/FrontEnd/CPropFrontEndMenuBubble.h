// A bubble of a front-end menu: a soap-bubble shell (an actor of its own) around the prop's own model,
// with a label bent around it and an optional overlay set that follows it. It floats towards the
// place its menu gives it, wobbling and springing; it rises into place when the menu opens and bursts
// (the chosen one) or floats away upwards when the menu closes. Each carries one menu action. The
// locked bubble adds a lock: drawn half transparent with another texture, refusing its action.
#pragma once
#include "qexp_PropFrontEndMenuBubble.h"
#include "qexp_PropLockedFrontendMenuBubble.h"
#include "frRuntime/CFWorldNodeProp.h"

class CFAnimatingActorResource;
class CFWorldNodeOverlaySet;
class CGroupFrontEndMenu;
class COverlayFrontEndBubbleLabel;
struct _TBTexture;

#define FRONTEND_VIDEO_NAME_LENGTH 32

class CPropFrontEndMenuBubble : public CFWorldNodeProp {
 public:
  enum EState {
    ESTATE_NONE = 0,
    ESTATE_INACTIVE = 1,
    ESTATE_WAITINGTOAPPEAR = 2,
    ESTATE_APPEARING = 3,
    ESTATE_IDLE = 4,
    ESTATE_BURSTING = 5,
    ESTATE_WAITINGTOREMOVE = 6,
    ESTATE_REMOVING = 7,
    ESTATE_REMOVED = 8,
  };

  CPropFrontEndMenuBubble();
  ~CPropFrontEndMenuBubble() override;
  /// The first pass: the inside and shell actors, the label and overlay set; the state INACTIVE.
  void PostLoadFixup(CFMode_World* world, int i_nFixupPass) override;
  void PreShutdown(int pass) override;
  /// State, wobble, motion, scale tween, actors, depth fade, overlay set and the inside model's alpha.
  void Update() override;
  void PreRender() override {}
  void Render_Midground(TFRoomViewInfo*) override {}
  void Render_Foreground(TFRoomViewInfo* view) override;
  /// The bubble's menu action (by its menuOptionType).
  virtual void PerformAction();

  void Appear() { ChangeState(ESTATE_WAITINGTOAPPEAR); }
  void Burst() { ChangeState(ESTATE_BURSTING); }
  void Remove() { ChangeState(ESTATE_WAITINGTOREMOVE); }
  /// Shows the label whatever the argument; its alpha then governs whether it is seen.
  void Select(int i_boSelected);
  void SetDesiredPosition(const float* vPosition);
  /// A scale tween from the present scale when one runs already, else from i_fStartScale.
  void AlterToScale(float i_fStartScale, float i_fEndScale, float i_fTime);
  void SetTextureAlpha(float i_fAlpha) { m_fActorAlpha = i_fAlpha; }
  void PlayVideo(char* unused);
  void StartNewGame();
  /// Runs the state's start step unless it is the current state.
  void ChangeState(EState state);
  /// The distance from the bubble to its place on the ring.
  float DistanceToDesired() const;
  const float* Position() const;

  static void OptionsScreenCallback(const char* pageName, void* result, void* context);
  static void CheatEntryCallback(const char* pageName, void* result, void* context);
  static void BonusSelectionCallback(const char* pageName, void* result, void* context);
  static void NewGameWarningCallback(const char* pageName, void* result, void* context);
  static int InsideTextureCallback(_TBTexture* texture, int stage, void* context);
  static int OutsideTextureCallback(_TBTexture* texture, int stage, void* context);
  static void SetTextureCallback(_TBTexture* pxTextureToReplace, _TBTexture* pxReplacementTexture,
                                 int (*callback)(_TBTexture*, int, void*), void* pContext);
  static void UnsetTextureCallback(_TBTexture* pxTextureToReplace);

  EState m_eState = ESTATE_NONE;
  float m_fTimer = 0.0f;
  float m_fWobbleOffsetTimer = 0.0f;
  float m_fForegroundFactor = 0.0f;
  float m_vMoveToPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_vLinearVelocity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_vWobbleOffset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  _TBTexture* m_pxTextureToReplace = nullptr;
  _TBTexture* m_pxReplacementTexture = nullptr;
  CFAnimatingActorResource* m_pxInsideActorResource = nullptr;
  CFAnimatingActorResource* m_pxOutsideActorResource = nullptr;
  CFWorldNodeOverlaySet* m_pxOverlaySet = nullptr;
  int m_boScaling = 0;
  float m_fTotalScaleTime = 0.0f, m_fCurrentScaleTime = 0.0f;
  float m_fStartScale = 1.0f, m_fScaleWidth = 1.0f;
  float m_fCurrentScale = 1.0f;
  int m_anLightColour[3] = {127, 127, 127};
  float m_fActorAlpha = 0.99f;
  char m_szVideoName[FRONTEND_VIDEO_NAME_LENGTH] = {};
  CGroupFrontEndMenu* m_pxMenu = nullptr;
  CECPropFrontEndMenuBubble* m_pxEntityInfo = nullptr;
  COverlayFrontEndBubbleLabel* m_pxBubbleLabel = nullptr;
  float m_vDesiredPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};

 protected:
  /// The inside swap of this kind of bubble (the locked bubble picks its own).
  virtual void ChooseInsideTextures();
  void Render_BubbleForeground(TFRoomViewInfo* view);
  void Render_BubbleForegroundWithLighting(TFRoomViewInfo* view);

 private:
  void StartState(EState state);
  void UpdateState();
  void UpdateWobble();
  void MoveBubble();
  void UpdateScale();
  void UpdateDepthFade();
  void UpdateOverlaySet();
  /// Writes the point to the node's next transform (marked dirty).
  void SetNextPosition(const float* p);
  void CreateShell(CFMode_World* world);
  /// The menu's name CRC stored as the last menu; the front end's and progress's flags for a level.
  void RecordMenu();
  void ResetMotion();
};

class CPropLockedFrontEndMenuBubble : public CPropFrontEndMenuBubble {
 public:
  CPropLockedFrontEndMenuBubble() {}
  ~CPropLockedFrontEndMenuBubble() override {}
  /// The bubble's fix-up; on the last pass the initial lock from the entity class.
  void PostLoadFixup(CFMode_World* world, int i_nFixupPass) override;
  void Render_Foreground(TFRoomViewInfo* view) override;
  /// Nothing while locked.
  void PerformAction() override;
  void SetLocked(int i_boLocked) { m_boLocked = i_boLocked ? 1 : 0; }

  CECPropLockedFrontendMenuBubble* m_pxLockedEntityInfo = nullptr;
  int m_boLocked = 0;

 protected:
  void ChooseInsideTextures() override;
};
