// STAND-IN for the light and light-matrix node kinds, until they are built: the fields the world's
// light selection reads and the three operations it calls. A light node reads only the common and
// advanced records; its fields are set by the code that makes it. Replaced by the light node kinds.
#pragma once
#include "bActor/actorLight.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFLightsource;

class CFWorldNodeLight : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeLight() : CFWorldNodeAdvanced(EFWORLDNODETYPE_LIGHT, EFWORLDNODESUBTYPE_FIRST) {
    direction[0] = direction[1] = direction[3] = 0.0f;
    direction[2] = 1.0f;
    for (CFWorldNodeRoom*& r : affectedRooms) r = nullptr;
  }
  /// Sets the light source from the light for the target; non-zero when the light should be on. The
  /// stand-in always asks for the light and records the fade it was given.
  virtual int SetLightParms(CFLightsource* source, CFTransform* target, float distance, int fade) {
    (void)source, (void)target, (void)distance;
    lastFade = fade;
    return 1;
  }
  /// 1 when the position is within the light's area of effect: the stand-in has none, so always.
  virtual int TestAreaOfEffect(float* position) {
    (void)position;
    return 1;
  }

  EBLightsourceTypes lightType = BLIGHTTYPE_POINT;
  float maxRange = 0.0f;
  float direction[4];
  float ooLuminance = 1.0f;
  int noofRooms = 0;
  CFWorldNodeRoom* affectedRooms[4];
  unsigned char inRig = 0xFF;
  int lastFade = 0;
  unsigned char r = 0, g = 0, b = 0;  // the light's colour
  CFLightsource* light = nullptr;     // its light source, when the world manages lights
};

class CFWorldNodeLightMatrix : public CFWorldNode {
 public:
  CFWorldNodeLightMatrix() : CFWorldNode(EFWORLDNODETYPE_LIGHTMATRIX, EFWORLDNODESUBTYPE_FIRST) {}
  /// The matrix's colour at a position; non-zero when the position lies in it. The stand-in is one
  /// colour over its bounds about its position.
  virtual int GetLightValue(float* position, TFColour* colour) {
    if (!transform) return 0;
    for (int i = 0; i < 3; ++i) {
      const float d = position[i] - transform->position[i];
      if (d < bounds.min[i] || d > bounds.max[i]) return 0;
    }
    colour->r = value.r, colour->g = value.g, colour->b = value.b;
    return 1;
  }
  TFColour value = {0, 0, 0, 0};
};
