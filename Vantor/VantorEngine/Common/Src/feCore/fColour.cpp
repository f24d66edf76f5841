// RGB and HSV conversion.
#include "feCore/fColour.h"

// Converts between byte RGB and float HSV, where hue, saturation and value run from 0 to 1. One
// way, the largest and smallest channels give value and saturation, and the largest one selects
// the hue formula; the other way, hue is split into six sectors and ToByte makes the bytes.
static float Max3(float a, float b, float c) {
  const float m = a > b ? a : b;
  return m > c ? m : c;
}

static float Min3(float a, float b, float c) {
  const float m = a < b ? a : b;
  return m < c ? m : c;
}

void fuRGBtoHSV(TFColourHSV& out, TFColour& in) {
  const float r = in.r / 255.0f;
  const float g = in.g / 255.0f;
  const float b = in.b / 255.0f;
  const float max = Max3(r, g, b);
  const float delta = max - Min3(r, g, b);
  out.v = max;
  // Greys have no hue, and leaving here keeps black from dividing by a zero max.
  if (delta == 0.0f) {
    out.h = 0.0f;
    out.s = 0.0f;
    return;
  }
  out.s = delta / max;
  const float dR = ((max - r) / 6.0f + delta / 2.0f) / delta;
  const float dG = ((max - g) / 6.0f + delta / 2.0f) / delta;
  const float dB = ((max - b) / 6.0f + delta / 2.0f) / delta;
  float h;
  if (r == max)
    h = dB - dG;
  else if (g == max)
    h = 1.0f / 3.0f + dR - dB;
  else
    h = 2.0f / 3.0f + dG - dR;
  // Magenta (255, 0, 255) takes the red branch with 0.5 - 0.667 = -0.167, which wraps to 0.833.
  if (h < 0.0f) h += 1.0f;
  if (h > 1.0f) h -= 1.0f;
  out.h = h;
}

// A channel of 0 to 1 as a byte, truncated; values outside are held to the byte's range.
static unsigned char ToByte(float channel) {
  const float scaled = channel * 255.0f;
  // The negated test also catches NaN, which fails each comparison and would otherwise reach the
  // cast.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return (unsigned char)scaled;
}

void fuHSVtoRGB(TFColour& out, TFColourHSV& in) {
  const float v = in.v;
  if (in.s == 0.0f) {
    out.r = out.g = out.b = ToByte(v);
    return;
  }
  const float h6 = in.h * 6.0f;
  // Hue 0.5 at full saturation and value gives sector 3 with f = 0, so p = 0 and q = 1: cyan.
  const int i = (int)h6;
  const float f = h6 - (float)i;
  const float p = v * (1.0f - in.s);
  const float q = v * (1.0f - in.s * f);
  const float t = v * (1.0f - in.s * (1.0f - f));
  float r, g, b;
  switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
  }
  out.r = ToByte(r);
  out.g = ToByte(g);
  out.b = ToByte(b);
}
