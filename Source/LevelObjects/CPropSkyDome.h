// The sky dome: up to five sky layers, each an actor centred on the camera that spins and scrolls,
// drawn first of everything in the background pass without depth writes or fog; it may light the
// layers with its own ambient colour, draw a lightning-sky effect and a fire effect between chosen
// layers, and darken the ambient-lit layers while the lightning flashes.
#pragma once
#include "Props/CPropBase.h"
#include "bActor/actorInstance.h"
#include "feCore/CFResource.h"
#include "qexp_SkyDome.h"

class CFLightingContext;
class CFMode_World;
class CFireEffect;
class CLightningSkyEffect;

#define SKYDOME_LAYERS 5
#define SKYDOME_LIGHTNING_DARKEN_FACTOR 0.2f

/// One sky layer: its actor instance, its angles (X, Y, Z; Y is its spin) and its texture scroll.
class CSkyBoxResource : public CFResource {
 public:
  CSkyBoxResource(unsigned int i_uPakNameCRC, unsigned int i_uMeshCRC);
  ~CSkyBoxResource() override;
  /// The resource's own load, then the instance of its actor; whether there is an actor.
  int Load(_TBPackageIndex* i_pxPakIndex) override;
  void Unload() override;
  /// Draws the instance at the view's position, turned by its angles and scrolled.
  void Render();
  /// The spin, wrapped into (0, 2 pi].
  void IncRotation(float i_fRotInc);
  /// Each scroll, kept within [-1, 1].
  void IncUVs(float i_fU, float i_fV);
  /// 1 once the instance has been made from the actor.
  int HasInstance() const { return m_boHasInstance; }

  _TBActorInstance m_skyBox;
  float m_vRotation[4];
  float m_fTextureUScroll, m_fTextureVScroll;

 private:
  void Orient();
  int m_boHasInstance;
};

class CPropSkyDome : public CPropBase {
 public:
  CPropSkyDome();
  ~CPropSkyDome() override;

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  void Render_Background(TFRoomViewInfo* roomView) override;
  /// The dome's own ambient colour eases to the colour (red, green, blue) over the time in seconds.
  void SetAmbientColour(const TFColour* i_pxColour, float i_fFadeTime);
  /// Around the dome's background batch: no depth writes (locked) and no fog.
  static void RenderCallback_StartBatch(CFMode_World* i_pxWorld, void* i_pContext);
  static void RenderCallback_EndBatch(CFMode_World* i_pxWorld, void* i_pContext);
  CECSkyDome* SkyInfo() const;

  CSkyBoxResource* m_pxSkyBox[SKYDOME_LAYERS];
  CLightningSkyEffect* m_pxLightningSkyEffect;
  CFireEffect* m_pxFireEffect;
  CFLightingContext* m_pxPrevLightingContext;
  CFLightingContext* m_pxLightingContext;
  int m_boLightingActive;
  float m_fPreviousCameraRotation;

 private:
  void UseOwnLighting();
  void RenderLayer(int i_nLayer, TFRoomViewInfo* roomView);
};
