// The spin sound of the windmill and the blowable object: at the speed that matches the sound it plays
// at its own pitch and full volume; an octave up at twice that speed, quieter below it.
#pragma once

/// The pitch shift in semitones for the speed, within minShift .. maxShift (0 when the match speed is 0).
inline float SpinSoundSemitones(float speed, float matchSpeed, float minShift, float maxShift) {
  const float s = matchSpeed != 0.0f ? speed / matchSpeed : 1.0f;
  float semitones = (s - 1.0f) * 12.0f;
  if (semitones < minShift) semitones = minShift;
  if (semitones > maxShift) semitones = maxShift;
  return semitones;
}

/// The volume (0 .. 255) for the speed.
inline int SpinSoundVolume(float speed, float matchSpeed) {
  const float s = matchSpeed != 0.0f ? speed / matchSpeed : 1.0f;
  const int volume = (int)(s * 255.0f);
  return volume >= 255 ? 255 : (volume < 0 ? 0 : volume);
}
