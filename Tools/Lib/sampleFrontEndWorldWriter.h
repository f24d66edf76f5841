// The sample disc's front-end world, "Full Frontend Levels World", built in code by the world-script
// writer: the nodes the front end looks for by name (the eight background waves "bg wave 1" to "bg
// wave 8", the logos "Durnel Logo" and "Quill Logo", the hint strings "SelectString", "BackString",
// "RotateString" and "PlayString", the title "Menu Label Overlay", the effect templates "Bubble
// Burst" and "Bubble Spawn", the debris "debris1" to "debris3" and their launch mark "pos1"), seen
// through the camera "Eye"; its sector package holds the waves', logos' and bonus pictures' textures.
// Its bubble menus, read from the pad "Menu Pad" (the stick's x, its y, A, B, START, X): the top level
// (open at load) with story mode, the worlds, the options, the code entry and the bonus items; story
// mode with a new game and a locked continue; the worlds with the race, the asteroids mini-game and
// the game's own, locked, asteroids bubble. Each
// bubble shows the actor kSampleFrontEndBubbleActor inside kSampleFrontEndShellActor, both in the
// sector's package.
// Beside it, a language-choice world: the controller "Controller" (channel 0 the stick's x axis,
// channel 2 the A button) and the seven flags "PAL Flag UK" to "PAL Flag DUT".
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleFrontEndTopMenu = "1 Main Menu";
constexpr const char* kSampleFrontEndStoryMenu = "2a story mode group";
constexpr const char* kSampleFrontEndWorldsMenu = "2b main worlds";
constexpr const char* kSampleFrontEndBubbleActor = "fe_bubble";
constexpr const char* kSampleFrontEndShellActor = "fe_bubble_shell";
/// The worlds' unlocked bubble into the asteroids mini-game's world.
constexpr const char* kSampleFrontEndAsteroidsBubble = "Asteroids Play Option";
/// The transition world the front end's new game and its world bubbles load through.
constexpr const char* kSampleFrontEndTransWorld = "L1 Loading TransWorld";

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

/// The transition world kSampleFrontEndTransWorld (its own clear colour seen through "Eye"), at the
/// top of the disc under its lower-case name.
WsWorld SampleFrontEndTransitionWorld();
bool BuildSampleFrontEndTransitionWorldPackages(std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
