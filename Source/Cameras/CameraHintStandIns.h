// STAND-IN until the camera-hint trigger box lands: the box's hint and its suppression flag, the two
// members the chase camera's listener reads and writes. Replaced by the hint box's own files.
#pragma once
#include "CChaseCamera.h"

class CTriggerBoxCameraHint : public CTriggerBoxBase {
 public:
  int m_boWhileInTriggerSupress = 0;  // a hint-once box the player took control in
  CCameraHintInfo m_xHintInfo;
};
