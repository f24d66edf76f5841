// STAND-IN until the presentation entity classes are generated: the classes of the driving levels'
// start-countdown overlay set (its two start lights) and general-message overlay set (the two string
// overlays it shows). Their references are taken as set; they read nothing from a world script.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

class CECDrivingGeneralMessageOverlaySet : public CFEntityClass {
 public:
  struct {
    TFWorldNodeRef stringOverlay;                 // the main text
    TFWorldNodeRef additionalInformationOverlay;  // the text with the number
  } drivingMessageOverlayPSD = {};
};

class CECDrivingCountdownOverlay : public CFEntityClass {
 public:
  struct {
    TFWorldNodeRef redLightEffect;
    TFWorldNodeRef greenLightEffect;
  } drivingCountdownOverlayPSD = {};
};
