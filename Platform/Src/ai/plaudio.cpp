// The host's sound output: an SDL2 audio device in windowed runs, and a capture in memory written
// as a WAV file on request. All final output samples arrive through PLAudioOutput.
#include <string.h>

#include <mutex>
#include <vector>

#include "host/plaudio.h"
#include "host/plhost.h"
#include "sdk/os.h"

#ifdef PL_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

// The lock guards every field here. The functions called from outside take it before touching any
// of them, and OpenDevice and Play rely on PLAudioOutput already holding it.
struct AudioOut {
  std::mutex lock;
  bool capturing = false;
  std::vector<s16> capture;  // interleaved pairs
  u32 captureRate = 0;
#ifdef PL_HAVE_SDL2
  // Never cleared once set, so a host without sound is reported once and not retried at every
  // block.
  bool deviceFailed = false;
  SDL_AudioDeviceID device = 0;
  u32 deviceRate = 0;
#endif
};

// The object is never deleted, so a call made while the program shuts down still finds a valid
// lock.
AudioOut& Out() {
  static AudioOut* o = new AudioOut();
  return *o;
}

#ifdef PL_HAVE_SDL2
// The output is handed over once per poll of the alarms (each retrace), so the device keeps a
// little more than a retrace queued; a queue far ahead means the host's sound clock and the time
// base drifted apart, and the surplus is dropped.
const u32 kMinQueuedMs = 30;
const u32 kPrimeMs = 60;
const u32 kMaxQueuedMs = 250;

bool OpenDevice(AudioOut& o, u32 rate) {
  if (o.device && o.deviceRate == rate) return true;
  if (o.deviceFailed) return false;
  // A change of rate closes the device, with whatever it still had queued, and opens another;
  // SDL's audio subsystem is started only when no device was open.
  if (o.device) {
    SDL_CloseAudioDevice(o.device);
    o.device = 0;
  } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    OSReport("audio: cannot start SDL audio (%s); running without sound\n", SDL_GetError());
    o.deviceFailed = true;
    return false;
  }
  SDL_AudioSpec want;
  // Zeroing leaves the callback null, which is what puts the SDL device in queue mode for
  // SDL_QueueAudio.
  memset(&want, 0, sizeof want);
  want.freq = (int)rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  o.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!o.device) {
    OSReport("audio: cannot open an audio device (%s); running without sound\n", SDL_GetError());
    o.deviceFailed = true;
    return false;
  }
  o.deviceRate = rate;
  SDL_PauseAudioDevice(o.device, 0);
  return true;
}

void Play(AudioOut& o, const s16* pairs, u32 numPairs, u32 rate) {
  if (!OpenDevice(o, rate)) return;
  // A pair takes 4 bytes, so 32000 Hz gives 128 bytes per ms and the queue limits become 3840 and
  // 32000 bytes.
  const u32 bytesPerMs = rate * 4 / 1000;
  const u32 queued = SDL_GetQueuedAudioSize(o.device);
  if (queued > kMaxQueuedMs * bytesPerMs) return;
  if (queued < kMinQueuedMs * bytesPerMs) {
    // Tops a nearly empty queue up to kPrimeMs: at 32000 Hz with 1280 bytes left, 7680 - 1280 =
    // 6400 bytes of silence go in first. The mask keeps whole pairs, so left and right cannot
    // swap.
    std::vector<u8> silence((size_t)(kPrimeMs * bytesPerMs - queued) & ~(size_t)3, 0);
    SDL_QueueAudio(o.device, silence.data(), (Uint32)silence.size());
  }
  SDL_QueueAudio(o.device, pairs, numPairs * 4);
}
#endif

void Le16(u8* p, u32 v) {
  p[0] = (u8)v;
  p[1] = (u8)(v >> 8);
}
void Le32(u8* p, u32 v) {
  Le16(p, v & 0xFFFF);
  Le16(p + 2, v >> 16);
}

}  // namespace

extern "C" {

void PLAudioOutput(const s16* pairs, u32 numPairs, u32 rate) {
  if (!pairs || numPairs == 0) return;
  AudioOut& o = Out();
  std::lock_guard<std::mutex> g(o.lock);
  // Captures the block whether or not a device plays it, so Play dropping a surplus leaves no gap
  // here.
  if (o.capturing) {
    if (o.captureRate == 0) o.captureRate = rate;
    o.capture.insert(o.capture.end(), pairs, pairs + (size_t)numPairs * 2);
  }
#ifdef PL_HAVE_SDL2
  if (!PLHostIsHeadless()) Play(o, pairs, numPairs, rate);
#else
  (void)rate;
#endif
}

void PLAudioStartCapture(void) {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> g(o.lock);
  o.capturing = true;
  o.capture.clear();
  o.captureRate = 0;
}

u32 PLAudioCapturedPairs(void) {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> g(o.lock);
  return (u32)(o.capture.size() / 2);
}

u32 PLAudioCaptureRate(void) {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> g(o.lock);
  return o.captureRate;
}

u32 PLAudioCopyCapture(s16* dest, u32 firstPair, u32 maxPairs) {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> g(o.lock);
  const size_t have = o.capture.size() / 2;
  if (!dest || firstPair >= have) return 0;
  // Cuts the request to what is there: with 10 pairs held, firstPair 8 and maxPairs 5 copy 2.
  const u32 n = (u32)(have - firstPair < maxPairs ? have - firstPair : maxPairs);
  memcpy(dest, o.capture.data() + (size_t)firstPair * 2, (size_t)n * 4);
  return n;
}

int PLAudioStopCapture(const char* name) {
  AudioOut& o = Out();
  std::vector<s16> samples;
  u32 rate;
  {
    std::lock_guard<std::mutex> g(o.lock);
    if (!o.capturing) return 0;
    o.capturing = false;
    // Takes the samples out under the lock, so the slow file work below does not hold up
    // PLAudioOutput.
    samples.swap(o.capture);
    rate = o.captureRate ? o.captureRate : 32000;
  }
  if (!name) return 1;
  const u32 dataBytes = (u32)(samples.size() * 2);
  u8 header[44];
  memcpy(header, "RIFF", 4);
  Le32(header + 4, 36 + dataBytes);
  memcpy(header + 8, "WAVEfmt ", 8);
  Le32(header + 16, 16);
  Le16(header + 20, 1);  // PCM
  Le16(header + 22, 2);
  Le32(header + 24, rate);
  Le32(header + 28, rate * 4);
  Le16(header + 32, 4);
  Le16(header + 34, 16);
  memcpy(header + 36, "data", 4);
  Le32(header + 40, dataBytes);
  std::vector<u8> data(dataBytes);
  for (size_t i = 0; i < samples.size(); ++i) Le16(&data[i * 2], (u16)samples[i]);
  const int fd = PLHostFileCreate(name);
  if (fd < 0) {
    OSReport("audio: cannot create the capture file \"%s\"\n", name);
    return 0;
  }
  const bool ok = PLHostFileWrite(fd, header, sizeof header) == (int)sizeof header &&
                  PLHostFileWrite(fd, data.data(), (int)dataBytes) == (int)dataBytes;
  // The close comes first in the test so that the file is closed even after a failed write.
  return PLHostFileClose(fd) == 0 && ok ? 1 : 0;
}

}  // extern "C"
