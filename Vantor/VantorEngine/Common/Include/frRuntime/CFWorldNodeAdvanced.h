// The advanced world node: the base of the node types that are drawn and may move through rooms
// (types 0 to 13). It adds the render priorities of the four passes, the visibility result, a maximum
// render distance, light groups and the render-state block, and the per-frame motion of moving nodes:
// PostUpdate integrates the velocity into the next transform, fDoEndUpdate tests the move against the
// room's portals and makes the next transform current.
#pragma once
#include "frRuntime/CFWorldNode.h"

class CFFrustum;
class CFWorldNodePortal;
struct TFRoomViewInfo;

class CFWorldNodeAdvanced : public CFWorldNode {
 public:
  /// The base node with the default priorities -64, 0, 64, 96 and the advanced flag.
  CFWorldNodeAdvanced(EFWorldNodeType nodeType, EFWorldNodeSubType nodeSubType);
  ~CFWorldNodeAdvanced() override;
  /// The common node record, then the advanced record.
  void ParseNode(CFMode_World* world) override;
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void EnableNode(int isEnabled) override;

  /// Moves the node into the room on the other side of a portal.
  virtual void MoveThroughPortal(CFWorldNodePortal* portal, CFWorldNodeRoom* newRoom);
  /// Integrates a moving transform's velocity and acceleration into the next transform.
  virtual void PostUpdate();
  virtual void PreRender() {}
  virtual void Render_Background(TFRoomViewInfo*) {}
  virtual void Render_Midground(TFRoomViewInfo*) {}
  virtual void Render_Foreground(TFRoomViewInfo*) {}
  virtual void Render_Extra(TFRoomViewInfo*) {}
  /// The frustum test of the node.
  virtual bool TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView);

  /// The end of the node's frame: a teleported node only loses its mark; otherwise portal tests, then
  /// the next transform becomes current.
  void fDoEndUpdate();
  /// Tests the move from transform to nextTransform against the room's portals.
  void CheckPortals(int copyTransformBeforeMove);

  signed char backgroundPriority;
  signed char midgroundPriority;
  signed char foregroundPriority;
  signed char extraRenderPriority;
  unsigned char visibilityResult;
  unsigned char viewportVisibility;
  float sqrCurRenderDistance;
  float sqrMaxRenderDistance;
  unsigned int lightGroups;
};
