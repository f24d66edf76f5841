// A state of a Util_CStateSystem. The owner keeps the states (usually as members); the system only
// links them, in the order of their Setup calls.
#pragma once
#include "Util_CDebugObject.h"
#include "Util_CList.h"

class Util_CStateSystem;
struct TFRoomViewInfo;

class Util_CState : public Util_CDebugObject, public Util_CListEntry {
 public:
  Util_CState() : m_name(nullptr), m_stateSystem(nullptr) {}
  ~Util_CState() override {}
  /// Names the state and links it at the end of the system's list (when a system is given).
  virtual void Setup(const char* name, Util_CStateSystem* stateSystem);
  virtual void Update() {}
  virtual void PostUpdate() {}
  virtual void Input() {}
  virtual void Render_Midground(TFRoomViewInfo*) {}
  virtual void Render_Foreground(TFRoomViewInfo*) {}
  /// Called when the state stops being current.
  virtual void LoseFocus() {}
  /// Called when the state becomes current.
  virtual void GainFocus() {}
  /// Called once by the system's Init.
  virtual void Init() {}
  /// Whether the state may be entered now.
  virtual int StateAllowed() { return 1; }
  /// Whether, while current, the state lets the system leave it for newState.
  virtual int ChangeToStateAllowed(Util_CState*) { return 1; }

  /// 1 when the state is its system's current state (the state must have been set up in a system).
  int IsActive();
  /// The system's owner (the state must have been set up in a system).
  void* GetParent();

  const char* m_name;
  Util_CStateSystem* m_stateSystem;
};
