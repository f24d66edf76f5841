// A mode on the mode stack: which kinds of poll it wants, which it hides from the modes below, how it
// behaves per focus type and at which priority each of its polls runs. It owns up to four contexts
// (camera, display, lighting, sound) and a ring of controllers.
//
// A mode's life: created (usually through the class registry), queued, pushed (Pushed, where it sets
// up its contexts, controllers and flags), told what focus and visibility it gained, polled each frame
// for its poll types, and popped or extracted (LostFocus, LostVisibility, PrePop, removal, PostPop,
// Release).
#pragma once
#include "feCore/CFFactoryClass.h"
#include "feCore/CFModeTypes.h"

class CFCameraContext;
class CFController;
class CFDisplayContext;
class CFLightingContext;
class CFPackage;
class CFResourceClient;
class CFSoundContext;
struct _TFInputBindingDesc;
struct _TFInputChannelDesc;

/// Why a package callback is made.
enum EFPackageReason {
  EFPACKAGE_REASON_PRELOAD = 0,  // fix-up is about to create the resources
  EFPACKAGE_REASON_LOADED = 1,
  EFPACKAGE_REASON_LOADFAILED = 2,
  EFPACKAGE_REASON_PRECLOSE = 3,  // unloading begins
  EFPACKAGE_REASON_PREDELETERESOURCES = 4,
  EFPACKAGE_REASON_CLOSED = 5,
};

/// Default poll priorities: inputs, then updates, then the scene's pre-render and render passes,
/// then the post-render passes after the scene.
#define FMODE_DEFAULT_INPUT_PRIORITY (-60)
#define FMODE_DEFAULT_UPDATE_PRIORITY (-20)
#define FMODE_DEFAULT_PRERENDER_PRIORITY 20
#define FMODE_DEFAULT_RENDER_PRIORITY 60
#define FMODE_DEFAULT_POSTRENDER_PRIORITY 100

/// Any resource client type, for the resource-client look-ups.
#define FMODE_RESCLIENT_ALL 30

class CFMode : public CFFactoryClass {
 public:
  explicit CFMode(const char* name);
  /// Deletes the contexts, releases the controllers and the mode's resource clients, and clears the
  /// mode's package priorities.
  ~CFMode() override;

  // --- The mode stack's calls, in slot order ---
  virtual void Pushed(void* context);
  virtual void PrePop(void* context);
  virtual void PostPop(void* context);
  /// Advances the contexts by the frame time and counts the mode's own time.
  virtual void Update();
  virtual void PreRender();
  /// Sets up the camera's view and activates the lighting.
  virtual void Render();
  virtual void PostRender();
  /// The camera context's input, then every controller's update.
  virtual void Input(int deviceStatus);
  virtual void GainedFocus(TFModeStackFocusFlags flags);
  virtual void LostFocus(TFModeStackFocusFlags flags);
  /// Activates the sound context (sound effects) and the controllers (input).
  virtual void GainedVisibility(TFModeStackFocusFlags flags);
  virtual void LostVisibility(TFModeStackFocusFlags flags);
  virtual void PackageCallback(EFPackageReason reason, CFPackage* package);
  virtual void ForceDebounce();
  /// Context factories: a new context of the class registered under the engine's name (so a game
  /// class registered in its place is used), or NULL. The caller stores it with the matching setter.
  virtual CFCameraContext* GetCameraContext();
  virtual CFLightingContext* GetLightingContext();
  virtual CFDisplayContext* GetDisplayContext();
  virtual CFSoundContext* GetSoundContext();

  // --- Contexts: the mode owns what it is given ---
  void SetCameraContext(CFCameraContext* context) { cameraContext = context; }
  void SetDisplayContext(CFDisplayContext* context) { displayContext = context; }
  void SetLightingContext(CFLightingContext* context) { lightingContext = context; }
  /// Stores the context and tells it its mode.
  void SetSoundContext(CFSoundContext* context);

  // --- Flags: replace the bits of flagMask; the stack recomputes after the current poll ---
  void SetPollFlags(unsigned int newFlags, unsigned int flagMask);
  void SetOpaqueFlags(unsigned int newFlags, unsigned int flagMask);

  // --- Controllers ---
  /// A new controller of the class registered as "CFController", added to the ring; NULL when none
  /// could be made. Its map stays disabled while the mode is not visible for input.
  CFController* CreateController();
  /// The same, with its map made from the descriptions.
  CFController* CreateController(int pad, int noofInputs, _TFInputChannelDesc* channelDescriptions,
                                 _TFInputBindingDesc* bindingDescriptions);
  /// Takes the controller out of the ring and releases it.
  void ReleaseController(CFController* controller);
  void ReleaseAllControllers();

  // --- Resource clients ---
  /// Detaches (and releases with freeClient, else unregisters) the mode's resource clients of a type
  /// (FMODE_RESCLIENT_ALL: any).
  void RemoveAllResourceClients(int resourceType, int freeClient);
  /// The mode's first resource client with that name, type and (when not 0) package; NULL when none.
  CFResourceClient* FindResourceClient(unsigned int resourceCRC, unsigned int packageCRC, int resourceType);

  CFController* controllerList;
  union {
    signed char priorities[EFMODESTACKFOCUSTYPE_POLLABLE_NOOF];
    struct {
      signed char inputPriority, updatePriority, preRenderPriority, renderPriority, postRenderPriority;
    };
  };
  union {
    EFModeBehaviour behaviours[EFMODESTACKFOCUSTYPE_NOOF];
    struct {
      EFModeBehaviour inputBehaviour, updateBehaviour, preRenderBehaviour, renderBehaviour, postRenderBehaviour,
          soundFxBehaviour, musicBehaviour, guiBehaviour, client1Behaviour, client2Behaviour, client3Behaviour,
          client4Behaviour;
    };
  };
  TFModeStackFocusFlags opaqueFlags;
  TFModeStackFocusFlags pollFlags;
  TFModeStackFocusFlags hasFocusFlags, prevFocusFlags;
  TFModeStackFocusFlags hasVisibilityFlags, prevVisibilityFlags;
  TFModePauseFlags pauseFlags;
  TFModeFlags modeFlags;
  CFCameraContext* cameraContext;
  CFDisplayContext* displayContext;
  CFLightingContext* lightingContext;
  CFSoundContext* soundContext;
  float timeRunning60ths;
};
