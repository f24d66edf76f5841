// The prop base: the root of the game's own world objects. A simulation object (a prop with an actor,
// collision and a body or a simulation system) that answers its kind and takes hits, holds still for
// cameras and cutscenes, drives its animating actor, teleports with its room, children and body kept
// consistent, gives its body a back-pointer to itself, and carries its appearance: distance and camera
// fades, actor alpha, a cartoon outline that follows its size on screen, an environment map with tint,
// animation and shimmer, an alpha edge and texture scrolling. Its two snapshot records keep its fade
// and its place, visibility and animation over a level save.
#pragma once
#include "qexp_PropBase.h"
#include "Effects/LODRes.h"
#include "Game/Util_CDebugObject.h"
#include "PropBaseTypes.h"
#include "bMaths/mathsTypes.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"

class CFadePropMesh;
class CFAnimatingActorResource;
class CFTextureResource;
class CFWorldNodeRoom;
class CGameMode_World;
struct _TBTexture;
struct TFRoomViewInfo;

// Outline thickness against size on screen, and the alpha threshold of every outline pass.
extern const float PROP_BASE_OUTLINE_THICKNESS_MAX_FACTOR;
extern const float PROP_BASE_OUTLINE_THICKNESS_MIN_SIZE;
extern const float PROP_BASE_OUTLINE_THICKNESS_MAX_SIZE;
extern const float PROP_BASE_OUTLINE_OFF_THRESHOLD;
extern unsigned int g_outlineAlphaThresh;
// The environment map's specular and fake-camera-movement styles.
extern const float SPECULAR_MAP_DIST_TO_ANGLE;
extern const float SPECULAR_MAP_CAMERA_DIR_BIAS;
extern const float vLightDir[4];
// The engine's ambient light while an environment-map pass has replaced it.
extern int g_boAmbientChanged;
extern int g_nAmbientR, g_nAmbientG, g_nAmbientB;

/// The snapshot's queue entry of one queued animation (24 bytes in the record).
#define PROP_GRAPHIC_QUEUE_ENTRY_SIZE 24

class CPropBase : public CFWorldNodeSimulationObject, public Util_CDebugObject {
 public:
  CPropBase();
  /// Deletes the fader before the base goes.
  ~CPropBase() override;

  // --- Node life cycle ---
  /// The simulation object's record, then the collision groups and the first detail level's name.
  void ParseNode(CFMode_World* i_pxWorld) override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  /// The base registration, then the mesh loader's package and the render passes.
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void Update() override;
  void Teleport() override;
  void TeleportToNode(CFWorldNode* i_pxTargetNode, bool i_boSetOrientation, bool i_boSetScale) override;
  /// 1 with a valid box (the horizontal radius from its diagonal), else 0.
  int CalculateBounds() override;
  /// Nothing is kept at this level: a class that wants its place and animation saved writes the
  /// graphic record itself.
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  void Render_Midground(TFRoomViewInfo* roomView) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  CFActorResource* CreateActorResource(unsigned int i_un32PackageCRC, char* i_szActorName) override;

  // --- Own virtual operations, in slot order ---
  /// Nonzero when the prop took the hit; the base takes none.
  virtual int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage);
  virtual EPropBaseType GetType();
  /// The actor's animation of a type; whether it started.
  virtual int PlayAnimOfType(unsigned int baseAnimCRC, EFAnimLoopStyle loopStyle, EFAnimIgnore ignore,
                             unsigned int playbackFlags, int animIndex, float blend, float playbackSpeed, float startPos);
  virtual void PrepareForHoldState(unsigned int i_nIsHeld);
  virtual void ReturnFromHoldState(unsigned int i_nIsHeld);
  virtual void PrepareForCutscene();
  virtual void ExitCutscene();

  // --- Queries and physics ---
  int IsEnemy();
  /// Gives the body the back-pointer record and the delete callback that frees it.
  void InitialiseBody(_TBBody* i_pxBody);
  void StopSimulationMovement();
  void UpdateCollisionNodeGroups();
  /// m_vDirToCentre, once a frame.
  void CalcDirToCentre();

  // --- Animation ---
  int SetAnimFrame(unsigned int i_nBaseAnimCRC, float i_frame);
  void SetCurrentAnimFrame(float animPos);
  int IsAnimPlaying(unsigned int i_nAnimCRC);
  void SetAnimSpeed(int i_nSpeed1, float i_nDeltaT, float i_nT, unsigned int i_nFlags);
  int SetDefaultAnim(unsigned int i_nAnimCRC, int i_boPlayNow, float i_nBlendSpeed, EFAnimIgnore i_eIgnore);
  void ClearDefaultAnim(int i_boStopNow);
  /// The actor as an animating actor (a queue-playing one, not an animation tree); null otherwise.
  CFAnimatingActorResource* AnimatingActor() const;

  // --- Teleports and rooms ---
  void TeleportToPoint(float* i_vPosition, float* i_qOrientation, CFWorldNodeRoom* i_pRoom);
  void TeleportToNode(CFWorldNode* i_pxTargetNode, bool i_boSetOrientation, bool i_boSetScale, bool i_boZeroVelocity);
  void SetRoom(CFWorldNodeRoom* i_pRoom);

  // --- Appearance ---
  void SetOutlineRenderMode(float i_fThicknessMul);
  void ClearOutlineRenderMode();
  void UpdateDistanceFade();
  void FadeMeshAlpha(float i_fTargetAlpha, float i_fFadeTime);
  void AlterMeshAlphaByAmount(float i_fAmount, float i_fFadeTime);
  void FadeCameraAlpha(int i_boFadeDown, float i_fFadeTime);
  float GetCurentAlpha();
  void EnvMapColourFlash(TFColour* i_xFlashCol, float i_fDuration);
  void EnvMapColourFade(TFColour* i_xTargetCol, float i_fDuration);
  void EnvMapShimmer(float i_fDuration, int i_nAxis);
  /// 1 when it changed bEnvTextureMatrix for this prop.
  int CalculateEnvMapMatrix();
  static int EnvMapTextureSetCallback(_TBTexture* pxTexture, int nStage, void* pContext);

  // --- Snapshot records (at g_ppSaveDataPos; the parameter is not used). The readers return 0, with
  // a logged error, for a record they refuse. ---
  int SaveFadeStatus(void* i_pParms);
  int LoadFadeStatus(void* i_pParms);
  int SaveGraphicStatus(void* i_pParms);
  int LoadGraphicStatus(void* i_pParms);

  /// The actor of the given name: animating (or an animation tree) with an animation queue, else plain.
  CFActorResource* NewActorResource(unsigned int i_un32PackageCRC, const char* i_szActorName);
  /// Registers the prop itself as an unshared resource client under its name CRC in the package of its
  /// actor's deploy location (the world's where that says none or "don't"); nothing when it already is.
  void RegisterOwnResourceClient(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC);
  void UnregisterOwnResourceClient();

  /// The prop's entity class when it is a prop base (or derives from one); null otherwise.
  CECPropBase* PropInfo() const;
  /// The render passes of the actor (depth-only, alpha edge, environment map, outline), built at
  /// registration from the entity class.
  void BuildRenderPasses(CFMode_World* world);

  float m_fHorizontalBoundingRadius;
  CLODRes m_xLOD;
  CFadePropMesh* m_pxFadeManager;
  int m_boFadeInFrontOfCamera;
  int m_boFadesAtDistance;
  int m_boOutlineOn;
  int m_boForceLODUpdate;
  int m_nOutlineStage;
  float m_fOutlineThickness;
  int m_boInCutscene;
  CFTextureResource* m_pxEnvMapTextureResource;
  float m_fEnvMapAnimTimer;
  TFColour m_xEnvMapCol;
  TFColour m_xEnvMapColStart;
  TFColour m_xEnvMapColTarget;
  float m_fEnvMapColT;
  float m_fEnvMapColDeltaT;
  float m_fEnvMapRotate;
  float m_fEnvMapRotateSpeed;
  int m_nEnvMapRotateAxis;
  float m_fAlphaEdgeTimer;
  int m_nAlphaEdgeStage;
  TBVector m_vDirToCentre;
  int m_boDirToCentreValid;
  _TFNodeInstancePtr* m_pxCentreNode;
  CGameMode_World* m_pxWorld;
  float m_fTextureUScroll;
  float m_fTextureVScroll;

 private:
  /// The outline size, fades, environment-map clock, tint transition, shimmer and alpha edge.
  void UpdateAppearance(CECPropBase* info);
  /// The fader's alpha onto the actor (snap above 0.999 and only on a change when asked).
  void ApplyFadeAlpha(bool snapAndCompare);
  /// The wrapped render of one pass (foreground or midground).
  void RenderPass(TFRoomViewInfo* roomView, bool foreground);
  /// The mesh loader's package for the current level, raised or lowered.
  void SetMeshLoaderPackagePriority(int needed);
  /// The animation part of the graphic record.
  void SaveAnimationStatus(CFAnimatingActorResource* actor);
  int LoadAnimationStatus(CFAnimatingActorResource* actor);
};

/// The body's delete callback: frees the body's user context when it is set.
void ShutdownBody(_TBSimulation* i_pxSimulation, _TBBody* i_pxBody);
/// Sets the actor's instance to a segment at position 0: the named one when found, else "vostrel", else
/// the first; nothing without animation data.
void ResetAnimatingActorAnimation(CFAnimatingActorResource* i_pAAResource, unsigned int i_unResetAnimCRC);
/// Changes the current queued animation's speed (flag 1: frame step; for a blend state, flag 2 its
/// deltaT and flag 4 its t); only while that entry is active.
void baSetAnimSpeedEx(_TBActorInstance* instance, int anim1Delta, float deltaT, float t, unsigned int flags);
/// The mesh-loader entry of a prop's class that selects a loader, or -1 (an out-of-range value is
/// logged and counts as no change).
int PropMeshLoaderIndex(const CECPropBase* info);
