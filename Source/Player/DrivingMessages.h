// The race messages of a driving level: written by the checkpoint timer and the wrong-way tracker, read
// by the HUD; the Drive state reads the lost flag and clears the end-of-race flags on entry.
#pragma once

union DrivingMessageBitfield {
  unsigned int allBits;
  struct {
    unsigned int : 25;
    unsigned int bLowTime : 1;
    unsigned int bLoser : 1;  // the race is lost; controls and boosts are refused
    unsigned int bWinner : 1;
    unsigned int bCaution : 1;
    unsigned int bLapEnd : 1;
    unsigned int bCheckPoint : 1;
    unsigned int bWrongWay : 1;  // 0x80000000
  };
};
static_assert(sizeof(DrivingMessageBitfield) == 4, "a flag word is 32 bits");
