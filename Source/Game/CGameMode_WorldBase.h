// The base of every world-backed mode of the game (levels, mini-game worlds, transition worlds, the
// pause menu, the front end, shop and credits): the engine's world mode with the mode's sound-effect
// and camera managers, the character light, an ambient-colour override, widescreen handling, the
// game's render callbacks and the simulation timing of the game's worlds.
#pragma once
#include "Cameras/CCameraManager.h"
#include "CSFXManager.h"
#include "SweptVolumeCollision.h"
#include "Util_CDebugObject.h"
#include "frRuntime/CFMode_World.h"

class CFWorldNodeLight;
struct TFLightingRig;

/// The longest step a game world's simulation takes in one frame, and its sub-step.
#define GAME_SIMULATION_MAX_TIMESTEP 0.04f
#define GAME_SIMULATION_SUBSTEP (1.0f / 150.0f)

/// One render callback of a world: the draw-order priority, what it draws, its context and flags.
struct TGameRenderCallback {
  int priority;
  const char* name;
  void* context;
  int flags;
};
#define GAME_MAX_RENDER_CALLBACKS 16

class CGameMode_WorldBase : public CFMode_World, public Util_CDebugObject {
 public:
  CGameMode_WorldBase(unsigned int flags, const char* name);
  ~CGameMode_WorldBase() override;

  /// The engine's push; then, for a world that asks for them, the game's render callbacks.
  void Pushed(void* context) override;
  /// The world script's package is let go as temporary.
  void PrePop(void* context) override;
  /// Nothing while a reset is in progress.
  void Update() override;
  void GainedVisibility(TFModeStackFocusFlags flags) override;
  void Render() override;
  void PostLoadFixup(int passNumber, int sectorNum) override;
  void GlobalPackageLoaded() override;
  void PostScriptParse() override;
  /// The camera manager, the engine's frame, then the game's post-update and end-update services.
  void Update_Main() override;
  /// After the engine's frame: the sound list and the camera's post-update.
  void PostUpdate_Main() override;
  /// After the post-update: the camera target's teleport check.
  void EndUpdate_Main() override;
  /// Only once every needed package has loaded.
  void Update_WaitingForGlobalPackage() override;
  /// The game's pre-render pass over the visible nodes, the overlay aspect ratio, then the engine's.
  void RenderNodes() override;
  /// The engine's, then the camera manager learns the camera's new room.
  void CameraMovedThroughPortal(CFCamera* camera, CFWorldNodePortal* portal, CFWorldNodeRoom* room) override;
  /// The engine's ambient light for nodes of the character-light batch, the mode's own colour for
  /// every other node and for every node while the colour is overridden.
  void GetAmbientLight(CFWorldNode* node, TFColour* colour, char* debugString) override;

  /// Non-zero when the game's render callbacks are registered (levels and mini-game worlds).
  virtual int SetupRenderCallbacks() { return 0; }
  virtual void SetFPSLock();

  /// The level's last render callback: the resident mode's display effects and cutscene bars.
  static void DisplayEffectsRenderCallback(CFMode_World* world, void* context);
  /// Around the character-light batches: the first start applies the world's global lighting rig and
  /// switches world lighting on; each start turns the character light on, each end turns it off.
  static void CharacterLightCallback_StartBatch(CFMode_World* world, void* context);
  static void CharacterLightCallback_EndBatch(CFMode_World* world, void* context);
  /// The overlay aspect ratio for the current widescreen setting.
  void ResizeOverlaysForAspectRatio();
  /// Keeps the character light and makes the shadow rig: one light, the shadow light (none without one).
  void SetupCharacterLightAndShadow(CFWorldNodeLight* characterLight, CFWorldNodeLight* shadowLight);
  /// Turns the character light's source on or off in the mode's lighting context.
  void SwitchCharacterLight(int on);
  /// The display aspect ratio the next frame is drawn at: 16:9 or 4:3.
  float GetAspectRatio() const { return m_fAspectRatio; }

  // --- World ray and volume queries ---
  /// The hits of the ray from the position along the direction (its length the ray's) in every loaded,
  /// enabled and visible sector, nearest first, at most the maximum; the number found.
  unsigned int TraceRayIntoWorld(const float* i_vPosition, const float* i_vDirection, CSweptVolumeCollisioninfo* o_axInfo,
                                 unsigned int i_un32MaxCollisions, _TBBody* i_pxIgnoreBody, int i_boLandscapeMeshOnly,
                                 unsigned int i_un32ExcludeGroupMask, unsigned int i_un32ExcludeGroups);
  /// The same for a shape swept along the direction (a direction of squared length below 0.1: where
  /// the shape stands).
  unsigned int TraceVolumeIntoWorld(EBBodyType i_eVolumeType, const USweptVolumeData* i_uVolumeData,
                                    const float* i_vDirection, CSweptVolumeCollisioninfo* o_axInfo,
                                    unsigned int i_un32MaxCollisions, unsigned int i_un32MaxColliisonsPerBody,
                                    _TBBody* i_pxIgnoreBody, int i_boLandscapeMeshOnly,
                                    unsigned int i_un32ExcludeGroupMask, unsigned int i_un32ExcludeGroups);
  static int RayCollisionCallback(_TBSimulation* sim, _TBBody* body, const float* start, const float* dir,
                                  _TBCollision* collisions, int count, void* context);
  static int SweptVolumeCollisionCallback(_TBSimulation* sim, _TBBody* body, EBBodyType type, const void* data,
                                          const float* motion, _TBCollision* collisions, int count, void* context);
  /// Files one body's collisions among the results by time; always 0 (the query goes on).
  static int TraceCollisionCallback(CSweptVolumeCollisionContext* context, _TBSimulation* sim, _TBBody* body,
                                    _TBCollision* collisions, int count);

  CSFXManager* m_pxSFXManager;
  CCameraManager* m_pxCameraManager;
  unsigned char m_xAmbientCol[4];
  int m_boOverrideAmbient;
  TFLightingRig* m_pxShadowLightingRig;
  CFWorldNodeLight* m_pxCharacterLight;
  int m_boAllowWidescreenAspectRatio;
  int m_boAllowWidescreenOverlays;

  // The registered render callbacks, in registration order.
  TGameRenderCallback m_axRenderCallbacks[GAME_MAX_RENDER_CALLBACKS];
  int m_nRenderCallbacks;
  float m_fAspectRatio;
  // The simulation nodes given the game's timing.
  int m_nSimulationNodesTimed;
  int m_boCharacterLightRigApplied;  // the first character-light batch applied the global rig
  int m_boCharacterLightOn;          // inside a character-light batch

 protected:
  /// Records the callback and, when it has code, registers it with the world's render pass.
  void AddRenderCallback(int priority, const char* name, void* context, int flags,
                         TFWorldRenderCallback callback = nullptr);
  /// Gives every simulation node of the world sector the game's longest step and sub-step.
  void SetSimulationTiming();
};
