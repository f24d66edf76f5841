// The THP file layout: header, component list and records, frame-offset table, frames.
#include "thpWriter.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "toolImage.h"

namespace qftools {

namespace {

const uint32_t kVersion = 0x00011000;  // 1.1
const size_t kHeaderSize = 48;
const uint8_t kVideoComp = 0, kAudioComp = 1, kNoComp = 255;

uint32_t FloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

// The first sample of frame f: frames carry the sound in step with the picture.
size_t FirstSampleOf(size_t frame, int rate, float frameRate) {
  return (size_t)floor((double)frame * rate / (double)frameRate + 1e-9);
}

void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

}  // namespace

bool BuildThp(const ThpMovie& movie, std::vector<uint8_t>* file, std::string* error) {
  const size_t numFrames = movie.video.size();
  if (numFrames == 0) {
    *error = "a movie needs at least one frame";
    return false;
  }
  if (movie.width <= 0 || movie.height <= 0 || movie.width % 16 || movie.height % 16) {
    *error = "movie size must be a nonzero multiple of 16";
    return false;
  }
  if (!(movie.frameRate > 0.0f) || movie.frameRate > 120.0f) {
    *error = "frame rate must be above 0 and at most 120";
    return false;
  }
  const ThpSound* sound = movie.sound;
  if (sound && (sound->channels < 1 || sound->channels > 2 || sound->rate <= 0)) {
    *error = "sound must have 1 or 2 channels and a rate";
    return false;
  }

  // The sound, cut or padded with silence to the length of the frames.
  std::vector<int16_t> pcm;
  ThpAdpcmChannel state[2];
  size_t totalSamples = 0;
  if (sound) {
    totalSamples = FirstSampleOf(numFrames, sound->rate, movie.frameRate);
    pcm.assign(totalSamples * (size_t)sound->channels, 0);
    const size_t have = std::min(pcm.size(), sound->samples.size());
    std::copy(sound->samples.begin(), sound->samples.begin() + (ptrdiff_t)have, pcm.begin());
    for (int c = 0; c < sound->channels; ++c)
      ThpAdpcmChooseCoefficients(pcm.data() + c, totalSamples, (size_t)sound->channels, state[c].coef);
  }

  // Frame bodies first: their sizes go into their neighbours and the tables.
  const size_t numComponents = sound ? 2 : 1;
  std::vector<std::vector<uint8_t>> frames(numFrames);
  uint32_t audioMaxSamples = 0;
  for (size_t f = 0; f < numFrames; ++f) {
    const std::vector<uint8_t>& video = movie.video[f];
    if (video.empty()) {
      *error = "frame " + std::to_string(f) + " has no picture";
      return false;
    }
    std::vector<uint8_t> audio;
    if (sound) {
      const size_t first = FirstSampleOf(f, sound->rate, movie.frameRate);
      const size_t count = FirstSampleOf(f + 1, sound->rate, movie.frameRate) - first;
      ThpAudioTrack(pcm.data() + first * (size_t)sound->channels, count, sound->channels, state, &audio);
      audioMaxSamples = std::max(audioMaxSamples, (uint32_t)count);
    }
    ImageWriter w;
    w.Put32(0);  // next frame's size, set below
    w.Put32(0);  // previous frame's size, set below
    w.Put32((uint32_t)video.size());
    if (sound) w.Put32((uint32_t)audio.size());
    w.PutBytes(video.data(), video.size());
    if (sound) w.PutBytes(audio.data(), audio.size());
    // Frames are whole 32-byte units, as the console's disc reads want them.
    w.Align(32);
    frames[f] = std::move(w.Bytes());
  }
  auto sizeOf = [&](size_t f) { return (uint32_t)frames[f].size(); };
  // The last frame's next size is the first frame's and the first frame's previous size the last
  // frame's, so that a looping player goes round without a special case.
  for (size_t f = 0; f < numFrames; ++f) {
    PutBe32(frames[f].data(), sizeOf((f + 1) % numFrames));
    PutBe32(frames[f].data() + 4, sizeOf((f + numFrames - 1) % numFrames));
  }

  uint32_t bufSize = 0;
  uint64_t movieDataSize = 0;
  for (size_t f = 0; f < numFrames; ++f) {
    bufSize = std::max(bufSize, sizeOf(f));
    movieDataSize += sizeOf(f);
  }
  if (movieDataSize > 0xFFFFFFFFull - 0x10000) {
    *error = "movie too large";
    return false;
  }

  ImageWriter w;
  w.PutZeros(kHeaderSize);
  const size_t compInfoOffset = w.Size();
  w.Put32((uint32_t)numComponents);
  for (size_t i = 0; i < 16; ++i) w.Put8(i == 0 ? kVideoComp : (i == 1 && sound) ? kAudioComp : kNoComp);
  w.Put32((uint32_t)movie.width);
  w.Put32((uint32_t)movie.height);
  w.Put32(0);  // not interlaced
  if (sound) {
    w.Put32((uint32_t)sound->channels);
    w.Put32((uint32_t)sound->rate);
    w.Put32((uint32_t)totalSamples);
    w.Put32(1);  // one track
  }
  w.Align(32);
  // Entry f: where frame f ends, counted from the first frame's start.
  const size_t offsetTableOffset = w.Size();
  uint32_t end = 0;
  for (size_t f = 0; f < numFrames; ++f) {
    end += sizeOf(f);
    w.Put32(end);
  }
  w.Align(32);
  const size_t movieDataOffset = w.Size();
  size_t finalFrameOffset = movieDataOffset;
  for (size_t f = 0; f < numFrames; ++f) {
    finalFrameOffset = w.Size();
    w.PutBytes(frames[f].data(), frames[f].size());
  }

  std::vector<uint8_t>& out = w.Bytes();
  memcpy(out.data(), "THP\0", 4);
  w.Set32(4, kVersion);
  w.Set32(8, bufSize);
  w.Set32(12, audioMaxSamples);
  w.Set32(16, FloatBits(movie.frameRate));
  w.Set32(20, (uint32_t)numFrames);
  w.Set32(24, sizeOf(0));
  w.Set32(28, (uint32_t)movieDataSize);
  w.Set32(32, (uint32_t)compInfoOffset);
  w.Set32(36, (uint32_t)offsetTableOffset);
  w.Set32(40, (uint32_t)movieDataOffset);
  w.Set32(44, (uint32_t)finalFrameOffset);
  file->swap(out);
  return true;
}

bool MakeThp(const std::vector<ThpImage>& frames, float frameRate, int quality, const ThpSound* sound,
             std::vector<uint8_t>* file, std::string* error) {
  if (frames.empty()) {
    *error = "a movie needs at least one frame";
    return false;
  }
  ThpMovie movie;
  movie.width = frames[0].width;
  movie.height = frames[0].height;
  movie.frameRate = frameRate;
  movie.sound = sound;
  movie.video.resize(frames.size());
  for (size_t f = 0; f < frames.size(); ++f) {
    if (frames[f].width != movie.width || frames[f].height != movie.height) {
      *error = "frame " + std::to_string(f) + " differs in size from the first";
      return false;
    }
    if (!EncodeThpVideo(frames[f], quality, &movie.video[f], error)) return false;
  }
  return BuildThp(movie, file, error);
}

}  // namespace qftools
