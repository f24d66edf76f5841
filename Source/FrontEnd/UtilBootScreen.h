// What the two boot-screen modes share: their mode settings, their package's life (needed while the
// mode is up, loaded in the transition worlds' reserved block group, given back at the pop), their
// texture clients, the full-screen quad they draw in orthographic projection, and whether they draw
// it at all (not over a world named on the command line).
#pragma once
#include "Game/CGameMode_ScreenFade.h"

class CFMode;
class CFPackage;
class CFTextureResource;
struct _TBPrimVertex;
struct _TBTexture;

/// Poll flags input, update and render; priorities -10 and 70; behaviours ALWAYS.
void UtilBootScreenModeSettings(CFMode* mode);
/// Asks for the package for the mode (per language, in the "TransWorld" group) and blacks the screen
/// at once; the package, or null when the handler has none of that name.
CFPackage* UtilBootScreenPushed(CFMode* mode, const char* packageName);
/// The world the command line names ("world" or its short name "w"; the first when several are), or
/// null. Such a world runs beneath the whole boot chain: it is named to be seen and tested, so the
/// boot screens leave their pictures out over it and it shows through.
const char* UtilBootScreenCommandLineWorld();
/// 1 when the mode draws its picture, 0 when a world named on the command line is to show through
/// instead (logged for the mode). Everything else of the screen runs as always: its package, its
/// timings and fades, the game's start, the next boot mode.
int UtilBootScreenPictureShown(CFMode* mode);
/// 1 once the package has loaded; 2 when it never will (not on the disc), logged once by the caller.
int UtilBootScreenPackageState(const CFPackage* package);
/// A texture client of the package registered for the mode; null when the texture is missing.
CFTextureResource* UtilBootScreenTexture(CFMode* mode, const char* packageName, const char* textureName);
/// The package marked temporary and not needed by the mode; 1 when the boot chain may go on (no
/// reset in progress).
int UtilBootScreenPostPop(CFMode* mode, CFPackage* package);
/// The full-width quad from (-W, top) to (W, bottom), W = xRes / 2, in strip order, texture (0, 0)
/// at its top left, depth 0 and grey (127, 127, 127) at the alpha.
void UtilBootScreenQuad(_TBPrimVertex* o_axVerts, float top, float bottom, int alpha);
/// The integer half of the display's width and height (640 x 512 without a system object).
void UtilBootScreenHalfSize(int* w, int* h);
/// Orthographic projection, the boot screens' render states and the identity object matrix around
/// one textured strip of four vertices.
void UtilBootScreenDraw(const _TBPrimVertex* verts, _TBTexture* texture);
/// Starts the screen fade (nothing without the fade mode).
void UtilBootScreenFade(EFadeType type, float seconds, TScreenFadeCallback callback, void* context);
