// Writer of THP movies (version 1.1): pictures as baseline 4:2:0 JPEG stored without byte stuffing,
// sound as the console's 4-bit ADPCM, laid out as the movie player reads them: a 48-byte header, the
// component list with one record per component, the frame-offset table, then the frames, each with
// the next and previous frame's sizes and its components' sizes in front of its data. The last
// frame's next-frame size is the first frame's size, so a player may loop the movie.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace qftools {

/// An image as 8-bit RGB rows.
struct ThpImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

/// Sound as interleaved 16-bit samples.
struct ThpSound {
  int channels = 0;  // 1 or 2
  int rate = 0;      // samples per second
  std::vector<int16_t> samples;
  size_t Frames() const { return channels > 0 ? samples.size() / (size_t)channels : 0; }
};

// --- Sources ---------------------------------------------------------------------------------------

/// Reads a PNG as RGB (grey and palettes expanded, alpha dropped). False with *error set.
bool ReadPngRgb(const std::string& path, ThpImage* image, std::string* error);
/// Parses a WAV file of 16-bit PCM with 1 or 2 channels. False with *error set.
bool ParseWav(const std::vector<uint8_t>& bytes, ThpSound* sound, std::string* error);
bool ReadWav(const std::string& path, ThpSound* sound, std::string* error);
/// The sound at another rate, by linear interpolation (a copy when the rate is the same).
ThpSound ResampleSound(const ThpSound& sound, int rate);

// --- Pictures ------------------------------------------------------------------------------------------

/// Encodes an image (width and height multiples of 16) as a standard baseline JPEG with 4:2:0
/// sampling at quality 1 to 100. False with *error set.
bool EncodeJpeg420(const ThpImage& image, int quality, std::vector<uint8_t>* jpeg, std::string* error);
/// Converts a standard baseline 4:2:0 JPEG without restart interval into a THP video component: the
/// tables and frame header kept (application and comment segments dropped), the scan with its
/// stuffing removed (each FF 00 becomes FF), then EOI. False with *error set for other JPEGs.
bool JpegToThpVideo(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>* component, std::string* error);
/// EncodeJpeg420 then JpegToThpVideo.
bool EncodeThpVideo(const ThpImage& image, int quality, std::vector<uint8_t>* component, std::string* error);

// --- Sound ------------------------------------------------------------------------------------------------

/// One channel's ADPCM coding state: the 8 predictor coefficient pairs and the two latest decoded
/// samples (yn1 the most recent).
struct ThpAdpcmChannel {
  int16_t coef[16] = {};
  int16_t yn1 = 0;
  int16_t yn2 = 0;
};

/// Chooses the 8 coefficient pairs for a channel (count samples, stride apart).
void ThpAdpcmChooseCoefficients(const int16_t* samples, size_t count, size_t stride, int16_t coef[16]);
/// Bytes of ADPCM data for count samples: 8 per 14, the last frame short.
size_t ThpAdpcmPackedSize(size_t count);
/// Encodes count samples (stride apart), continuing from the channel's history, and appends the
/// frames to out; the history then holds the last two decoded samples.
void ThpAdpcmEncode(const int16_t* samples, size_t count, size_t stride, ThpAdpcmChannel* channel,
                    std::vector<uint8_t>* out);
/// Appends one audio track of count sample frames of interleaved sound: the header (channel size,
/// sample count, each channel's coefficients, then each channel's yn1 and yn2) and each channel's
/// data. The channels' histories carry on, so consecutive tracks continue the sound.
void ThpAudioTrack(const int16_t* samples, size_t count, int channels, ThpAdpcmChannel* state,
                   std::vector<uint8_t>* out);

// --- Movies ------------------------------------------------------------------------------------------------

struct ThpMovie {
  int width = 0;   // a multiple of 16
  int height = 0;  // a multiple of 16
  float frameRate = 30.0f;
  std::vector<std::vector<uint8_t>> video;  // one THP video component per frame
  const ThpSound* sound = nullptr;  // optional; cut or padded with silence to the frames' length
};

/// Lays the movie out as a THP file. Frame f carries the sound samples from
/// floor(f x rate / frameRate) up to those of frame f + 1. False with *error set.
bool BuildThp(const ThpMovie& movie, std::vector<uint8_t>* file, std::string* error);
/// Encodes the images (all of one size) at the quality and builds the file.
bool MakeThp(const std::vector<ThpImage>& frames, float frameRate, int quality, const ThpSound* sound,
             std::vector<uint8_t>* file, std::string* error);

}  // namespace qftools
