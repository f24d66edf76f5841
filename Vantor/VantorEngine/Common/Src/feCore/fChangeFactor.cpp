// The shaping function of timed changes.
#include "feCore/fChangeFactor.h"

#include <math.h>

#include "bMaths/scalar.h"

// Maps progress t to an eased fraction: 0.5 gives about 0.29 for ease-in, 0.71 for ease-out; above
// 1 it stays 1, negative values are not held.
float fuGetChangeFactor(EFChangeType type, float t) {
  if (t > 1.0f) return 1.0f;
  switch (type) {
    case EFCHANGETYPE_LINEAR:
      return t;
    case EFCHANGETYPE_EASEIN:
      return 1.0f - cosf(t * BM_HALFPI);
    case EFCHANGETYPE_EASEOUT:
      return sinf(t * BM_HALFPI);
    case EFCHANGETYPE_EASEINOUT:
      return (1.0f - cosf(t * BM_PI)) * 0.5f;
    default:
      return 1.0f;
  }
}
