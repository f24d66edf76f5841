// The sample disc's two tiny levels and the loading transition world between them, built in code by
// the world-script writer. The engine world "lv\start" (given on the command line) starts the game
// at the level "levela" through the transition world "transab", as the front end does, and leaves;
// level A prepares the same transition world towards "levelb" and, when its cart crosses its gate,
// ends through it into level B. Each world shows its own clear colour through its camera.
// The start world acts kSampleLevelStartFrame frames after it was loaded, when the game has booted
// past its boot screens (the health screen waits for A) into its front end.
#pragma once
#include <string>
#include <vector>

#include "hudClassWriter.h"
#include "sampleWorldWriter.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

/// The frame of the start world (from its first update) at which it starts level A.
constexpr int kSampleLevelStartFrame = 800;
/// The frame of level A (from its first update) at which its cart crosses the gate.
constexpr int kSampleLevelAGateFrame = 90;
/// The frames of level A at which its HUD shows the game information and its objective counter.
constexpr int kSampleLevelAInfoFrame = 10, kSampleLevelAObjectiveFrame = 30;

WsWorld SampleLevelStartWorld();
/// The same for the audio world: "PATH\audiostart" starts the level "audioworld" (the sample audio
/// world, built at the top of the disc too) through "transab".
WsWorld SampleAudioLevelStartWorld();
/// The same for the screen effects' world: "PATH\screenfx" starts the level "screenfxworld" (built at
/// the top of the disc) through "transab".
WsWorld SampleScreenFxStartWorld();
/// The same for the effects' world: "PATH\effects" starts the level "effectsworld" (built at the top of
/// the disc) through "transab".
WsWorld SampleEffectsStartWorld();
WsWorld SampleLevelAWorld();
WsWorld SampleLevelBWorld();
WsWorld SampleTransitionABWorld();

/// The screen effects' level: a lit floor with three boxes seen from a camera, a bloom ("Add New
/// Bloom", attack 2 s, sustain 1 s, decay 2 s, threshold 180) at kSampleScreenFxBloomFrame, a screen
/// blur switched on at kSampleScreenFxBlurOnFrame and faded out with "Screen Blur Set Alpha" over 1 s
/// from kSampleScreenFxBlurFadeFrame, and a heat haze in a box over the right-hand box switched on at
/// kSampleScreenFxHazeFrame (frames from the level's first update).
constexpr int kSampleScreenFxBloomFrame = 100;
constexpr int kSampleScreenFxBlurOnFrame = 400;
constexpr int kSampleScreenFxBlurFadeFrame = 500;
constexpr int kSampleScreenFxHazeFrame = 600;
WsWorld SampleScreenFxWorld();
/// Its two packages, "PATH\NAME_vwtm" and the sector's "PATH\NAME" holding the actors "box" and
/// "floor" (built with the sample worlds' actors).
bool BuildSampleScreenFxWorldPackages(const std::string& path, const std::string& worldName,
                                      std::vector<SampleWorldPackage>* out, std::string* error);

/// The effects' level: the lit floor and a box seen from the same camera, and a group of effects (a
/// particle fountain, sparks, trail particles, an electric arc to its attached node, an arc jumping to a
/// conductor, a Jacob's ladder and a laser with its impact) under the reference point "Effects", switched on
/// with "Switch On Effect Recursive" at kSampleEffectsOnFrame and off with "Switch Off Effect
/// Recursive" at kSampleEffectsOffFrame (frames from the level's first update).
constexpr int kSampleEffectsOnFrame = 60;
constexpr int kSampleEffectsOffFrame = 200;
WsWorld SampleEffectsWorld();
/// The sample levels' shared builders: an action list on a node (made moving), an effect node of a game
/// class that runs for ever once switched on (disabled and hidden until then), and a class record of the
/// schema's class by display name with these values (every other field 0).
void GiveActions(WsNode& node, const WsActionList& actions);
WsNode ScreenEffectNode(const char* name, const char* className, const EntityClassRecordDesc& tuning, float x, float y,
                        float z);
EntityClassRecordDesc SchemaClass(const char* display, const std::map<std::string, WsFieldValue>& values);
/// An electric effect's values: three sections of tendrils (the ends `endAmplitude` high and `endWidth`
/// wide, the middle `middleAmplitude` and `middleWidth`) between the colours given, additive, with small
/// sparks; it looks for no conductor of its own.
std::map<std::string, WsFieldValue> SampleElectricArcValues(double endAmplitude, double middleAmplitude, double endWidth,
                                                            double middleWidth, const std::vector<double>& minColour,
                                                            const std::vector<double>& maxColour);
/// The effects' level also sets off an explosion over the floor (burning streakers, a glow on the
/// ground its ray finds, a camera shake that weakens with distance) at kSampleExplosionFrame, and
/// switches on a plume of hot-rod smoke along a curved spline at kSampleSmokeOnFrame and off at
/// kSampleSmokeOffFrame, its ribbon then running off the spline's end. The level is in metres: the
/// explosion, authored for a radius of 500, runs at radius / 500 of its speed to keep its 2.5 s, and
/// the smoke stands at a hundredth scale, its spline, ribbon and noise in the centimetres it is tuned in.
constexpr int kSampleExplosionFrame = 450;
constexpr int kSampleSmokeOnFrame = 650;
constexpr int kSampleSmokeOffFrame = 800;
/// The textures of the explosion and the smoke, for the level's package.
std::vector<PackageFile> SampleExplosionAndSmokeTextures();
/// Its two packages, as for the screen effects' level.
bool BuildSampleEffectsWorldPackages(const std::string& path, const std::string& worldName,
                                     std::vector<SampleWorldPackage>* out, std::string* error);

/// The first playable level, "playground" (its script package "playground_vwtm" and its sector's
/// package "playground", whose scenery and main character come from Data/packages/playground), in
/// centimetres: a checkered ground (y 0), a ramp along +z up to a plateau (y 150, z 900 to 1500) and
/// a step beside the plateau on its +x side (y 300, x 300 to 800), all one collision mesh under the
/// simulation "Physics", its edges dropping into the void; the main character "Hero" (a capsule showing the
/// actor "hero", its move animations "breathe", "walk" and "run" and the rest of a character's set) steered by the controller "Pad";
/// and the chase camera "Chase" following it, the level's default camera. Its parts are built each by
/// its own function, so that the level can grow.
constexpr const char* kSamplePlaygroundWorld = "playground";
/// Where the main character starts: on the ground, before the ramp (which rises along +z).
constexpr float kSamplePlaygroundHeroStart[3] = {0.0f, 0.0f, 0.0f};
/// The centre (x, z) of the exit gate on the ground right of the start, 3 m across and 5 m deep: walked
/// into, the level ends through the loading transition, saving onto the card, back to the front end.
constexpr float kSamplePlaygroundExitGate[2] = {600.0f, 0.0f};
WsWorld SamplePlaygroundWorld();
/// The world "PATH\play", which starts the playground through "transab" as the other start worlds do.
WsWorld SamplePlaygroundStartWorld();
/// The playground's start world "PATH\play_vwtm" and its level script "playground_vwtm". False with
/// error set on a failure.
bool BuildSamplePlaygroundWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out,
                                        std::string* error);
/// The playground's parts, for other levels built on its scenery and main character: its sector, its
/// simulation, the ground, the controller "Pad", the main character "Hero" and the chase camera "Chase".
WsSector SamplePlaygroundSector(WsWorld& w);
WsNode SamplePlaygroundSimulation();
WsNode SamplePlaygroundGround();
WsNode SamplePlaygroundPad();
WsNode SamplePlaygroundHero();
WsNode SamplePlaygroundCamera();
/// The room "Hall" holding the playground's chase camera, its controller "Pad" and its simulation with the
/// ground and the main character, in that order: the start of a level on the playground's scenery.
WsNode SamplePlaygroundHall();
/// The playground's death run behind the start: the checkpoints "StartCheckpoint" (the sector's starting
/// checkpoint, round the start) and "BackCheckpoint" (2.5 m behind it) with their spawn points, and the
/// deathbox "BackDeathbox" 5 m behind the start.
std::vector<WsNode> SamplePlaygroundDeathRun();
/// The checkpoint box `name` (its box lo..hi about (x, 0, z)) restarting the main character at its spawn
/// point `spawn` at (sx, 0, sz), facing +z as the character starts; active from the start when asked.
std::vector<WsNode> SampleCheckpoint(const char* name, const char* spawn, float x, float z, float sx, float sz,
                                     const float lo[3], const float hi[3], int initiallyActive);
/// The controller "Pad" with the playground's eleven channels, channel i bound to the pad input
/// buttons[i] (0 leaves it unbound; channels past the list stay unbound).
WsNode SamplePadNode(const std::vector<int>& buttons);
/// The main character's body "Hero" as the playground's: a capsule 35 cm round and 1.7 m tall standing
/// on its base, turning about y only, showing the actor through an animation tree; unplaced, no class.
WsNode SampleCapsuleHeroNode(const char* actor);
/// A test enemy's body "name" as the playground's patrolling enemies have it: the hero's capsule and actor
/// (an animation queue of 4), standing at (x, y, z), moving, with a custom box 80 across and 190 tall;
/// no class. Another actor of the hero's size may be worn in place of "hero".
WsNode SampleCapsuleEnemyNode(const char* name, float x, float y, float z, const char* actor = "hero");
/// A projectile pool's source `name`: a box body `size` on each side wearing `actor`, under the ground out
/// of the way, of the projectile kind `type`; it flies straight (no gravity) at `speed` along its front for
/// up to `lifetime` seconds, two at most in flight, hurts the player by 1 and ends on what it hits.
/// A laser beam effect's values: `halfWidth` across (varying by 4), scrolling, additive, the beam's
/// `colour` round a white-hot core of `coreColour`, sprites `emitSize` at the eye and `contactSize` where it
/// strikes.
std::map<std::string, WsFieldValue> SampleLaserBeamValues(double halfWidth, double emitSize, double contactSize,
                                                          const std::vector<double>& colour,
                                                          const std::vector<double>& coreColour);
WsNode SampleBoxProjectileNode(const char* name, const char* actor, float size, int type, float speed, float lifetime);
/// A shot's actor `name`: one box 30 cm on each side of the colour `rgba` (eight hex digits), centred on
/// its origin. False with error set on a failure.
bool SampleBoxShotActor(const char* name, const char* rgba, PackageFile* out, std::string* error);
/// A level on the playground's scenery: its sector's package `levelName` (dataDir's packages/playground,
/// compiled, then `extra`), the start world's script package "PATH\\startName_vwtm" and the level's
/// "levelName_vwtm". False with error set on a failure.
bool BuildPlaygroundLevelPackages(const std::string& path, const std::string& dataDir, const char* levelName,
                                  const char* startName, const WsWorld& startWorld, const WsWorld& levelWorld,
                                  std::vector<PackageFile> extra, std::vector<SampleWorldPackage>* out,
                                  std::string* error);
/// A simulated body of the sim-body class, its values and then its shape's, showing the prop's actor.
WsNode SampleSimBodyNode(const char* name, const char* bodyClass, const SimBodyValues& values, const WorldScript& shape,
                         const PropRecordDesc& prop);
/// A line of HUD text in the pause menu's font at (x, y) from the screen's centre (y up), and a HUD set of
/// the class at (x, y) holding such texts, its record's values given: the sample levels' HUD parts.
WsNode HudText(const char* name, float x, float y, int horzFormat);
WsNode HudSet(const char* name, HudClass kind, const HudSetDesc& set, const WorldScript& own, float x, float y,
              std::vector<WsNode> texts);
/// A start world that, once the game has booted into its front end, goes to the level through "transab".
WsWorld SampleStartWorldTowards(const char* level);

/// The seven worlds' script packages: "PATH\start_vwtm", "PATH\audiostart_vwtm", "PATH\screenfx_vwtm"
/// and "PATH\effects_vwtm" for the start worlds, and "levela_vwtm", "levelb_vwtm" and "transab_vwtm" at the top of the disc (the game
/// loads levels and transition worlds by their bare names). False with error set on a failure.
bool BuildSampleLevelWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
