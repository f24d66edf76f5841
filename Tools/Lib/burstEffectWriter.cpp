// The burst effects' records (see burstEffectWriter.h).
#include "burstEffectWriter.h"

#include <string.h>

namespace qftools {

namespace {

/// A field: its name, its tokens' kinds (f float, i int, x hex8) and its default tokens.
struct Field {
  // The name is a bare pointer, so its characters must outlive the table: three tables point at
  // string literals, the flash's at strings in a static vector.
  const char* name;
  // One letter stands for one token, so the string's length is the number of tokens the field
  // writes: "xi" gives a hex word and then an integer.
  const char* kinds;
  // Holds one number for each letter of kinds; BurstEffectValues writes 0 for a letter that has no
  // number.
  std::vector<double> def;
};

const std::vector<double> kGrey = {127, 127, 127, 127};
// Matches the kinds "xi": CRC 0, then deploy location 4.
const std::vector<double> kNoAsset = {0, 4};
const std::vector<double> kNoAttribute = {0, 0};

// Returns the table for a kind. The four tables are static locals set up ahead of the switch, so
// the first call builds them all, whatever the kind, and later calls return references to the same
// vectors.
const std::vector<Field>& Fields(BurstClass kind) {
  // The order of entries is the record's format: names are not written out, so adding, moving or
  // dropping an entry shifts the tokens that follow it.
  static const std::vector<Field> text = {
      {"style", "i", {0}}, {"width", "f", {200}}, {"height", "f", {100}}, {"zAngle", "f", {0}},
      {"zAngleVariation", "f", {12}}, {"yOffset", "f", {0}}, {"zOffset", "f", {0}},
      {"backgroundColour", "iiii", kGrey}, {"foregroundColour", "iiii", kGrey},
      {"flashBackgroundTexture", "xi", kNoAsset}, {"flashForegroundTexture", "xi", kNoAsset},
      {"borderWidth", "f", {10}}, {"numTextureSections", "i", {1}}, {"solidInnerAreaFraction", "f", {0.7}},
      {"alphaThresholdSpeed", "f", {0}}, {"alphaThresholdFinalScale", "f", {3}}, {"textTopColour", "iiii", kGrey},
      {"textBottomColour", "iiii", kGrey}, {"string", "xx", kNoAttribute}, {"textStyle", "i", {11}},
      {"amplitude", "f", {1}}, {"textXScale", "f", {1}}, {"textYScale", "f", {1}}, {"shadowOffset", "f", {1.5}},
      {"kerning", "f", {0}}, {"overlapShadows", "i", {1}}, {"forceClipping", "i", {0}}, {"autoScaleText", "i", {1}},
      {"squareLetters", "i", {0}}, {"additionalLifetime", "f", {0}}, {"vibrateAmplitude", "f", {0}},
      {"vibrateAmplitudeDecay", "f", {0}}, {"vibrateFrequency", "f", {10}}, {"spriteTexture", "xi", kNoAsset},
      {"sparkleTexture", "xi", kNoAsset}, {"sparkleSize", "f", {20}}, {"sparkleVelocity", "f", {0}},
      {"sparkleInertia", "f", {0.95}}, {"sparkleMinSpinSpeed", "f", {0.25}}, {"sparkleMaxSpinSpeed", "f", {1.5}},
      {"blobTexture", "xi", kNoAsset}, {"blobSize", "f", {12}}, {"blobVelocity", "f", {0}}, {"blobInertia", "f", {0.95}},
  };
  static const std::vector<Field> nova = {
      {"type", "i", {0}}, {"numSpokes", "i", {5}}, {"minSpokeWidth", "f", {5}}, {"maxSpokeWidth", "f", {20}},
      {"minSpokeVelocity", "f", {0}}, {"maxSpokeVelocity", "f", {0}}, {"minSpokeTime", "f", {1}},
      {"maxSpokeTime", "f", {3}}, {"fixedStartDistance", "f", {0}}, {"innerRadius", "f", {20}},
      {"outerRadius", "f", {80}}, {"innerColour", "iiii", {255, 255, 255, 127}},
      {"outerColour", "iiii", {255, 255, 255, 0}}, {"randomHue", "i", {0}}, {"texture", "xi", kNoAsset},
      {"textureVRange", "f", {1}}, {"textureScrollSpeed", "f", {0}}, {"alphaBlendMode", "i", {0}},
      {"rotationType", "i", {2}}, {"directionArc", "f", {360}}, {"startStagger", "f", {0}}, {"draw3D", "i", {0}},
      {"dontShrinkRays", "i", {0}}, {"minLengthFraction", "f", {0}}, {"explosion", "i", {0}},
      {"shrinkMul", "f", {0.97}}, {"shrinkMin", "f", {0.5}}, {"growMul", "f", {1.2}}, {"growWidthMul", "f", {1.1}},
      {"scaleMax", "f", {20}}, {"growWidthMax", "f", {20}}, {"spraySpeed", "f", {0}}, {"fadeOff", "i", {0}},
      {"diamondSpokes", "i", {0}}, {"forceZ", "f", {0}}, {"depthOffset", "f", {0}}, {"zTest", "i", {1}},
  };
  static const std::vector<Field> teleport = {
      {"stable", "i", {0}}, {"timeOffset", "i", {0}}, {"causeDamage", "i", {0}}, {"radius", "f", {300}},
      {"colour", "iiii", kGrey}, {"flashDuration", "f", {0.3}}, {"depthOffset", "f", {-368.42102}},
      {"enableRing", "i", {1}}, {"enableFlash", "i", {1}}, {"texture", "xi", kNoAsset}, {"directional", "i", {0}},
      {"halfShockwave", "i", {0}}, {"expandIn", "i", {1}}, {"shockwaveStrengthLsh16", "x", {0x10000}},
      {"groundGlowStrengthLsh16", "x", {0x3C6A}}, {"textureWidth", "i", {64}}, {"textureHeight", "i", {64}},
      {"flashLeftTexel", "i", {0}}, {"flashTopTexel", "i", {14}}, {"flashTexelWidth", "i", {64}},
      {"flashTexelHeight", "i", {50}}, {"flashUOffset", "i", {0}}, {"flashCentreUTexel", "i", {0}},
      {"groundGlowLeftTexel", "i", {0}}, {"groundGlowTopTexel", "i", {0}}, {"groundGlowTexelDimension", "i", {9}},
      {"groundGlowOffsetFraction", "f", {0}}, {"shockwaveLeftTexel", "i", {9}}, {"shockwaveTopTexel", "i", {0}},
      {"shockwaveTexelWidth", "i", {0}}, {"shockwaveTexelHeight", "i", {14}}, {"startSound", "xx", kNoAttribute},
  };
  // The flash's table is generated, as its particles share one layout: 3 fields of its own, then 4
  // particles of 9 fields and 3 behaviours of 6 each, which makes 3 + 4 * (9 + 18) = 111.
  static const std::vector<Field> flash = [] {
    std::vector<Field> f = {{"texture", "xi", kNoAsset}, {"numTextureFrames", "i", {1}}, {"blendMode", "i", {1}}};
    static std::vector<std::string> names;  // the nested names, kept for the fields' lifetime
    // The reserve covers exactly the 108 generated names. Without it a growing vector would move
    // its strings and leave the pointers already stored in f dangling, so the sum must follow any
    // change to particle or behave.
    names.reserve(4 * (9 + 3 * 6));
    const Field particle[] = {{"useThisParticle", "i", {0}}, {"delayBeforeStarting", "f", {0}}, {"initialSize", "f", {0}},
                              {"fadeInTime", "f", {0.1}},    {"fadeOutTime", "f", {0.1}},        {"tpageFrame", "i", {0}},
                              {"animationFPS", "f", {0}},    {"restart", "i", {0}},              {"restartDelay", "f", {0}}};
    const Field behave[] = {{"duration", "f", {0}}, {"endSize", "f", {0}}, {"scaleMultiplier", "f", {0}},
                            {"scaleInterpolate", "f", {0}}, {"smoothStart", "i", {0}}, {"smoothEnd", "i", {0}}};
    for (int p = 1; p <= 4; ++p) {
      const std::string pn = "particle" + std::to_string(p) + ".";
      for (const Field& x : particle) {
        // The string goes into names first and the pointer is taken from the stored copy; one
        // taken from the temporary would dangle at once.
        names.push_back(pn + x.name);
        f.push_back({names.back().c_str(), x.kinds, x.def});
      }
      for (int b = 1; b <= 3; ++b)
        for (const Field& x : behave) {
          // For p = 2 and b = 3 the first name is "particle2.behaviour3.duration", the spelling a
          // caller uses as its key.
          names.push_back(pn + "behaviour" + std::to_string(b) + "." + x.name);
          f.push_back({names.back().c_str(), x.kinds, x.def});
        }
    }
    return f;
  }();
  switch (kind) {
    case BurstClass::Text: return text;
    case BurstClass::SuperNova: return nova;
    case BurstClass::Teleport: return teleport;
    // Flash is handled here, so the function returns a table for any value of kind.
    default: return flash;
  }
}

}  // namespace

// Copies the names into strings, so the result does not depend on the tables' storage. These are
// the keys that BurstEffectValues looks up.
std::vector<std::string> BurstEffectFields(BurstClass kind) {
  std::vector<std::string> names;
  for (const Field& f : Fields(kind)) names.push_back(f.name);
  return names;
}

// Walks the table, not the given set, so the output order is fixed and a key that matches no field
// has no effect.
WorldScript BurstEffectValues(BurstClass kind, const BurstFieldValues& set, int fields) {
  WorldScript s;
  int written = 0;
  for (const Field& f : Fields(kind)) {
    // The count is tested before the field is written: with fields = 2 the third field ends the
    // loop, and with 0 nothing is written. Any negative number means no limit.
    if (fields >= 0 && written++ >= fields) break;
    const auto given = set.find(f.name);
    // Given numbers replace the default as a whole; the two are not mixed token by token.
    const std::vector<double>& v = given != set.end() ? given->second : f.def;
    // The kinds decide how many tokens go out, not the numbers given: {9} for a colour writes 9 0
    // 0 0, and a fifth number would be dropped.
    for (size_t k = 0; k < strlen(f.kinds); ++k) {
      const double x = k < v.size() ? v[k] : 0.0;
      // Only a NaN differs from itself. The test has to come before the casts, since turning a NaN
      // into an integer is undefined.
      if (x != x)
        s.Word("oops");
      else if (f.kinds[k] == 'f')
        s.Float((float)x);
      else if (f.kinds[k] == 'x')
        s.Hex((uint32_t)(int64_t)x);
      else
        s.Int((int64_t)x);
    }
  }
  return s;
}

// Pairs the kind's class name and CRC with the values. Nothing here checks that the values were
// made for the same kind, so the caller must pass the same one to both functions.
EntityClassRecordDesc BurstEffectClass(BurstClass kind, const WorldScript& values) {
  switch (kind) {
    case BurstClass::Text: return WsPrivateClassRecord("Text Effect", 0xC523AECBu, values);
    case BurstClass::SuperNova: return WsPrivateClassRecord("Super Nova Effect", 0x7EC8EDAAu, values);
    case BurstClass::Teleport: return WsPrivateClassRecord("Teleport Effect", 0x6DD49405u, values);
    default: return WsPrivateClassRecord("Flash Effect", 0x2B394582u, values);
  }
}

}  // namespace qftools
