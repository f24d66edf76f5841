// The frame every stand-alone mini-game world of the sample disc shares: the sector "Overlay Sector"
// with the overlay set "Overlay Set" (the instructions and results pages the mini-game world mode
// switches), the string table "MiniGames String Table" the pages read their texts from, and a start
// world that goes to the mini-game world through "transab" as "lv\start" goes to level A. The mode
// is the mini-game one because the world's name begins "mini". A mini-game world is the game's main
// sector (built by its own writer), then MiniGameOverlaySector(); its packages come from
// BuildMiniGameWorldPackages.
#pragma once
#include <string>
#include <vector>

#include "packageWriter.h"
#include "sampleWorldWriter.h"
#include "worldScriptWriter.h"

namespace qftools {

/// One entry of the mini-game's string table: its key and its text.
struct MiniGameText {
  std::string key;
  std::u16string text;
};

/// The keys of the pages' own lines: the points line's format (one "%d"), the continue prompt, the
/// results values' placeholder and the table's percentage format.
constexpr const char* kMiniGamePointsKey = "MINIGAME_POINTS";
constexpr const char* kMiniGameContinueKey = "MINIGAME_CONTINUE";
constexpr const char* kMiniGameBlankKey = "MINIGAME_BLANK";
/// Seconds before each page's continue prompt shows (and the page may be left).
constexpr float kMiniGamePauseBeforeExit = 0.5f;

/// A line of the table "MiniGames String Table" (its entry `key`) in the pause menu's font, centred at
/// (x, y) from the screen's centre (y up), in a box `width` wide, holding up to `maxLength` characters,
/// drawn in the RGBA `colour` (0..127) with a shadow; shown at the start or hidden.
WsNode MiniGameTextNode(const char* name, const char* key, float x, float y, float scale, float width, int maxLength,
                        const int colour[4], int visible);
/// The overlay sector: hidden until the mode shows it, holding the overlay set "Overlay Set" of the
/// class "Mini Game Overlay Set" and its texts (title, instructions, three result rows of a label and a
/// value, points line, closing line, continue prompt), all in the pause menu's font and the table
/// "MiniGames String Table".
WsSector MiniGameOverlaySector(const float bounds[6]);

/// A mini-game's main sector "World" with the bounds, the clear colour and the default camera; no
/// game type of the platform levels (no main character).
WsSector MiniGameMainSector(WsWorld& w, const float bounds[6], const int clear[3], const char* camera);

/// The table "MiniGames String Table" in each language of the disc (the same texts): the pages' own
/// lines, then the game's entries.
std::vector<PackageFile> MiniGameStringTables(const std::vector<MiniGameText>& game);
/// The packages "LANGUAGE\localstrings_minigame" the game loads the table from for the overlay set, with
/// the pages' own lines and `texts` (every mini-game's entries). False with error set on a failure.
bool BuildMiniGameStringTablePackages(const std::vector<MiniGameText>& texts, std::vector<SampleWorldPackage>* out,
                                      std::string* error);

/// The start world "PATH\startName_vwtm" (going to the mini-game world once the game has booted into
/// its front end), the world's script "levelName_vwtm" and its package "levelName": the playground's
/// scenery and character actors from dataDir, the string tables of the game's entries (the overlays' texts
/// read them from the world's package), then `extra`.
/// False with error set on a failure.
bool BuildMiniGameWorldPackages(const std::string& path, const std::string& dataDir, const char* levelName,
                                const char* startName, const WsWorld& levelWorld, const std::vector<MiniGameText>& texts,
                                std::vector<PackageFile> extra, std::vector<SampleWorldPackage>* out,
                                std::string* error);

}  // namespace qftools
