// The sample disc's pause-menu world, "Pause Menu World", built in code by the world-script writer:
// the overlays the pause menu's pages draw on, all hidden until a page shows them, in the world's own
// font ("pausefont", Unifont's Latin-1 glyphs): the memory-card pages' set "Load Game Set" (title, the six
// message lines, date-time, description and the two hints) and "Load Game PickGame Set" (the three
// file lines in "Load Game Files Group"), the question's "Question Menu Set" and the message's
// "Message Menu Set"; a panel behind each menu page ("<sector> Panel", a framed box with the scrolling,
// waving background "pause_scroll") and the items' bubbles ("pause_bubble_on" and "pause_bubble_off").
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

/// The world's script.
WsWorld SamplePauseMenuWorld();
/// Its two packages, `PATH\NAME_vwtm` (the binary script "name.vwtm", the name in lower case) and
/// `PATH\NAME` (the world sector's package, holding the font "pausefont").
bool BuildSamplePauseMenuWorldPackages(const std::string& path, const std::string& worldName,
                                       std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
