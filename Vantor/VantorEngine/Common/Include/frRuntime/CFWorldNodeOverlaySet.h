// The overlay set: the node that owns, updates and draws the overlays placed below it. Its members form
// one circular drawing ring sorted by draw priority, headed by the set's own container overlay (priority
// -128), which carries the set's rectangle and placement and is the parent of the top-level overlays.
// A set draws flat on the screen, as a panel in the world, or as a panel turned to face the camera.
#pragma once
#include "frRuntime/CFWorldNodeAdvanced.h"
#include <stdint.h>

#include "frRuntime/CFWorldNodeOverlay.h"

struct _TBTexture;

enum EFOverlaySetMode {
  EFOVERLAYSETMODE_2D = 0,
  EFOVERLAYSETMODE_3D = 1,
  EFOVERLAYSETMODE_3DALIGNED = 2,
};

class CFWorldNodeOverlaySet : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeOverlaySet();
  ~CFWorldNodeOverlaySet() override;
  void ParseNode(CFMode_World* world) override;
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  bool TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) override;

  /// Builds the ring from the container and the overlays below root's sibling ring.
  void fAddChildNodes(CFWorldNode* root);
  /// Orders the ring by priority, keeping the order of equal priorities.
  void fSortOverlays();
  /// Adds an overlay to a fixed-up set at its priority (after the members of equal priority).
  void AddOverlay(CFWorldNodeOverlay* newOverlay);
  void RemoveOverlay(CFWorldNodeOverlay* overlay);

  CFWorldNodeOverlay containerOverlay;
  EFOverlaySetMode overlaySetMode;
  CFWorldNodeOverlay* rootOverlay;

  /// When 0 no set draws anything.
  static int renderOverlays;
  /// The texture last bound by an overlay; overlays skip binding it again.
  static _TBTexture* lastTexture;

 private:
  void fAddChildNodesRecurse(CFWorldNode* root);
};

/// The value of lastTexture that no texture has.
#define FOVERLAY_NOTEXTURE ((_TBTexture*)~(uintptr_t)0)
