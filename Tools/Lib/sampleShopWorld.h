// The sample disc's shop world, "Full FrontEnd Shop World", built in code by the world-script writer.
// Its world sector holds the overlays the shop looks for by name (the hint strings "SelectString",
// "BackString", "RotateString" and "PlayString", "Number of Zs", "Title", "CostString", "Shop Loading
// String" and "Item Locked String"; the pictures "Z Icon", "Film Strip", "Arrow", "UpArrow",
// "DownArrow" and "Icon0" to "Icon6"), the camera "Camera", the pad "Controller" (channel 0 the stick's
// x axis, 1 its y axis, 2 A select, 3 B back, 4 Y rotate, 5 X leave the gallery), the concept viewer
// "ConceptRefPoint", the prize's effect "WonEffect" and the props, each a box actor: the machine
// "JellyJumble" and the lead character "QuillJellyJumble" beside it (both with the take "jumblesuck"),
// the prize "JellyPrize", the gallery's frame "ConceptViewer" and the pet "ConceptViewerSkib" (the
// takes "scared", "shock", "happy" and "dance"). The world keeps a package per sector: the world
// sector's holds the four icon textures, the overlays' pictures and the actors; each of the 17 gallery
// sectors "l1_sector" .. "l9_sector", "ex1_sector" .. "ex8_sector" holds its five pictures
// "L<sector>_Concept0<picture>" (a flat colour with "sector-picture" drawn in blocks) and is loaded only
// when the shop asks for it. Beside the world, the gallery tracks' music groups "m_l1" .. "m_l9".
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr int kSampleShopGallerySectors = 17;
/// The gallery sector c's name (c 0..16): "l1_sector" .. "l9_sector", "ex1_sector" .. "ex8_sector".
std::string SampleShopSectorName(int c);
/// The picture p (1..5) of gallery sector c (0..16): "L<c + 1>_Concept0<p>".
std::string SampleShopPictureName(int c, int p);

WsWorld SampleShopWorld();
/// Its packages: `PATH\NAME_vwtm`, the world sector's `PATH\NAME_world` and the gallery sectors'
/// `PATH\NAME_<sector>` (lower-case names).
bool BuildSampleShopWorldPackages(const std::string& path, const std::string& worldName,
                                  std::vector<SampleWorldPackage>* out, std::string* error);
/// The gallery's music group "m_l<level>" (level 1..9): the looping stereo track "mu_l<level>.wav" of
/// three sub-streams, each a tone of its own (sub-stream s at 220 x (s + 2) Hz over the level's pulse).
std::vector<uint8_t> BuildSampleShopTrackPackage(int level, std::string* error);

}  // namespace qftools
