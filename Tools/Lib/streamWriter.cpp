// The stream writer (see streamWriter.h). The ADPCM coding is the movie writer's encoder, run over
// each channel whole so that its histories carry across the blocks.
#include "streamWriter.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "thpWriter.h"
#include "toolImage.h"

namespace qftools {

namespace {

// An ADPCM frame is 8 bytes: one header byte and seven bytes holding these 14 samples as nibbles.
const size_t kFrame = 14;
const uint32_t kSector = 2048;

// Expands one channel's coded frames to the samples they stand for, which BuildStream returns in
// decoded. The histories start at zero and run on from frame to frame; fewer than 8 bytes left at
// the end are ignored.
std::vector<int16_t> Decode(const std::vector<uint8_t>& data, const int16_t coef[16]) {
  std::vector<int16_t> out;
  int64_t h1 = 0, h2 = 0;
  for (size_t at = 0; at + 8 <= data.size(); at += 8) {
    const uint8_t ps = data[at];
    const int pred = (ps >> 4) & 7, scale = ps & 15;
    for (size_t i = 0; i < kFrame; ++i) {
      const uint8_t b = data[at + 1 + i / 2];
      int nib = (i & 1) ? (b & 15) : (b >> 4);
      if (nib >= 8) nib -= 16;
      // The coefficients have 11 fraction bits, so the scaled nibble is multiplied by 2048 to
      // match before the shift removes them: nibble 3 at scale 4 with zero histories gives 3 * 16
      // = 48.
      int64_t v = ((int64_t)nib * ((int64_t)1 << scale) * 2048 + coef[pred * 2] * h1 + coef[pred * 2 + 1] * h2) >> 11;
      v = std::max<int64_t>(-32768, std::min<int64_t>(32767, v));
      h2 = h1;
      h1 = v;
      out.push_back((int16_t)v);
    }
  }
  return out;
}

uint32_t RoundSector(uint64_t n) { return (uint32_t)((n + kSector - 1) / kSector * kSector); }

uint32_t FloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

}  // namespace

// Codes the sound, lays the audio out in blocks and then writes the record that describes it. For
// each block number the sub-streams follow one another, and inside a sub-stream's block the
// channels have equal shares, one behind the other. The record leaves here with pak offset 0;
// BuildStreamPackage fills that in once the audio has a place.
bool BuildStream(const StreamDesc& desc, StreamImage* out, std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  const int C = desc.channels, S = desc.subStreams;
  if (C < 1 || C > 2) return fail("a stream has one or two channels");
  if (S < 1 || S > 4 || (int)desc.sound.size() != S) return fail("a stream has 1 to 4 sub-streams, each with sound");
  if (desc.rate <= 0) return fail("the rate must be positive");
  size_t perChannel = 0;
  for (const auto& s : desc.sound) {
    if (s.size() % (size_t)C) return fail("the samples do not divide into the channels");
    // The longest sub-stream sets the length for all; shorter ones end in silence because mono
    // below starts as zeros.
    perChannel = std::max(perChannel, s.size() / (size_t)C);
  }
  if (perChannel == 0) return fail("a stream needs at least one sample");
  const size_t n = (perChannel + kFrame - 1) / kFrame * kFrame;
  // A block is 64 KB per sub-stream when there are several and 128 KB when there is one. A packet
  // is 36 bytes per channel, so a single mono sub-stream has 131072 / 36 = 3640 whole packets to a
  // block.
  const uint32_t b = S > 1 ? 0x10000u : 0x20000u, part = b / (uint32_t)C, bpp = 36u * (uint32_t)C;
  const uint32_t perBlock = b / bpp;
  const size_t channelBytes = n / kFrame * 8;
  const int blocks = (int)((channelBytes + part - 1) / part);
  const size_t lastBytes = channelBytes - (size_t)(blocks - 1) * part;
  // Counts the packets of the last block, rounded up. The cap matters for a full block: 131072
  // bytes would round up to 3641 packets, one more than perBlock.
  const uint32_t rest = std::min<uint32_t>((uint32_t)((lastBytes + 35) / 36), perBlock);
  const uint32_t packets = (uint32_t)(blocks - 1) * perBlock + rest;
  const bool shortLast = rest < perBlock;
  // A short last block is cut to whole sectors. One second of mono at 32000 Hz is padded to 32004
  // samples, coded in 18288 bytes or 508 packets, and gets a tail of 18432 bytes.
  const uint32_t tail = shortLast ? RoundSector((uint64_t)rest * bpp) : b;

  // Code each channel whole.
  std::vector<std::vector<std::vector<uint8_t>>> data(S, std::vector<std::vector<uint8_t>>(C));
  std::vector<std::vector<ThpAdpcmChannel>> state(S, std::vector<ThpAdpcmChannel>(C));
  out->decoded.assign(S, std::vector<std::vector<int16_t>>(C));
  for (int s = 0; s < S; ++s)
    for (int c = 0; c < C; ++c) {
      std::vector<int16_t> mono(n, 0);
      const auto& src = desc.sound[s];
      for (size_t i = 0; i < src.size() / (size_t)C; ++i) mono[i] = src[i * (size_t)C + (size_t)c];
      ThpAdpcmChooseCoefficients(mono.data(), n, 1, state[s][c].coef);
      ThpAdpcmChannel enc = state[s][c];
      ThpAdpcmEncode(mono.data(), n, 1, &enc, &data[s][c]);
      data[s][c].resize(channelBytes, 0);
      out->decoded[s][c] = Decode(data[s][c], state[s][c].coef);
    }

  // The audio.
  std::vector<uint8_t>& audio = out->audio;
  audio.clear();
  for (int k = 0; k < blocks; ++k) {
    const bool last = k == blocks - 1 && shortLast;
    for (int s = 0; s < S; ++s) {
      const size_t base = audio.size();
      audio.resize(base + (last ? tail : b), 0);
      for (int c = 0; c < C; ++c) {
        const size_t from = (size_t)k * part;
        const size_t count = std::min<size_t>(part, channelBytes - from);
        // The second channel starts halfway through the block; in a short last block that is half
        // of the tail, not half of a full block.
        const size_t at = base + (size_t)c * (last ? tail / (uint32_t)C : part);
        memcpy(&audio[at], &data[s][c][from], count);
      }
    }
  }

  // The record.
  const size_t markerSize = desc.longMarkers ? 64 : 8;
  std::vector<uint8_t> body;
  ImageWriter w;
  // The body is written strictly in sequence, so a field added or dropped shifts the ones after
  // it. Offsets stored in it count from the start of the record, including the 32-byte head that
  // ResourceImage puts in front.
  w.Put32((uint32_t)n);
  w.Put32((uint32_t)desc.rate);
  w.Put32(16);
  w.Put32((desc.loop ? 0x1u : 0) | (C == 2 ? 0x2u : 0) | (desc.longMarkers ? 0x200u : 0));
  w.Put32((uint32_t)desc.groupId);
  w.Put32(0);  // package
  w.Put32(0);  // pakOffset
  w.PutZeros(4 + 16);
  for (int i = 0; i < 4; ++i) w.Put32(i < S ? 255u : 0u);  // volume
  w.PutZeros(16);                                         // pan
  w.Put32((uint32_t)S);
  w.Put32(0);  // startPlaybackOffset
  w.Put32((uint32_t)blocks);
  w.PutZeros(20);  // nextBlock .. adpcmPacketsRead
  w.Put32(0);      // type: ADPCM
  w.PutZeros(24);  // loadEvent .. loadsPending
  w.Put32(FloatBits((float)((double)n * 1000.0 / desc.rate)));
  w.Put32((uint32_t)desc.rate);
  w.PutZeros(12);  // flags, callback, context
  w.Put32(0);      // noofMarkers
  w.Put32(0);      // markers
  w.PutZeros(16);  // streamNumber .. nextDecodeWritePos
  w.Put32(packets);
  w.Put32((uint32_t)n);
  const size_t markersAt = astr::kRecordSize;
  w.Put32(desc.markers.empty() ? 0u : (uint32_t)markersAt);
  w.Put32((uint32_t)desc.markers.size());
  w.PutZeros(8);  // cursors
  const size_t headersAt = markersAt + desc.markers.size() * markerSize;
  // Eight header offsets are written for any number of channels, with 0 in unused places. Used
  // ones are numbered s * C + c: channel 1 of stereo sub-stream 1 is header 3, 288 bytes past the
  // first.
  for (int s = 0; s < 4; ++s)
    for (int c = 0; c < 2; ++c)
      w.Put32(s < S && c < C ? (uint32_t)(headersAt + (size_t)(s * C + c) * 96) : 0u);
  for (const StreamMarker& m : desc.markers) {
    w.Put32(FloatBits(m.timeMs));
    w.Put32(StringCRC(m.name));
    if (desc.longMarkers) {
      char name[56] = {};
      strncpy(name, m.name.c_str(), sizeof name - 1);
      w.PutBytes(name, sizeof name);
    }
  }
  for (int s = 0; s < S; ++s)
    for (int c = 0; c < C; ++c) {
      const ThpAdpcmChannel& ch = state[s][c];
      w.Put32((uint32_t)n);
      // Positions count nibbles, 16 to a frame with its header byte: 28 samples take 32 nibbles.
      // The first sample is therefore at 2, and the last nibble at 31.
      w.Put32((uint32_t)(n / kFrame * 16));
      w.Put32((uint32_t)desc.rate);
      w.Put16(desc.loop ? 1 : 0);
      w.Put16(0);
      w.Put32(2);
      w.Put32((uint32_t)(n / kFrame * 16 - 1));
      w.Put32(2);
      for (int i = 0; i < 16; ++i) w.Put16((uint16_t)ch.coef[i]);
      w.Put16(0);
      // The first frame's header byte serves for the start and, three half-words on, for the loop,
      // which also begins at the first sample with zero histories.
      w.Put16(data[s][c][0]);
      w.Put16(0);
      w.Put16(0);
      w.Put16(data[s][c][0]);
      w.Put16(0);
      w.Put16(0);
      w.PutZeros(22);
    }
  body = w.Bytes();
  out->record = ResourceImage((uint16_t)desc.groupId, body);
  out->noofBlocks = blocks;
  return true;
}

void SetStreamPakOffset(std::vector<uint8_t>* record, uint32_t pakOffset) {
  uint8_t* p = record->data() + astr::kPakOffset;
  p[0] = (uint8_t)(pakOffset >> 24);
  p[1] = (uint8_t)(pakOffset >> 16);
  p[2] = (uint8_t)(pakOffset >> 8);
  p[3] = (uint8_t)pakOffset;
}

namespace {

// Runs twice for one package, with zero offsets and then with the found ones. It changes copies of
// the records, so both runs see the same input and make files of the same sizes.
std::vector<uint8_t> Assemble(const std::vector<PackageStream>& streams, bool asArray, const std::vector<PackageFile>& others,
                              const std::vector<uint32_t>& offsets, const std::string& packageName,
                              const PackageOptions& options, std::string* error) {
  std::vector<PackageFile> files = others;
  std::vector<uint8_t> array;
  for (size_t i = 0; i < streams.size(); ++i) {
    std::vector<uint8_t> rec = streams[i].image.record;
    SetStreamPakOffset(&rec, offsets[i]);
    // The record's header carries its name's CRC (the registry's key for an array member).
    const uint32_t crc = StringCRC(streams[i].name);
    rec[12] = (uint8_t)(crc >> 24);
    rec[13] = (uint8_t)(crc >> 16);
    rec[14] = (uint8_t)(crc >> 8);
    rec[15] = (uint8_t)crc;
    if (asArray)
      array.insert(array.end(), rec.begin(), rec.end());
    else
      files.push_back({streams[i].name, rec, {Tag("ASTR")}});
    files.push_back({streams[i].name + ".audio", streams[i].image.audio, {}});
  }
  if (asArray) {
    // Closes the array with a record of full size, zero but for its head, which carries the CRC of
    // the array's name.
    std::vector<uint8_t> end = ResourceImage(0, std::vector<uint8_t>(astr::kRecordSize - 32, 0), 0,
                                             StringCRC("__audiostreamarray__"));
    array.insert(array.end(), end.begin(), end.end());
    files.push_back({"__audiostreamarray__", array, {}});
  }
  return BuildPackage(packageName, files, options, error);
}

// The cast comes before the shift because a byte of 0x80 or more would otherwise be shifted into
// the sign bit of an int.
uint32_t Be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

}  // namespace

// Builds the package once to learn where the audio files land, reads their places from its index
// by the CRC of the name, and builds it again with these in the records. A failed first build
// returns its empty result.
std::vector<uint8_t> BuildStreamPackage(const std::string& packageName, const std::vector<PackageStream>& streams,
                                        bool asArray, const std::vector<PackageFile>& others,
                                        const PackageOptions& options, std::string* error) {
  std::vector<uint32_t> offsets(streams.size(), 0);
  std::vector<uint8_t> first = Assemble(streams, asArray, others, offsets, packageName, options, error);
  if (first.empty()) return first;
  // The records have fixed sizes, so the audio stays where the first build put it.
  const uint32_t noofFiles = Be32(&first[pak::kNoofFiles]);
  // The header gives the index position in units of the value at kPauSize, so the two are
  // multiplied to get bytes.
  const size_t indexAt = (size_t)Be32(&first[pak::kIndexOffset]) * Be32(&first[pak::kPauSize]);
  for (size_t i = 0; i < streams.size(); ++i) {
    const uint32_t crc = StringCRC(streams[i].name + ".audio");
    for (uint32_t k = 0; k < noofFiles; ++k) {
      const uint8_t* e = &first[indexAt + (size_t)k * pak::kEntryBytes];
      if (Be32(e + pak::kEntryCRC) == crc) offsets[i] = Be32(e + pak::kEntryOffset);
    }
  }
  return Assemble(streams, asArray, others, offsets, packageName, options, error);
}

static std::vector<uint8_t> BuildSamplePackage(const std::string& packageName, bool chase, std::string* error) {
  const double kPi = 3.14159265358979323846;
  const int rate = 32000;
  // Music: four bars of a chord sequence, about 20 s, stereo with the voices spread.
  StreamDesc music;
  music.rate = rate;
  music.channels = 2;
  const double chords[4][3] = {{261.63, 329.63, 392.0}, {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63},
                               {196.0, 246.94, 293.66}};
  const size_t bar = (size_t)rate * 5;
  std::vector<int16_t> m;
  for (size_t i = 0; i < 4 * bar; ++i) {
    const double* chord = chords[i / bar];
    const double t = (double)i / rate;
    const double env = 0.6 + 0.4 * cos(2 * kPi * (double)(i % bar) / (double)bar);
    double l = 0, r = 0;
    for (int k = 0; k < 3; ++k) {
      const double v = sin(2 * kPi * chord[k] * t) * env;
      // Voice 0 leans left, voice 2 right and voice 1 sits between; the weights add to 1.7, so a
      // side peaks at 8500 at most.
      l += v * (k == 2 ? 0.3 : 0.7);
      r += v * (k == 0 ? 0.3 : 0.7);
    }
    m.push_back((int16_t)(l * 5000));
    m.push_back((int16_t)(r * 5000));
  }
  music.sound.push_back(m);
  // Speech: three short phrases of a gliding tone, a marker at the start of each.
  StreamDesc speech;
  speech.rate = rate;
  speech.longMarkers = true;
  std::vector<int16_t> sp((size_t)rate * 4, 0);
  for (int phrase = 0; phrase < 3; ++phrase) {
    // Phrases start at 0, 1.3 and 2.6 s and last 1 s, so the last ends at 3.6 s, inside the 4 s
    // buffer.
    const size_t at = (size_t)phrase * rate * 13 / 10;
    for (size_t i = 0; i < (size_t)rate; ++i) {
      const double t = (double)i / rate;
      // The pitch glides from 180 to 300 Hz, as the phase has a term in the square of t, and the
      // second sine fades the phrase in and out.
      sp[at + i] = (int16_t)(sin(2 * kPi * (180 + 60 * t) * t) * sin(kPi * t) * 9000);
    }
    speech.markers.push_back({(float)(at * 1000.0 / rate), "phrase" + std::to_string(phrase + 1)});
  }
  speech.sound.push_back(sp);
  PackageStream ms{"music", {}}, ss{"speech", {}};
  if (!BuildStream(music, &ms.image, error) || !BuildStream(speech, &ss.image, error)) return {};
  std::vector<PackageStream> streams = {ms, ss};
  if (chase) {
    // A second track: a steady 1 kHz tone over A (440 Hz) for 10 s, looping, stereo.
    StreamDesc tone;
    tone.rate = rate;
    tone.channels = 2;
    tone.loop = true;
    std::vector<int16_t> t;
    for (size_t i = 0; i < (size_t)rate * 10; ++i) {
      const double s = (double)i / rate;
      const int16_t v = (int16_t)((sin(2 * kPi * 1000.0 * s) * 0.6 + sin(2 * kPi * 440.0 * s) * 0.4) * 7000);
      t.push_back(v);
      t.push_back(v);
    }
    tone.sound.push_back(t);
    PackageStream cs{"chase", {}};
    if (!BuildStream(tone, &cs.image, error)) return {};
    streams.push_back(cs);
  }
  return BuildStreamPackage(packageName, streams, false, {}, {}, error);
}

std::vector<uint8_t> BuildSampleStreamPackage(const std::string& packageName, std::string* error) {
  return BuildSamplePackage(packageName, false, error);
}

std::vector<uint8_t> BuildSampleMusicPackage(const std::string& packageName, std::string* error) {
  return BuildSamplePackage(packageName, true, error);
}

std::vector<uint8_t> BuildSampleFrontEndMusicPackage(const std::string& packageName, std::string* error) {
  const double kPi = 3.14159265358979323846;
  const int rate = 32000;
  StreamDesc tune;
  tune.rate = rate;
  tune.channels = 2;
  tune.loop = true;
  // Eighth notes of 0.25 s up and down an A minor chord, each note dying away.
  const double notes[8] = {440.0, 523.25, 659.25, 880.0, 659.25, 523.25, 440.0, 329.63};
  const size_t note = (size_t)rate / 4;
  std::vector<int16_t> t;
  for (size_t i = 0; i < (size_t)rate * 8; ++i) {
    const double f = notes[(i / note) % 8];
    // Time restarts with each note, so it begins at phase 0 and undamped; after 0.25 s the factor
    // is exp(-1.5), about 0.22.
    const double s = (double)(i % note) / rate;
    const double v = sin(2 * kPi * f * s) * exp(-6.0 * s);
    t.push_back((int16_t)(v * 6000));
    t.push_back((int16_t)(v * 4000));
  }
  tune.sound.push_back(t);
  PackageStream ts{"mu_frontend.wav", {}};
  if (!BuildStream(tune, &ts.image, error)) return {};
  // The shop's track: the same notes an octave down, four sub-streams of it.
  StreamDesc shopTune = tune;
  shopTune.subStreams = 4;
  std::vector<int16_t> low;
  for (size_t i = 0; i < (size_t)rate * 8; ++i) {
    const double s = (double)(i % note) / rate;
    // Leaving out the factor 2 halves the frequency, which gives the octave: 440 Hz becomes 220
    // Hz.
    const double v = sin(kPi * notes[(i / note) % 8] * s) * exp(-4.0 * s);
    low.push_back((int16_t)(v * 5000));
    low.push_back((int16_t)(v * 5000));
  }
  shopTune.sound.assign(4, low);
  PackageStream shop{"mu_shop.wav", {}};
  if (!BuildStream(shopTune, &shop.image, error)) return {};
  return BuildStreamPackage(packageName, {ts, shop}, false, {}, {}, error);
}

}  // namespace qftools
