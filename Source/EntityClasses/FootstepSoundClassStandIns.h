// STAND-IN until the presentation entity classes land: the footstep table's row class, one sound per
// surface material (defaultSound, waterSound, ... hairSound). The characters' tests fill it in code.
// Replaced by the generated qexp_FootStepSoundHeader.h.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

/// The footstep table's row class ("FootStep Sound Header"): one sound per surface material.
#define EFENTITYCLASSID_FOOTSTEP_SOUND_HEADER 114
class CECFootStepSoundHeader : public CFEntityClass {
 public:
  CECFootStepSoundHeader() { classEnum = EFENTITYCLASSID_FOOTSTEP_SOUND_HEADER; }
  TFAssetAttribute sounds[15] = {};  // defaultSound, waterSound, ... hairSound
};
