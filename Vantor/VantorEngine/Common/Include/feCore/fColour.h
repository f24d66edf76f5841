// Colours of the upper layer and conversion between 8-bit RGB and HSV.
#pragma once

struct TFColour {
  unsigned char r, g, b, a;
};

/// Hue, saturation and value, each 0 to 1; the hue is a fraction of the full circle.
struct TFColourHSV {
  float h, s, v;
};

/// The HSV form of a colour (alpha is not used); grey has hue and saturation 0.
void fuRGBtoHSV(TFColourHSV& out, TFColour& in);
/// The RGB form, each channel truncated to a byte; out's alpha is left untouched.
void fuHSVtoRGB(TFColour& out, TFColourHSV& in);
