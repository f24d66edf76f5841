// The item list of a pause-menu page: a group node of the pause world whose members are the page's
// items (string overlays, each with an optional bubble picture as its first child). It moves the
// selection over the enabled members with the vertical channels, reports changes, choices and BACK
// to the page, draws the selected item's bubble and waving text, and colours every item's text.
#pragma once
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"

class CECPauseMenuGroup;
class CFController;
class CFWorldNodeOverlay;
class CFWorldNodeTextureOverlay;
class CPauseMenuScreen;
struct _TBStringCommand;

enum EMenuCallbackReason {
  EMENUCALLBACKREASON_CHANGED = 0,
  EMENUCALLBACKREASON_SELECT = 1,
  EMENUCALLBACKREASON_BACK = 2,
};
typedef void (*TPauseOverlayMenuCallback)(EMenuCallbackReason reason, unsigned int selection, void* context);

#define PAUSE_MENU_SELECTION_DELTA_T 5.0f
#define PAUSE_BUBBLE_DIST 1000.0f

class CFTextureResource;

class CPauseOverlayMenu : public CFWorldNodeGroup {
 public:
  CPauseOverlayMenu();
  ~CPauseOverlayMenu() override;
  /// The first fix-up pass: the text colouring on every string item and the bubbles' squash.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// Also takes the class's two bubble textures as the texture clients the bubbles draw through.
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC, unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  /// The post-update poll while a page uses the list: navigation, selection drawing, SELECT and BACK
  /// (nothing while the controller is not validated).
  void PostUpdate() override;

  /// Binds the list to a page and a controller at a selection; a null controller closes the page.
  void Initialise(CPauseMenuScreen* i_pxParent, CFController* i_pxController, unsigned int i_unSelection);
  void DeInitialise();
  /// The previous or next enabled member, wrapping; back where it started when no other is enabled.
  void FindNextItem(int boPrevious);
  void UpdateCurrentSelection(int i_boInstant);
  void ResetAllSelections();
  void SetLocked(int i_boLocked);
  /// Draws one item: its bubble's texture and visibility and its text wave.
  void SetOverlaySelected(CFWorldNodeOverlay* item, int selected);
  static void PostProcessStringVertsCallback(CFWorldNodeStringOverlay* overlay, void* context, _TBPrimVertex* verts,
                                             int count);
  /// The wave command the item's leading command character selects, or null when the item's
  /// string-table entry has no wave command there.
  static _TBStringCommand* ItemWaveCommand(CFWorldNodeStringOverlay* item);
  /// The member at an index, or null.
  CFWorldNode* Member(int index) const;
  int MemberCount() const { return firstFreeItem; }

  TPauseOverlayMenuCallback m_pfnCallback = nullptr;
  CECPauseMenuGroup* m_pxEntityInfo = nullptr;
  /// The bubbles' textures: unselected (0) and selected (1), or null.
  CFTextureResource* m_apxBubbleTextures[2] = {nullptr, nullptr};
  CPauseMenuScreen* m_pxParent = nullptr;
  CFWorldNodeOverlay* m_pxCurrentOverlay = nullptr;
  CFWorldNodeOverlay* m_pxPointer = nullptr;
  CFController* m_pxController = nullptr;
  void* m_pxContext = nullptr;
  int m_nSelection = 0;
  int m_boLocked = 0;
  float m_fSelectionT = 0.0f;
  int m_boUseSelectionBubbles = 1;

 private:
  void Callback(EMenuCallbackReason reason) {
    if (m_pfnCallback) m_pfnCallback(reason, (unsigned int)m_nSelection, m_pxContext);
  }
  void SetPostUpdate(int on);
};
