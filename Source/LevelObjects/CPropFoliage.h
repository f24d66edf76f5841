// A plant that bends with the wind: before each frame is drawn it reads the wind at its position
// (less its own motion while it moves), eases its sway towards it by its stiffness and shears its
// actor's world matrix so that the higher a point the further it leans.
#pragma once
#include "Props/CPropBase.h"
#include "qexp_Foliage.h"

struct _TBActorInstance;

class CPropFoliage : public CPropBase {
 public:
  CPropFoliage();
  ~CPropFoliage() override;

  void ParseNode(CFMode_World* i_pxWorld) override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PostUpdate() override;
  /// The pre-render step: the sway and the bent matrix of this frame.
  int UserFunction3(void* i_pParms) override;
  void Render_Midground(TFRoomViewInfo* roomView) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  /// The actor instance whose world matrix it bends; null without one.
  _TBActorInstance* GetObjectMatrix() const;
  /// The stiffness of its class (1.0 without one).
  float Stiffness() const;

  float m_vMovementLastFrame[4];
  float m_vCurrentSway[4];
  float m_fHorizontalBoundingRadius;
};
