// STAND-IN until the presentation entity classes are generated: the class of the driving levels'
// general-message overlay set with the two string overlays it shows. Its references are taken as set;
// it reads nothing from a world script.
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
