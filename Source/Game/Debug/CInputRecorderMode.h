// A debugging mode that records, every frame, the values of a controller's channels on pad 0 into
// the host file "inputrecord.txt": pushed with "mode=CInputRecorderMode", it shows what the input
// layer delivered frame by frame.
#pragma once
#include "feCore/CFMode.h"

class CInputRecorderMode : public CFMode {
 public:
  CInputRecorderMode();
  ~CInputRecorderMode() override;
  void Pushed(void* context) override;
  void PrePop(void* context) override;
  void Input(int deviceStatus) override;

 private:
  CFController* controller;
  int file;
  int frame;
};

void RegisterInputRecorderMode();
