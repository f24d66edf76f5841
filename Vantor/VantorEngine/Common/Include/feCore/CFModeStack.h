// The mode stack: every mode the program runs, polled once a frame in an order computed from the
// modes' per-poll priorities, so that input and update run before the scene, the render passes inside
// it and the post-render passes after it, each mode only for the poll types it asked for and that no
// opaque mode above it hides.
//
// The stack is never changed while it is being polled: requests are queued (at most 16 a frame) and
// carried out at the end of the poll, after which focus, visibility and the poll order are recomputed
// and the modes are told what they gained and lost. The immediate operations (the ...Now functions)
// are for the queue runner and for start-up and shutdown.
#pragma once
#include "bMaths/dataArray.h"
#include "feCore/CFMode.h"

enum EFModeStackActionType {
  EFMODESTACKACTIONTYPE_PUSH = 0,
  EFMODESTACKACTIONTYPE_POP = 1,
  EFMODESTACKACTIONTYPE_POPDOWNTO = 2,
  EFMODESTACKACTIONTYPE_INSERT = 3,
  EFMODESTACKACTIONTYPE_EXTRACT = 4,
  EFMODESTACKACTIONTYPE_FLUSH = 5,
  EFMODESTACKACTIONTYPE_MOVE = 6,
};

enum EFModeStackMoveType {
  EFMODESTACKMOVETYPE_TOP = 0,
  EFMODESTACKMOVETYPE_UP = 1,
  EFMODESTACKMOVETYPE_DOWN = 2,
  EFMODESTACKMOVETYPE_BOTTOM = 3,
};

struct _TFModeStackQueueEntry {
  EFModeStackActionType action;
  int moveType;       // an EFModeStackMoveType; for a pop-down, 1 when the mode itself goes too
  CFMode* mode;
  unsigned int modeCrc;  // the class-name CRC to find the mode by when mode is NULL
  CFMode* refMode;       // the mode to insert beneath
  void* context;         // handed to the modes' callbacks
  int permanentModes;    // a flush: 1 pops permanent modes too
};

#define FMODESTACK_QUEUE_SIZE 16
#define FMODESTACK_DEFAULT_DEPTH 20
// A poll entry's value is priority x 100 + stack index, so the stack holds at most 100 modes.
#define FMODESTACK_MAX_DEPTH 100

class CFModeStack {
 public:
  /// An empty stack of "modestackdepth" modes (default 20; a value outside 1 to 100 is refused with a
  /// log line and the default used).
  CFModeStack();
  /// Pops every mode still on the stack, releases the modes still queued, frees the arrays.
  ~CFModeStack();

  // --- Requests: queued, carried out at the end of the poll; each ignored with a log line when 16
  // requests are already queued ---
  /// Queues the push of a mode; the stack owns it once queued. NULL is ignored; a mode whose creation
  /// failed is deleted at once; a mode refused because the queue is full stays the caller's. Returns 1
  /// when the push is queued.
  int Push(CFMode* newMode, void* context);
  /// Creates a mode of the class registered under the name and queues its push. Returns the mode, so
  /// that the caller can set it up before it is pushed; NULL when the class is unknown, its creation
  /// failed or the queue is full.
  CFMode* Push(const char* name, void* context);
  CFMode* Push(unsigned int nameCrc, void* context);
  /// Pops down to the mode (and the mode too with inclusive); a mode not on the stack empties it.
  void PopDownTo(CFMode* mode, int inclusive, void* context);
  void ExtractMode(CFMode* mode, void* context);
  void MoveMode(EFModeStackMoveType moveType, CFMode* entry, void* context);
  /// Pops the top mode.
  void Pop(void* context);
  /// Places newMode directly beneath insertBefore (released, once queued, when insertBefore is not on
  /// the stack or the stack is full).
  void InsertMode(CFMode* insertBefore, CFMode* newMode, void* context);
  /// Pops every mode, or down to the first permanent one without permanentModes.
  void Flush(int permanentModes, void* context);

  /// Polls every mode for its poll types in poll order, opening and closing the scene as the
  /// priorities cross beginScenePriority and endScenePriority, then runs the queue.
  void Poll(int deviceStatus);
  /// Carries out the queued requests now, then recomputes the flags.
  void fRunActionQueue();

  // --- Immediate operations ---
  /// Places the mode on top (refused with a log line, and the mode released, when the stack is full).
  void fPushNow(CFMode* mode, void* context);
  void fPopNow(void* context);
  void fPopDownToNow(CFMode* mode, void* context);
  void fInsertModeNow(CFMode* insertBefore, CFMode* newMode, void* context);
  void fExtractModeNow(CFMode* mode, void* context);
  void fFlushNow(int permanentModes, void* context);
  void fMoveModeNow(EFModeStackMoveType moveType, CFMode* mode, void* context);

  /// Recomputes focus, visibility and the poll order now.
  void fForceUpdateFlags();
  void fUpdateFocusFlags();
  void fUpdateVisibilityFlags();
  void fCalculatePollOrder();

  // --- Searches ---
  /// From the top down, the first mode of that class; with allowQueuedModes also the queued pushes
  /// and inserts. NULL when none.
  CFMode* FindEntry(unsigned int modeNameCrc, int allowQueuedModes);
  /// From the top down, the first mode on the stack of that class name (queued modes are not searched).
  CFMode* FindEntry(const char* name, int allowQueuedModes);
  /// The first mode, walking from the bottom or the top, whose behaviour for the type is behaviour
  /// (EFMODEBEHAVIOUR_ANY: any) and that is visible for the type; NULL when none.
  CFMode* FindFirstVisibleMode(EFModeStackFocusType type, EFModeBehaviour behaviour, EFFocusSense sense);

  /// Tells every mode, bottom to top, about a package.
  void fPackageCallback(EFPackageReason reason, CFPackage* package);

  TBDataArray* pollOrder;
  CFMode** stack;  // index 0 = bottom
  int stackSize;
  int stackDepth;
  int traceEvents;
  _TFModeStackQueueEntry actionQueue[FMODESTACK_QUEUE_SIZE];
  int actionQueueSize;
  TFModePauseFlags pauseFlags;
  signed char beginScenePriority;
  signed char endScenePriority;
  char doUpdateAfterRender;
  char flagsNeedUpdating;
  CFMode* currentMode;

 private:
  int fQueue(const _TFModeStackQueueEntry& entry);
  int fIndexOf(const CFMode* mode) const;
  void fRemoveAt(int index, void* context);
  void fDeferFrom(int entry);
};

extern CFModeStack* feModeStack;

/// Called with 1 when a poll opens the scene and 0 when it closes it, right after the display's own
/// call; NULL (the default) for none. Lets tools and tests watch the scene bracketing.
extern void (*feModeStackSceneCallback)(int begin);
