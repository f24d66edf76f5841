// The effect node: the base of every timed visual effect (particle systems, sparks, electricity, single
// trails, water and the game's own effects). It gives them one life cycle: switched on, running for a
// duration or for ever, optionally through a shut-down phase in which the derived kind winds down,
// finished, and then deleted, hidden and disabled, or hidden until it restarts after a delay. Owners
// follow it through a callback. It also holds the effect's tuning (its parameter blocks) and blends
// between several blocks over time.
#pragma once
#include "frRuntime/CFWorldNodeAdvanced.h"

/// Why an effect calls its owner.
enum EFEffectCallbackReason {
  EFEFFECTCALLBACKREASON_START = 0,
  EFEFFECTCALLBACKREASON_SHUTDOWN = 1,
  EFEFFECTCALLBACKREASON_FINISH = 2,
  EFEFFECTCALLBACKREASON_DELETED = 3,
};

class CFWorldNodeEffect;
typedef void (*TFEffectCallback)(CFWorldNodeEffect* effect, void* context, EFEffectCallbackReason reason);

/// The life-cycle flags of effectFlags (a saved game keeps the word whole), from the top bit down.
#define FEFFECTFLAG_NEVERENDING FFLAGBIT(0)         // the duration never runs out
#define FEFFECTFLAG_DELETEWHENFINISHED FFLAGBIT(1)  // the node deletes itself when it finishes
#define FEFFECTFLAG_RESET FFLAGBIT(2)               // Reset runs at the start of the next Update
#define FEFFECTFLAG_SHUTTINGDOWN FFLAGBIT(3)        // the shut-down phase runs
#define FEFFECTFLAG_DOSHUTDOWNPHASE FFLAGBIT(4)     // a run-out duration starts a shut-down phase
#define FEFFECTFLAG_FINISHED FFLAGBIT(5)            // the effect has ended
#define FEFFECTFLAG_RESTART FFLAGBIT(6)             // restarts restartTime seconds after it ends
#define FEFFECTFLAG_WAITINGTORESTART FFLAGBIT(7)    // ended, hidden, waiting for the restart

/// One tuning block: the entity class the derived kinds read and how long blending on from it takes.
struct _TFEffectParmBlock {
  CFEntityClass* parameters;
  float blendTime;
};

class CFWorldNodeEffect : public CFWorldNodeAdvanced {
 public:
  /// Finished (so the first SwitchOn resets it) and polled for updates; everything else empty.
  explicit CFWorldNodeEffect(EFWorldNodeSubType s = EFWORLDNODESUBTYPE_FIRST);
  /// Tells the owner (DELETED), releases the parameter blocks.
  ~CFWorldNodeEffect() override;
  /// The advanced record, then the flags, the duration, the start clock and the restart delay; one
  /// parameter block (the node's entity class) unless the load failed.
  void ParseNode(CFMode_World* world) override;
  /// In the last pass an enabled effect is disabled and started, so it runs from its start clock.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// The life cycle (see the header); derived kinds call it at the start or at the end of their own.
  void Update() override;
  /// The copy starts finished, with the template's timing and its own parameter blocks.
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  /// Clears reset, shuttingDown, finished and waitingToRestart; the clock goes to 0.
  void Reset() override;

  /// Runs the effect from the start when it has finished, else lets it run on (clock to resetTime).
  void SwitchOn();
  /// Starts the shut-down (announced once), clock to resetTime.
  void SwitchOff();
  /// Enables, shows and resets the effect; announces the start when it was disabled or waiting.
  void Restart();
  /// Restart, then the clock at resetTime.
  void Start();
  /// Advances the blend between the parameter blocks.
  void UpdateParameters();

  int Flag(unsigned int mask) const { return (effectFlags & mask) != 0; }
  void SetFlag(unsigned int mask, int on) { effectFlags = on ? (effectFlags | mask) : (effectFlags & ~mask); }
  void Notify(EFEffectCallbackReason reason) {
    if (callback) callback(this, callbackContext, reason);
  }

  TFEffectCallback callback;
  void* callbackContext;
  unsigned int effectFlags;
  float duration;
  float restartTime;
  float timeRunningSeconds;
  float resetTime;
  int noofParmBlocks;
  int currParmBlock;
  _TFEffectParmBlock parmBlock;
  _TFEffectParmBlock* blendParms;

  /// Cleared at the start of every effect Update, 1 once that Update has deleted its node.
  static int deleted;
};
