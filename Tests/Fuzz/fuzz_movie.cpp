// Movies: a THP file on the disc opened by the player (header and component records), then its first
// frames read as the player's reader does and each component decoded (video into the planes, sound
// into pairs).
#define QF_FUZZ_SETUP
#include "bDisplay/thpPlayer.h"
#include "fuzzSupport.h"
#include "sdk/thp.h"
#include "thpWriter.h"

namespace {

u32 Be32(const uint8_t* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }

std::vector<uint8_t> Movie(int frames, int w, int h, bool withSound) {
  std::vector<qftools::ThpImage> pictures;
  for (int i = 0; i < frames; ++i) {
    qftools::ThpImage p;
    p.width = w;
    p.height = h;
    for (int k = 0; k < w * h; ++k) p.rgb.insert(p.rgb.end(), {(uint8_t)(k * 3 + i), (uint8_t)(k + 40 * i), 90});
    pictures.push_back(p);
  }
  qftools::ThpSound sound;
  sound.channels = 2;
  sound.rate = 32000;
  for (int k = 0; k < frames * 32000 / 25 * 2; ++k) sound.samples.push_back((int16_t)((k * 37) % 2000 - 1000));
  std::vector<uint8_t> file;
  std::string error;
  qftools::MakeThp(pictures, 25.0f, 80, withSound ? &sound : nullptr, &file, &error);
  return file;
}

// The frames the reader would read: each frame's header holds the next frame's size, then one size per
// component, then the components.
void DecodeFirstFrames(const uint8_t* data, size_t size) {
  THPVideoInfo video;
  THPAudioInfo audio;
  if (!THPPlayerGetVideoInfo(&video)) return;
  const bool sound = THPPlayerGetAudioInfo(&audio) && audio.sndChannels;
  if (size < 48 || (u64)video.xSize * video.ySize > 1024u * 1024u) return;
  u32 at = Be32(data + 40), frameSize = Be32(data + 24);
  const u32 compInfo = Be32(data + 32);
  if (compInfo + 4 > size) return;
  const u32 components = Be32(data + compInfo);
  if (components > 16 || compInfo + 4 + 16 > size) return;
  std::vector<u8> y(video.xSize * video.ySize), u(y.size() / 4 + 1), v(y.size() / 4 + 1);
  std::vector<s16> pairs(2 * 8192);
  for (int frame = 0; frame < 2; ++frame) {
    const u64 headBytes = 8 + 4ull * components;
    if ((u64)at + headBytes > size || frameSize < headBytes || (u64)at + frameSize > size) return;
    const u32 next = Be32(data + at);
    u64 comp = at + headBytes;
    for (u32 c = 0; c < components; ++c) {
      const u32 bytes = Be32(data + at + 8 + 4 * c);
      if (comp + bytes > (u64)at + frameSize) return;
      const u8 type = data[compInfo + 4 + c];
      if (type == 0)
        THPVideoDecode(data + comp, y.data(), u.data(), v.data(), nullptr, bytes, video.xSize, video.ySize);
      else if (type == 1 && sound)
        THPAudioDecode(pairs.data(), data + comp, 0, bytes, audio.sndChannels, 8192);
      comp += bytes;
    }
    at += frameSize;
    frameSize = next;
  }
}

}  // namespace

void QfFuzzSetUp() {
  if (!THPPlayerInit(THP_MODE_ALONE)) qffuzz::Fail("the movie player does not start");
}

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("silent", Movie(2, 16, 16, false));
  seeds.Add("sound", Movie(2, 32, 16, true));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  if (!qffuzz::PutOnDisc("fuzz.thp", data, size)) return;
  if (!THPPlayerOpen("fuzz.thp", 0)) return;
  DecodeFirstFrames(data, size);
  THPPlayerClose();
}
