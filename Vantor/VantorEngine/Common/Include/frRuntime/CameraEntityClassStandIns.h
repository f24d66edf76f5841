// STAND-INS for the camera kinds' entity-class descriptors, until the presentation entity classes are
// built: the parameter data the follow, tracking and security cameras read, with the node references
// held as name CRCs and resolved nodes. Their values are set by the code that makes them (Parse reads
// the fields in order). Replaced by the generated descriptors.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldNodeSpline.h"

class CFWorldNode;

/// A reference to a node by name: the CRC, and the node once found.
struct TFWorldNodeRefStandIn {
  unsigned int crc;
  CFWorldNode* node;
};

struct _TFEFVantorFollowCameraPSD {
  TFWorldNodeRefStandIn target;
  float targetOffsetY, targetOffsetZ;
  float targetLerp, positionLerp;
  float minimumDistance, maximumDistance;
  float verticalTolerance, verticalOffset;
  float angleOffset, angleTolerance, angleLerp;
};

struct _TFEFVantorTrackingCameraPSD {
  TFWorldNodeRefStandIn source;
  char sourceNode[32];
  TFWorldNodeRefStandIn target;
  char targetNode[32];
  float trackingSpeed;
  EPSEEvalSplinePosition splinePosition;
  EPSEEvalSplineLoopMode splineLoopMode;
};

struct _TFEFVantorSecurityCameraPSD {
  float rotationAngle, rotationTime, pauseTime;
};

class CECDefaultVantorFollowCamera : public CFEntityClass {
 public:
  CECDefaultVantorFollowCamera() { InitEntityClass(); }
  void InitEntityClass() override {
    data = {{0, nullptr}, 0.0f, 0.0f, 1.0f, 1.0f, 4.0f, 8.0f, 1.0f, 2.0f, 0.0f, 30.0f, 1.0f};
  }
  int Parse(CFWorldFileParser* parser) override;
  _TFEFVantorFollowCameraPSD data;
};

class CECDefaultVantorTrackingCamera : public CFEntityClass {
 public:
  CECDefaultVantorTrackingCamera() { InitEntityClass(); }
  void InitEntityClass() override {
    data = {{0, nullptr}, "", {0, nullptr}, "", 1.0f, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_LOOP};
  }
  int Parse(CFWorldFileParser* parser) override;
  _TFEFVantorTrackingCameraPSD data;
};

class CECDefaultVantorSecurityCamera : public CFEntityClass {
 public:
  CECDefaultVantorSecurityCamera() { InitEntityClass(); }
  void InitEntityClass() override { data = {90.0f, 2.0f, 1.0f}; }
  int Parse(CFWorldFileParser* parser) override;
  _TFEFVantorSecurityCameraPSD data;
};
