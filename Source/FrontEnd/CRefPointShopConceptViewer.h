// The shop's concept-art viewer: a reference point that draws the current gallery picture as one
// textured quad in the scene, centred on its own position, and fades it in and out. The shop finds it
// by name and drives it through SetVisible, StartConceptFade and SetTexture.
#pragma once
#include "bDisplay/primitive.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexp_RefPointShopConceptViewer.h"

struct _TBTexture;

enum EConceptImageFade {
  ECONCEPTIMAGEFADE_IN = 0,
  ECONCEPTIMAGEFADE_OUT = 1,
  ECONCEPTIMAGEFADE_NOOF = 2,
};

class CRefPointShopConceptViewer : public CFWorldNodeRefPoint {
 public:
  CRefPointShopConceptViewer();
  ~CRefPointShopConceptViewer() override {}
  /// The node's own fix-up; on the last pass the node is shown and enabled with its poll flags.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// Runs the fade (the node base's update is not run).
  void Update() override;
  /// The quad, when it is to be drawn (stage 0 empty without a picture).
  void Render_Foreground(TFRoomViewInfo* view) override;

  /// Draw the quad or not; drawing again restarts the alpha at 0 (a fade under way goes on).
  void SetVisible(int v);
  /// IN from 0 unless the alpha is 127 already; OUT from 127 unless it is 0 already; else nothing.
  void StartConceptFade(EConceptImageFade f);
  void SetTexture(_TBTexture* t) { m_pxCurrentTexture = t; }

  _TBTexture* m_pxCurrentTexture;
  int m_boRenderConceptTexture;
  unsigned char m_ucCurrentAlpha;
  float m_fCurrentAlpha;
  _TBPrimVertex m_axConceptVerts[4];
  float m_fQuadSizeX;
  float m_fQuadSizeY;
  EConceptImageFade m_eCurrentFade;
};

CFWorldNode* NodeFactory_CRefPointShopConceptViewer();
