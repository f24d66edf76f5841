// The sound library's start and end.
#include "bSound/sound.h"

#include "bKernel/modules.h"
#include "bSound/audioStream.h"
#include "bSound/wave.h"

int bInitSound() {
  if (!bInitSpecificWave()) return 0;
  if (!bInitGenericWave()) {
    bShutdownSpecificWave();
    return 0;
  }
  if (!bInitSpecificMusic()) {
    bShutdownGenericWave();
    bShutdownSpecificWave();
    return 0;
  }
  return 1;
}

void bShutdownSound() {
  // The streams hold voices and auxiliary RAM of the layers below: they end first.
  bShutdownSpecificMusic();
  bShutdownGenericWave();
  bShutdownSpecificWave();
}
