// The light shaft: two copies of a shaft mesh spinning in opposite directions over the node it stands
// on. Told to move, it fades out, jumps onto the new node (sized to its bounds) and fades in again; it
// fades with the player's distance, and fades out and finishes when its node goes or is destroyed.
// Turrets, the character selection and the "Move Light Shaft" action move it.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/renderState.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CFActorResource;
class CECLightShaftEffect;

class CFxLightShaft : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxLightShaft();
  ~CFxLightShaft() override;
  /// The first pass: the two meshes, each on a transform of its own, faded out; then the move onto the
  /// first node (the class's initial node, or the parent).
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// Spins the meshes; fades out and jumps while a move is pending, else fades by the player's
  /// distance, or out when the node it stands on is no longer valid; then the effect's update.
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// The shaft moves onto the node at its next updates (nothing for none or one without a transform).
  void MoveToNode(CFWorldNode* i_pxTargetNode);
  /// The node it stands on is there, visible, and not a destroyed reactive object.
  int CurrentNodeValid() const;

  CFActorResource* m_pxActorResource[2];
  CFWorldNode* m_pxTargetNode;   // the node to move to; null with no move pending
  CFWorldNode* m_pxCurrentNode;  // the node it stands on (cleared by that node when it goes)

  static TBRenderStateBlock ms_xRenderStateBlock;

 private:
  CECLightShaftEffect* Tuning() const;
  void SetUpMeshes();
  /// The shaft takes the target's bounds, standing height high and widened to the shaft's radius.
  void TakeTargetBounds(const CECLightShaftEffect* t);
};
