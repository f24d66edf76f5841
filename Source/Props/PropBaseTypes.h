// The kinds of game prop that GetType reports, and the hit type every prop's Hit takes.
#pragma once
#include <string.h>

/// What a prop is, as its GetType reports it; IsEnemy is true for the four enemy kinds (2 to 5).
enum EPropBaseType {
  EPROPBASE_UNDEFINED = 0,
  EPROPBASE_MAIN_CHARACTER = 1,
  EPROPBASE_PLATFORM_ENEMY = 2,
  EPROPBASE_RAMMING_ENEMY = 3,
  EPROPBASE_DRIVING_ENEMY = 4,
  EPROPBASE_FLYING_ENEMY = 5,
  EPROPBASE_PROJECTILE = 6,
  EPROPBASE_PICKUP = 7,
  EPROPBASE_SPEEDUP_PAD = 8,
  EPROPBASE_BOSS = 9,
  EPROPBASE_NPC = 10,
  EPROPBASE_OBJECT_MOVER = 11,
  EPROPBASE_MOTION_CONTROLLED_OBJECT = 12,
  EPROPBASE_SCENIC = 13,
  EPROPBASE_REACTIVE_OBJECT = 14,
  EPROPBASE_INTERACTIVE_OBJECT = 15,
  EPROPBASE_INTERACTIVE_BUTTON = 16,
  EPROPBASE_CRUMBLING_PLATFORM = 17,
  EPROPBASE_INTERACTIVE_BOUNCEPEG = 18,
  EPROPBASE_INTERACTIVE_SAVEPOINT = 19,
  EPROPBASE_NOOF = 20,
};

/// The kind of a hit (the value k of the hit-type flag word's flag k, most significant first).
enum EPSEHitType : int;

/// An enumeration field read as the integer it holds: a class's fields come from world scripts and may
/// hold any value, which must be range-checked as an integer, never loaded as the enumeration.
template <class E>
inline int PropEnumValue(const E& field) {
  static_assert(sizeof(E) == sizeof(int), "an enumeration field is one word");
  int value;
  memcpy(&value, &field, sizeof value);
  return value;
}
