// The one shaping function of every timed change of the upper layer and the game (fog and flip
// colours, viewports, camera blends, fades, overlay positions): a change keeps its desired and initial
// values, a change time, the time elapsed and a change type; each update takes
// f = fuGetChangeFactor(type, elapsed / change time) and sets the value to desired * f + initial * (1 - f),
// and the change ends when f reaches 1. INSTANT sets the value at once.
#pragma once

enum EFChangeType {
  EFCHANGETYPE_NONE = 0,
  EFCHANGETYPE_LINEAR = 1,
  EFCHANGETYPE_EASEIN = 2,
  EFCHANGETYPE_EASEOUT = 3,
  EFCHANGETYPE_EASEINOUT = 4,
  EFCHANGETYPE_INSTANT = 5,
};

/// The shaped factor of a linear fraction: 1.0 above 1; LINEAR t, EASEIN 1 - cos(t pi/2), EASEOUT
/// sin(t pi/2), EASEINOUT (1 - cos(t pi)) / 2; NONE, INSTANT and any other type 1.0. Not clamped below 0.
float fuGetChangeFactor(EFChangeType type, float linearFactor);
