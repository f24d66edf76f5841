// The game's state machine. A change is never made at once: ChangeToState checks a request and parks
// it as the pending state, and the owner applies it with CheckForStateChange at the point of its frame
// that it chooses. The states are kept in the system's own list, in set-up order.
#pragma once
#include "Util_CDebugObject.h"
#include "Util_CList.h"
#include "Util_CState.h"

class Util_CStateSystem : public Util_CDebugObject, public Util_CList {
 public:
  Util_CStateSystem();
  /// Unlinks the states without deleting them (they belong to the owner).
  ~Util_CStateSystem() override;
  /// Accepts (1) or refuses (0) a change to newState; an accepted request becomes the pending state,
  /// replacing any earlier one.
  virtual int ChangeToState(Util_CState* newState);
  /// Updates the current state and counts its time, unless a change is pending.
  virtual void Update();
  /// Post-updates the current state, unless a change is pending.
  virtual void PostUpdate();
  virtual void Input();
  virtual void Render_Midground(TFRoomViewInfo* view);
  virtual void Render_Foreground(TFRoomViewInfo* view);

  /// Names the system and its owner, calls Init on every state, and makes the first listed state
  /// current (with GainFocus, without any check) when there is no current state yet.
  void Init(const char* name, void* parent);
  /// The same; the draw position is not used.
  void Init(const char* name, void* parent, float drawX, float drawY);
  /// Applies the pending change, if any.
  void CheckForStateChange();

  Util_CState* m_currentState;
  Util_CState* m_prevState;
  Util_CState* m_nextState;
  void* m_pParent;
  const char* m_name;
  float m_timeInCurrentState60ths;
  float m_timeInPrevState;
};
