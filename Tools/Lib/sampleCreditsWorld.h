// The sample disc's credits: the world "Credits World" built in code by the world-script writer, with
// its sector class naming the credits overlay "Credits", the background set "Credits Background" and
// the pad "Controller" (channel 3 the B button: skip); the credits overlay's template line "Credit
// Line" and picture "Credit Picture"; its package holds the credits table "GameCreditsStringTable"
// (a header naming two pictures, a static title group, a scrolling section with a picture, a static
// closing group and the end command) and the pictures. Its sector class also names the outro
// "Outro", a cutscene whose camera actor "outrocam" (the take "outro", 2 s) draws back from the gold
// sign "Outro Sign" about the stage "Outro Stage". Beside it the credits' music group "m_crd" with
// "mu_credits.wav".
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"
#include "stringTableWriter.h"

namespace qftools {

/// The credits table's rows after its header: text and command column.
StringTableDesc SampleCreditsTable();
WsWorld SampleCreditsWorld();
/// Its two packages, `PATH\NAME_vwtm` and `PATH\NAME` (lower-case names), then the credits' string
/// table in each language's package, `uk\localstrings_credits` and `d\localstrings_credits`.
bool BuildSampleCreditsWorldPackages(const std::string& path, const std::string& worldName,
                                     std::vector<SampleWorldPackage>* out, std::string* error);
/// The music group "m_crd": a slow looping stereo tune "mu_credits.wav".
std::vector<uint8_t> BuildSampleCreditsMusicPackage(const std::string& packageName, std::string* error);

}  // namespace qftools
