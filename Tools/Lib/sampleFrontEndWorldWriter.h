// The sample disc's front-end world, "Full Frontend Levels World", built in code by the world-script
// writer: the nodes the front end looks for by name (the eight background waves "bg wave 1" to "bg
// wave 8", the logos "Durnel Logo" and "Quill Logo", the hint strings "SelectString", "BackString",
// "RotateString" and "PlayString", the title "Menu Label Overlay", the effect templates "Bubble
// Burst" and "Bubble Spawn", the debris "debris1" to "debris3" and their launch mark "pos1"), seen
// through the camera "Eye"; its sector package holds the waves', logos' and bonus pictures' textures.
// Beside it, a language-choice world: the controller "Controller" (channel 0 the stick's x axis,
// channel 2 the A button) and the seven flags "PAL Flag UK" to "PAL Flag DUT".
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

/// The front-end world's script.
WsWorld SampleFrontEndWorld();
/// Its two packages, `PATH\NAME_vwtm` (the binary script, the name in lower case) and `PATH\NAME`
/// (the world sector's package with the textures).
bool BuildSampleFrontEndWorldPackages(const std::string& path, const std::string& worldName,
                                      std::vector<SampleWorldPackage>* out, std::string* error);
/// The language-choice world's script and its two packages, named as the front end's.
WsWorld SampleLanguageWorld();
bool BuildSampleLanguageWorldPackages(const std::string& path, const std::string& worldName,
                                      std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
