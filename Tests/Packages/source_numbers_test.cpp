// The numbers of the text sources the disc is built from: every number field of every source format
// takes decimal and hex alike and gives the same image, and a word that is not a number, a number
// out of range or a word left over at the end of a line is refused naming the line and the field;
// the collision-mesh and set tools then stop with a non-zero status naming the file too.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "actorWriter.h"
#include "collMeshWriter.h"
#include "fontWriter.h"
#include "packageWriter.h"
#include "qfgolden.h"
#include "sampleWriter.h"
#include "setWriter.h"
#include "simDataWriter.h"
#include "soundBankWriter.h"
#include "stringTableWriter.h"
#include "textureWriter.h"
#include "thpSource.h"
#include "toolImage.h"
#include "worldScriptSource.h"
#include "worldScriptWriter.h"

namespace {

using namespace qftools;

/// A source's text compiled into its image; false with *error naming the line when refused.
using Compile = std::function<bool(const std::string& text, std::vector<uint8_t>* image, std::string* error)>;

/// A source format: its reader into Desc, then its writer of the image (empty when refused).
template <class Desc, class Read, class Build>
Compile Format(Read read, Build build) {
  // The returned function holds its own copies of read and build. Each call starts from a fresh
  // Desc, so settings from one source cannot leak into the next.
  return [read, build](const std::string& text, std::vector<uint8_t>* image, std::string* error) {
    Desc d;
    // When the reader refuses, *image keeps what it held before, so callers must look at the
    // result first.
    if (!read(text, &d, error)) return false;
    *image = build(d, error);
    // A writer has no status of its own here: an empty image is its refusal, and its message, if
    // it takes an error pointer, is in *error.
    return !image->empty();
  };
}

// Joins the two outputs of the collision reader into one type, because Format hands a single Desc
// from reader to writer.
struct Mesh {
  std::vector<CollMeshTriangle> tris;
  CollMeshOptions options;
};
const Compile Collision = Format<Mesh>(
    [](const std::string& t, Mesh* m, std::string* e) { return ReadCollisionMeshSource(t, &m->tris, &m->options, e); },
    [](const Mesh& m, std::string* e) { return BuildCollisionMesh(m.tris, m.options, e); });
// BuildSet takes no error pointer, so the lambda drops it to fit the shape Format calls. The
// actor, simulation and string table writers are wrapped the same way.
const Compile Set = Format<SetDesc>(ReadSetSource, [](const SetDesc& d, std::string*) { return BuildSet(d); });
const Compile Actor =
    Format<ActorDesc>(ParseActorSource, [](const ActorDesc& d, std::string*) { return BuildActor(d); });
// Builds no font: the parsed scale itself is the one-byte image, so "scale 2" gives {2}. That is
// enough to tell equal settings from different ones, but a further font field would not show up in
// it.
const Compile Font = Format<UnifontFontOptions>(
    ParseFontSource, [](const UnifontFontOptions& o, std::string*) { return std::vector<uint8_t>{(uint8_t)o.scale}; });
// The "." is the folder argument of the parser. The sample sources below generate their sound with
// silence, tone, click and noise lines, so the tests need no sound file there.
const Compile Sample = Format<SampleDesc>(
    [](const std::string& t, SampleDesc* d, std::string* e) { return ParseSampleSource(t, ".", d, e); },
    [](const SampleDesc& d, std::string* e) { return BuildSample(d, e); });
const Compile SoundBank = Format<SoundBankDesc>(
    ParseSoundBankSource, [](const SoundBankDesc& d, std::string* e) { return BuildSoundBank(d, e); });
// The texture sources likewise draw their frames with fill, checker and gradient lines and name no
// picture file.
const Compile Texture = Format<TextureDesc>(
    [](const std::string& t, TextureDesc* d, std::string* e) { return ParseTextureSource(t, ".", d, e); },
    [](const TextureDesc& d, std::string* e) { return BuildTexture(d, e); });
const Compile Simulation =
    Format<SimData>(ReadSimulationDataSource, [](const SimData& d, std::string*) { return BuildSimulationData(d); });
const Compile StringTable = Format<StringTableDesc>(
    ParseStringTableSource, [](const StringTableDesc& d, std::string*) { return BuildStringTable(d); });

/// The movie source in a file of its own beside a 16 x 16 picture "p.png".
bool Movie(const std::string& text, std::vector<uint8_t>* image, std::string* error) {
  // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
  // the X characters.
  char dir[] = "/tmp/qf_movie_numbers_XXXXXX";
  // The comma sets the message and then returns false. Nothing has been created yet, so there is
  // nothing to clean up.
  if (!mkdtemp(dir)) return *error = "no folder", false;
  // One even grey picture of 16 * 16 pixels with 3 bytes each, 768 bytes in all.
  const std::vector<uint8_t> rgb(16 * 16 * 3, 0x80);
  PLHostWritePNG((std::string(dir) + "/p.png").c_str(), rgb.data(), 16, 16);
  // The ending matters: the refusal of a movie source quotes the file, and NamesLine looks for
  // ".txt:" before the line number.
  const std::string path = std::string(dir) + "/m.thp.txt";
  WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  // The result is kept instead of returned at once, so the clean-up below also runs after a
  // refusal, which is the usual case in these tests.
  const bool ok = CompileMovieSource(path, image, error);
  // Both files have to go first, as rmdir removes only an empty folder.
  unlink((std::string(dir) + "/p.png").c_str());
  unlink(path.c_str());
  rmdir(dir);
  return ok;
}

// One row of the table: a source with a gap for the number, and the words to put into the gap. The
// line is counted from 1 and must be updated when lines are added before the gap.
struct Field {
  const char* format;
  Compile compile;
  std::string text;   // the source, "%" where the number goes (on line `line`)
  int line;
  const char* field;  // what the refusal names
  const char* decimal, *hex, *other;  // the same number both ways, and a different one
  // When given, it is tried like the malformed words, but its message must also say "outside".
  const char* outside;                // a number out of the field's range, or NULL
};

// Fills the gap: "flags %\n" with "0x10" gives "flags 0x10\n". Only the first % is replaced, and
// the text must contain one, or replace throws std::out_of_range. The text is taken by value, so
// the row stays unchanged for the next number.
std::string With(std::string text, const std::string& number) { return text.replace(text.find('%'), 1, number); }

/// The refusal names the line: "line N: " of the settings reader, or "FILE:N: " of the movie source.
bool NamesLine(const std::string& error, int line) {
  const std::string n = std::to_string(line);
  return error.find("line " + n + ": ") != std::string::npos || error.find(".txt:" + n + ": ") != std::string::npos;
}

// Three corners and no newline, so that rows can append a face and flags to the same line or end
// it themselves.
const char* const kTri = "tri 0 0 0  1 0 0  0 0 1";

TEST(SourceNumbers, EveryNumberFieldTakesDecimalAndHexAndRefusesWhatIsNotANumber) {
  const std::string tri = kTri;
  const std::string cell = "cell\nprim 4 - - 0\n";
  const std::string vert = "vert 0 0 0 0 1 0 255 255 255 255 0 0\n";
  const std::string node = "node root -\n";
  const std::string seg = node + "segment walk - 0 10\n";
  const std::string patch = "patch p\npart s\n";
  const std::string seq = "sequence q\ntrack 0 255\nsegment 0 0 0\n";
  const std::string movie = "size 16 16\n";
  // In a row, decimal and hex must be the same value, such as 880 and 0x370 (3 * 256 + 7 * 16),
  // and the other number must be valid as well as visible in the image. Many outside values sit
  // just past a limit: 32768 for the part volume, 256 for a colour, 2147483648 for the face. A
  // null one leaves the range check out for that field.
  const Field fields[] = {
      {"cmes", Collision, "tri % 0 0  1 0 0  0 0 1\n", 1, "tri v0", "16", "0x10", "3", nullptr},
      {"cmes", Collision, "tri 0 0 0  % 0 0  0 0 1\n", 1, "tri v1", "16", "0x10", "3", nullptr},
      {"cmes", Collision, "tri 0 0 0  1 0 0  0 0 %\n", 1, "tri v2", "16", "0x10", "3", nullptr},
      {"cmes", Collision, tri + " %\n", 1, "tri face", "16", "0x10", "3", "2147483648"},
      {"cmes", Collision, tri + " 3 %\n", 1, "tri flags", "16", "0x10", "32", "0x100"},
      {"cmes", Collision, tri + "\nlayout grid\ncells % 1 4\n", 3, "cells", "16", "0x10", "3", "0"},
      {"cmes", Collision, tri + "\nposition % 0 0\n", 2, "position", "16", "0x10", "3", nullptr},
      {"set", Set, "grid % 1 1\n", 1, "grid x", "16", "0x10", "3", "0"},
      {"set", Set, "grid 1 % 1\n", 1, "grid y", "16", "0x10", "3", "0"},
      {"set", Set, "grid 1 1 %\n", 1, "grid z", "16", "0x10", "3", "-1"},
      {"set", Set, "bounds 0 % 0 1 0 1\n", 1, "bounds", "16", "0x10", "3", nullptr},
      {"set", Set, "flags %\n", 1, "flags", "16", "0x10", "3", "-1"},
      {"set", Set, "cell\nprim % - - 0\n" + vert, 2, "prim type", "4", "0x4", "3", "0x80000000"},
      {"set", Set, "cell\nprim 4 - - %\n" + vert, 2, "prim flags", "16", "0x10", "3", "0x10000"},
      {"set", Set, cell + "vert % 0 0 0 1 0 255 255 255 255 0 0\n", 3, "vert x", "16", "0x10", "3", nullptr},
      {"set", Set, cell + "vert 0 % 0 0 1 0 255 255 255 255 0 0\n", 3, "vert y", "16", "0x10", "3", nullptr},
      {"set", Set, cell + "vert 0 0 % 0 1 0 255 255 255 255 0 0\n", 3, "vert z", "16", "0x10", "3", nullptr},
      {"set", Set, cell + "vert 0 0 0 % 1 0 255 255 255 255 0 0\n", 3, "vert nx", "16", "0x10", "3", nullptr},
      {"set", Set, cell + "vert 0 0 0 0 % 0 255 255 255 255 0 0\n", 3, "vert ny", "16", "0x10", "3", nullptr},
      {"set", Set, cell + "vert 0 0 0 0 1 % 255 255 255 255 0 0\n", 3, "vert nz", "16", "0x10", "3", nullptr},
      {"set", Set, cell + "vert 0 0 0 0 1 0 % 255 255 255 0 0\n", 3, "vert r", "16", "0x10", "3", "256"},
      {"set", Set, cell + "vert 0 0 0 0 1 0 255 % 255 255 0 0\n", 3, "vert g", "16", "0x10", "3", "-1"},
      {"set", Set, cell + "vert 0 0 0 0 1 0 255 255 % 255 0 0\n", 3, "vert b", "16", "0x10", "3", "0x100"},
      {"set", Set, cell + "vert 0 0 0 0 1 0 255 255 255 % 0 0\n", 3, "vert a", "16", "0x10", "3", "999"},
      {"set", Set, cell + "vert 0 0 0 0 1 0 255 255 255 255 % 0\n", 3, "vert u", "16", "0x10", "3", nullptr},
      {"set", Set, cell + "vert 0 0 0 0 1 0 255 255 255 255 0 %\n", 3, "vert v", "16", "0x10", "3", nullptr},
      {"actr", Actor, node + "quad root - solid % 0 1 1 0\n", 2, "quad corners", "16", "0x10", "3", nullptr},
      {"actr", Actor, node + "quad root - solid 0 0 1 1 %\n", 2, "quad corners", "16", "0x10", "3", nullptr},
      {"actr", Actor, node + "segment walk - % 20\n", 2, "segment start", "16", "0x10", "3", "0x80000000"},
      {"actr", Actor, node + "segment walk - 0 %\n", 2, "segment end", "16", "0x10", "3", "-0x80000001"},
      {"actr", Actor, seg + "key walk root position % 1 2 3\n", 3, "key frame", "16", "0x10", "3", "4294967296"},
      {"actr", Actor, seg + "key walk root scale 0 1 % 3\n", 3, "key values", "16", "0x10", "3", nullptr},
      {"actr", Actor, node + "event root % hit\n", 2, "event frame", "16", "0x10", "3", "0x100000000"},
      {"font", Font, "scale %\n", 1, "scale", "2", "0x2", "3", "5"},
      {"samp", Sample, "rate %\nsilence 10\n", 1, "rate", "16000", "0x3E80", "8000", "0"},
      {"samp", Sample, "group %\nsilence 10\n", 1, "group", "16", "0x10", "3", "2147483648"},
      {"samp", Sample, "flags %\nsilence 10\n", 1, "flags", "16", "0x10", "3", "-1"},
      {"samp", Sample, "format adpcm\nsilence 100\nloop %\n", 3, "loop start", "16", "0x10", "3", "-1"},
      {"samp", Sample, "silence %\n", 1, "silence ms", "16", "0x10", "3", "-1"},
      {"samp", Sample, "tone % 10 0.5\n", 1, "tone hz", "880", "0x370", "440", nullptr},
      {"samp", Sample, "tone 440 % 0.5\n", 1, "tone ms", "16", "0x10", "3", "-1"},
      {"samp", Sample, "tone 440 10 %\n", 1, "tone level", "1", "0x1", "0", nullptr},
      {"samp", Sample, "click % 0.5\n", 1, "click ms", "16", "0x10", "3", "0"},
      {"samp", Sample, "click 10 %\n", 1, "click level", "1", "0x1", "0", nullptr},
      {"samp", Sample, "noise % 0.5\n", 1, "noise ms", "16", "0x10", "3", "-1"},
      {"samp", Sample, "noise 10 %\n", 1, "noise level", "1", "0x1", "0", nullptr},
      {"samp", Sample, "noise 10 0.5 %\n", 1, "noise smoothing", "0", "0x0", "0.5", nullptr},
      {"sbnk", SoundBank, "patch p group %\n", 1, "patch group", "16", "0x10", "3", "0x10000"},
      {"sbnk", SoundBank, "patch p priority %\n", 1, "patch priority", "16", "0x10", "3", "-1"},
      {"sbnk", SoundBank, "patch p poly %\n", 1, "patch poly", "16", "0x10", "3", "65536"},
      {"sbnk", SoundBank, "patch p flags %\n", 1, "patch flags", "16", "0x10", "3", "0x100000000"},
      {"sbnk", SoundBank, "patch p\npart s volume %\n", 2, "part volume", "16", "0x10", "3", "32768"},
      {"sbnk", SoundBank, "patch p\npart s pitch %\n", 2, "part pitch", "-16", "-0x10", "3", "-32769"},
      {"sbnk", SoundBank, "patch p\npart s pan %\n", 2, "part pan", "16", "0x10", "3", "0x8000"},
      {"sbnk", SoundBank, "patch p\npart s duration %\n", 2, "part duration", "16", "0x10", "3", nullptr},
      {"sbnk", SoundBank, "patch p\npart s frequency %\n", 2, "part frequency", "16", "0x10", "3", "-1"},
      {"sbnk", SoundBank, "patch p\npart s range %\n", 2, "part range", "16", "0x10", "3", "40000"},
      {"sbnk", SoundBank, "patch p\npart s vary-volume %\n", 2, "part vary-volume", "16", "0x10", "3", "256"},
      {"sbnk", SoundBank, "patch p\npart s vary-pitch %\n", 2, "part vary-pitch", "16", "0x10", "3", "-1"},
      {"sbnk", SoundBank, "patch p\npart s vary-pan %\n", 2, "part vary-pan", "16", "0x10", "3", "0x100"},
      {"sbnk", SoundBank, "patch p\npart s flags %\n", 2, "part flags", "16", "0x10", "3", "0x10000"},
      {"sbnk", SoundBank, patch + "envelope volume 0 1 % 0\n", 3, "envelope time", "1", "0x1", "0", nullptr},
      {"sbnk", SoundBank, patch + "envelope volume 0 1 1 %\n", 3, "envelope value", "16", "0x10", "3", nullptr},
      {"sbnk", SoundBank, patch + "envelope pitch 0 0\nlfo % 2 0.1\n", 4, "lfo wave", "2", "0x2", "1", "256"},
      {"sbnk", SoundBank, patch + "envelope pitch 0 0\nlfo 1 % 0.1\n", 4, "lfo frequency", "16", "0x10", "3", nullptr},
      {"sbnk", SoundBank, patch + "envelope pitch 0 0\nlfo 1 2 %\n", 4, "lfo amplitude", "16", "0x10", "3", nullptr},
      {"sbnk", SoundBank, patch + "envelope pitch 0 0\nlfo 1 2 0.1 %\n", 4, "lfo delay", "16", "0x10", "3", nullptr},
      {"sbnk", SoundBank, "sequence q\ntrack % 255\n", 2, "track start", "16", "0x10", "3", nullptr},
      {"sbnk", SoundBank, "sequence q\ntrack 0 %\n", 2, "track volume", "16", "0x10", "3", "0x8000"},
      {"sbnk", SoundBank, "sequence q\ntrack 0 255\nsegment % 0 0\n", 3, "segment start", "16", "0x10", "3", nullptr},
      {"sbnk", SoundBank, "sequence q\ntrack 0 255\nsegment 0 % 0\n", 3, "segment min delay", "16", "0x10", "3", nullptr},
      {"sbnk", SoundBank, "sequence q\ntrack 0 255\nsegment 0 0 %\n", 3, "segment max delay", "16", "0x10", "3", nullptr},
      {"sbnk", SoundBank, "patch p\n" + seq + "ref % 0 p\n", 5, "ref delay", "16", "0x10", "3", nullptr},
      {"sbnk", SoundBank, "patch p\n" + seq + "ref 0 % p\n", 5, "ref dummies", "16", "0x10", "3", "0x8000"},
      {"texr", Texture, "frame fill % 4 ff0000ff\n", 1, "frame fill width", "16", "0x10", "4", "1025"},
      {"texr", Texture, "frame fill 4 % ff0000ff\n", 1, "frame fill height", "16", "0x10", "4", "0"},
      {"texr", Texture, "frame checker 8 8 % ff0000ff 00ff00ff\n", 1, "frame checker cell", "2", "0x2", "4", "0"},
      {"texr", Texture, "frame gradient % 8 ff0000ff 00ff00ff\n", 1, "frame gradient width", "16", "0x10", "4", "-0x10"},
      {"texr", Texture, "frame fill 16 16 ff0000ff\nmipmaps %\n", 2, "mipmaps", "2", "0x2", "3", "2147483648"},
      {"texr", Texture, "frame fill 4 4 ff0000ff\nframe fill 4 4 00ff00ff\ndelays 100 %\n", 3, "delays", "16", "0x10", "3", "0x80000000"},
      {"texr", Texture, "frame fill 4 4 ff0000ff\nduration %\n", 2, "duration", "16", "0x10", "3", "0x80000000"},
      {"texr", Texture, "frame fill 4 4 ff0000ff\nscroll % 0\n", 2, "scroll u", "16", "0x10", "3", nullptr},
      {"texr", Texture, "frame fill 4 4 ff0000ff\nscroll 0 %\n", 2, "scroll v", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "type %\n", 1, "type", "1", "0x1", "2", "0x100000000"},
      {"simd", Simulation, "flags %\n", 1, "flags", "16", "0x10", "3", "-0x80000001"},
      {"simd", Simulation, "geom % 1.0 0 -1 0 0 0 : 1.0\n", 1, "geom type", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "geom 1 % 0 -1 0 0 0 : 1.0\n", 1, "geom mass", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "geom 1 1.0 % -1 0 0 0 : 1.0\n", 1, "geom flags", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "geom 1 1.0 0 % 0 0 0 : 1.0\n", 1, "geom next", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "geom 1 1.0 0 -1 % 0 0 : 1.0\n", 1, "geom offset", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "geom 1 1.0 0 -1 0 0 0 : %\n", 1, "bad parameter word", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "body a % 1 2 3\n", 1, "body geometry", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "body a 0 % 2 3\n", 1, "body position", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "body a 0 1 2 3 q 0 0 % 1\n", 1, "body q", "1", "0x1", "0", nullptr},
      {"simd", Simulation, "body a 0 1 2 3 material %\n", 1, "body material", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "body a 0 1 2 3 flags %\n", 1, "body flags", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "body a 0 1 2 3 cog % 0 0\n", 1, "body cog", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "body a 0 1 2 3 chassis %\n", 1, "body chassis", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "body a 0 1 2 3 exclude 1 % 0 0 0 0\n", 1, "body exclude", "16", "0x10", "3", "0x100"},
      {"simd", Simulation, "joint j % 1 2 0\n", 1, "joint type", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "joint j 0 % 2 0\n", 1, "joint body1", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "joint j 0 1 % 0\n", 1, "joint body2", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "joint j 0 1 2 %\n", 1, "joint depth", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "joint j 0 1 2 0 off1 % 0 0\n", 1, "joint off1", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "joint j 0 1 2 0 off2 0 % 0\n", 1, "joint off2", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "joint j 0 1 2 0 axis 0 0 %\n", 1, "joint axis", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "joint j 0 1 2 0 flags %\n", 1, "joint flags", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "joint j 0 1 2 0 maxforce %\n", 1, "joint maxforce", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "controller c % 1\n", 1, "controller type", "16", "0x10", "3", nullptr},
      {"simd", Simulation, "controller c 5 %\n", 1, "controller body", "16", "0x10", "3", nullptr},
      {"stab", StringTable, "columns %\nA = a\n", 1, "columns", "2", "0x2", "3", "17"},
      {"thp", Movie, "size % 16\ncard 0.1 203060 f0c040\n", 1, "size width", "32", "0x20", "16", "0"},
      {"thp", Movie, "size 16 %\ncard 0.1 203060 f0c040\n", 1, "size height", "32", "0x20", "16", "-16"},
      {"thp", Movie, movie + "fps %\ncard 0.2 203060 f0c040\n", 2, "fps", "16", "0x10", "25", nullptr},
      {"thp", Movie, movie + "quality %\ncard 0.1 203060 f0c040\n", 2, "quality", "16", "0x10", "90", "101"},
      {"thp", Movie, movie + "card % 203060 f0c040\n", 2, "card seconds", "1", "0x1", "2", nullptr},
      {"thp", Movie, movie + "png p.png %\n", 2, "png seconds", "1", "0x1", "2", nullptr},
      {"thp", Movie, movie + "card 0.1 203060 f0c040\ntone % 6000\n", 3, "tone hz", "880", "0x370", "440", nullptr},
      {"thp", Movie, movie + "card 0.1 203060 f0c040\ntone 440 %\n", 3, "tone amplitude", "16", "0x10", "3", nullptr},
  };
  for (const Field& f : fields) {
    // The rows share one loop, so the trace is what tells which format and field a failure belongs
    // to.
    SCOPED_TRACE(std::string(f.format) + " " + f.field);
    std::vector<uint8_t> decimal, hex, other, refused;
    std::string error;
    // These three stop the test on failure, because the comparisons below mean nothing without all
    // three images.
    ASSERT_TRUE(f.compile(With(f.text, f.decimal), &decimal, &error)) << error;
    ASSERT_TRUE(f.compile(With(f.text, f.hex), &hex, &error)) << error;
    ASSERT_TRUE(f.compile(With(f.text, f.other), &other, &error)) << error;
    EXPECT_EQ(hex, decimal) << f.hex << " reads as " << f.decimal;
    // Without this check a reader that ignored the field would pass, since decimal and hex would
    // then give equal images for the wrong reason.
    EXPECT_NE(other, decimal) << "the field is read";
    // Each word defeats a lenient reader in its own way: "1z" begins with a valid digit, "0x" has
    // a prefix but no digits, and "--1" has one sign too many.
    std::vector<std::string> bad = {"1z", "0x", "--1"};
    if (f.outside) bad.push_back(f.outside);
    for (const std::string& b : bad) {
      // Cleared for each word, so that a message left by the previous one cannot satisfy the
      // checks below.
      error.clear();
      EXPECT_FALSE(f.compile(With(f.text, b), &refused, &error)) << b;
      EXPECT_TRUE(NamesLine(error, f.line)) << b << ": " << error;
      EXPECT_NE(error.find(f.field), std::string::npos) << b << ": " << error;
      // Only the number beyond the range has to be called "outside"; the malformed words may be
      // refused in other terms. The comparison is by content, since b is a std::string.
      if (f.outside && b == f.outside) {
        EXPECT_NE(error.find("outside"), std::string::npos) << error;
      }
    }
  }
}

TEST(SourceNumbers, AWordLeftOverAtTheEndOfALineIsRefused) {
  const struct {
    const char* format;
    Compile compile;
    const char* text;
  } cases[] = {
      {"cmes", Collision, "tri 0 0 0  1 0 0  0 0 1 3 16 9\n"},
      {"cmes", Collision, "tri 0 0 0  1 0 0  0 0 1 3 0x10\nposition 0 0 0 1\n"},
      {"set", Set, "grid 1 1 1 1\n"},
      {"set", Set, "flags 0 x10\n"},
      {"actr", Actor, "node root -\nsegment walk - 0 10 5\n"},
      {"font", Font, "scale 2 2\n"},
      {"samp", Sample, "rate 16000 16000\nsilence 10\n"},
      {"sbnk", SoundBank, "sequence q\ntrack 0 255 9\n"},
      {"texr", Texture, "frame fill 4 4 ff0000ff 00\n"},
      {"simd", Simulation, "type 1 2\n"},
      {"stab", StringTable, "columns 2 3\nA = a\n"},
      {"thp", Movie, "size 16 16 16\ncard 0.1 203060 f0c040\n"},
  };
  // Each source is correct apart from its surplus word. "flags 0 x10" stands for a hex number
  // split by a space: 0 alone would be a valid value, so a reader that stopped there would
  // silently take the wrong one.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + ": " + c.text);
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_FALSE(c.compile(c.text, &image, &error));
    EXPECT_TRUE(NamesLine(error, 1) || NamesLine(error, 2)) << error;
    // The wording ties the refusal to the extra word and not to some other complaint about the
    // same line.
    EXPECT_NE(error.find("left over"), std::string::npos) << error;
  }
}

TEST(SourceNumbers, AWorldScriptDecimalBeyondThirtyTwoBitsIsRefused) {
  // The accepted rows hold the lowest 32-bit integer, -2147483648, and a padded hex number;
  // 2147483648 is one above the highest. The last value does not fit in 64 bits either, so it also
  // covers overflow while the digits are being read.
  const struct {
    const char* token;
    bool ok;
    // Null for the accepted rows; it is read only when a refusal is expected.
    const char* says;
  } cases[] = {
      {"0x00000010", true, nullptr},
      {"-2147483648", true, nullptr},
      {"2147483648", false, "'2147483648' is outside the 32-bit integers"},
      {"-99999999999999999999", false, "is outside the 32-bit integers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    WorldScript ws;
    std::string error;
    EXPECT_EQ(ParseWorldScriptSource(std::string("#\nflags ") + c.token + "\n", &ws, &error), c.ok);
    if (!c.ok) {
      EXPECT_NE(error.find("line 2: "), std::string::npos) << error;
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
  }
}

/// Runs a tool of the build; its exit status, its standard error in *err.
int RunTool(const std::string& command, std::string* err) {
  // The log has a fixed name that each run overwrites, so two runs at the same time would mix up
  // their messages.
  const std::string log = "/tmp/qf_source_numbers_tool.log";
  // The command goes through the shell, which sends only standard error to the log; standard
  // output is left alone.
  const int rc = system((command + " 2> " + log).c_str());
  std::vector<uint8_t> bytes;
  ReadFileBytes(log, &bytes);
  err->assign(bytes.begin(), bytes.end());
  unlink(log.c_str());
  // system gives a wait status, not the exit status: on Linux an exit with 1 arrives as 256.
  // WEXITSTATUS has a meaning only after a normal exit, so anything else becomes -1, which also
  // counts as a failure.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(SourceNumbers, TheCollisionMeshAndSetToolsStopNamingTheFileLineAndField) {
  const std::string bin = QF_BINARY_DIR;
  // The good and the bad source of a row differ in one place: the G in 0x1G is no hex digit, and
  // the set's prim line has a 0 too many.
  const struct {
    const char* tool;
    const char* good;
    const char* bad;
    const char* field;
  } cases[] = {
      {"cmesmake", "tri 0 0 0  1 0 0  0 0 1 3 0x10\n", "tri 0 0 0  1 0 0  0 0 1 3 0x1G\n", "line 1: tri flags"},
      {"setmake", "grid 1 1 1\ncell\nprim 4 - - 0x10\n", "grid 1 1 1\ncell\nprim 4 - - 16 0\n", "line 3: prim: '0' left over"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    const std::string src = "/tmp/qf_source_numbers.txt", out = "/tmp/qf_source_numbers.out";
    std::string err;
    // The length comes from strlen, so the terminating zero does not end up in the source file.
    ASSERT_TRUE(WriteFileBytes(src, std::vector<uint8_t>(c.good, c.good + strlen(c.good))));
    // The good source runs first. Its success shows that the tool and both paths work, so the
    // failure that follows can be put down to the bad word.
    EXPECT_EQ(RunTool(bin + "/" + c.tool + " " + out + " " + src, &err), 0) << err;
    ASSERT_TRUE(WriteFileBytes(src, std::vector<uint8_t>(c.bad, c.bad + strlen(c.bad))));
    // Only a status other than 0 is asked for. The output of the good run may still be there, so
    // the existence of the file would prove nothing.
    EXPECT_NE(RunTool(bin + "/" + c.tool + " " + out + " " + src, &err), 0);
    // A crash would also end with a non-zero status; the path and the field in the message show
    // that the tool refused the source on purpose.
    EXPECT_NE(err.find(src), std::string::npos) << err;
    EXPECT_NE(err.find(c.field), std::string::npos) << err;
    // Both names are used again by the next row, so the files are removed to let it start without
    // leftovers.
    unlink(src.c_str());
    unlink(out.c_str());
  }
}

}  // namespace
