// STAND-IN of the sound library's global sample volume (see the header).
#include "GameServiceStandIns.h"

int g_nGlobalSampleVolumeStandIn = 255;

__attribute__((weak)) void bsSetGlobalSampleVolume(int volume) { g_nGlobalSampleVolumeStandIn = volume; }
