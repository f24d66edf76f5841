// The sample disc's scripted world, built in code by the world-script and actor writers: a world
// sector with two rooms joined by an open portal, a camera, a walking figure (a prop holding an
// animating actor), a cart carried along a spline through a trigger plane, and a condition that, when
// the cart crosses the plane, shows a hidden second figure, sets its counter, starts the first
// figure's wave; and two empty sectors beside it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "actorWriter.h"
#include "packageWriter.h"
#include "worldScriptWriter.h"
#include "worldScriptWriterActions.h"

namespace qftools {

/// An action-list entry that runs after delayFrames frames, then (with repeat) again every frame.
WsActionEntry SampleTimedEntry(const char* action, int delayFrames, bool repeat = false);
/// A node of the keyword's kind, named and placed at (x, y, z).
WsNode SamplePlacedNode(const char* keyword, const char* name, float x, float y, float z);

/// The world's script.
WsWorld SampleScriptedWorld();
/// The walking figure's actor source (segments "walk" of the type "walk" and "wave" of the type "wave").
std::string SampleWalkerActorSource();

/// The world's two packages, `PATH\NAME_vwtm` (the binary script "NAME.vwtm") and `PATH\NAME` (the
/// world sector's package, holding the figure's actor "walker"). False with error set on a failure.
struct SampleWorldPackage {
  std::string name;  // as the engine names it, with '\' between folders
  std::vector<uint8_t> image;
};
/// A package member of the actor named name (tag ACTR).
PackageFile ActorFile(const char* name, const ActorDesc& desc);
/// The world's script package `PATH\NAME_vwtm` (the binary script "NAME.vwtm") and its sector's package
/// `PATH\NAME` holding the actors. False with error set on a failure.
bool BuildWorldPackages(const std::string& path, const std::string& worldName, const WsWorld& world,
                        const std::vector<PackageFile>& actors, std::vector<SampleWorldPackage>* out,
                        std::string* error);
/// A package `name` holding the world script `worldName`.vwtm written from `world`, then the files of
/// `more`, added to out. False with error set when the package cannot be built.
bool AddWorldScriptPackage(const std::string& name, const std::string& worldName, const WsWorld& world,
                           std::vector<SampleWorldPackage>* out, std::string* error,
                           std::vector<PackageFile> more = {});
/// The physics world's box: a unit box of one mesh node about its origin, each face its own shade.
ActorDesc SampleBoxActor();
bool BuildSampleScriptedWorldPackages(const std::string& path, const std::string& worldName,
                                      std::vector<SampleWorldPackage>* out, std::string* error);

/// The sample disc's physics world: a camera, a point light, and a simulation node holding a static
/// floor plane (showing the actor "floor"), a unit box "Crate" that falls onto it and a second box
/// "Swing" hung on it by a hinge (both showing the actor "box"), lit by the light.
WsWorld SamplePhysicsWorld();
/// Its two packages, as for the scripted world (the sector's package holds "box" and "floor").
bool BuildSamplePhysicsWorldPackages(const std::string& path, const std::string& worldName,
                                     std::vector<SampleWorldPackage>* out, std::string* error);
/// The sample disc's audio world: a room, a cart carried along a spline through a trigger plane, a
/// radio node whose action list starts the level music "music" on frame kSampleAudioWorldMusicFrame,
/// and a condition that, when the cart crosses the plane, changes the music to "chase" and asks the
/// speech actions for the line "LINE_A". Its sector's settings name "music" as the level's music and
/// give the level its own speech: the group kSampleAudioWorldSpeechGroup, whose lines the table
/// kSampleAudioWorldSpeechTable in the world's package holds.
constexpr int kSampleAudioWorldMusicFrame = 2;
constexpr double kSampleAudioWorldTrackingSpeed = 360;
constexpr int kSampleAudioWorldSpeechGroup = 0;  // the first level's speech
constexpr const char* kSampleAudioWorldSpeechTable = "audioworldspeech";
constexpr const char* kSampleAudioWorldSpeechLine = "line_a";  // the line's audio
constexpr const char* kSampleAudioWorldSpeechStreams = "s_l1";  // the group's stream package
constexpr const char* kSampleAudioWorldLipSync = "lipsync_l1";  // the group's lip-sync package
constexpr double kSampleAudioWorldSpeechHz = 1500.0;             // the line's tone
WsWorld SampleAudioWorld();
/// Its two packages, `PATH\NAME_vwtm` (the binary script "NAME.vwtm") and `PATH\NAME` (the world
/// sector's package, holding the speech table "audioworldspeech" in UK English and German).
bool BuildSampleAudioWorldPackages(const std::string& path, const std::string& worldName,
                                   std::vector<SampleWorldPackage>* out, std::string* error);
/// The line's sound: 1.5 s of the tone at 32 kHz, mono.
std::vector<int16_t> SampleAudioWorldSpeechSound();
/// The speech group's packages: the stream package (the line's stream, read from the top of the
/// disc) and the lip-sync package (the line's lip sync, a package of PACKAGES_GCN).
bool BuildSampleAudioWorldSpeechPackages(SampleWorldPackage* stream, SampleWorldPackage* lipSync,
                                         std::string* error);

}  // namespace qftools
