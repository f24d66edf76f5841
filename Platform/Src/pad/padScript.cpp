// The input script's reader (the format is described in host/plpad.h). A bad line is reported with
// its number and the whole script refused, so a typing error never turns into a silent run with
// other input than the one meant.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include "padInternal.h"
#include "sdk/si.h"

namespace plpad {
namespace {

// A bare word and the pad bit it adds. Lookups ignore case, so "start" and "START" are the same
// word.
struct WordBit {
  const char* word;
  u16 bit;
};

// L and R are missing because their bare form must also set the analog trigger, which a single bit
// can't express; Word handles them after this table.
const WordBit kButtons[] = {
    {"A", PAD_BUTTON_A},         {"B", PAD_BUTTON_B},         {"X", PAD_BUTTON_X},
    {"Y", PAD_BUTTON_Y},         {"Z", PAD_TRIGGER_Z},        {"START", PAD_BUTTON_START},
    {"LEFT", PAD_BUTTON_LEFT},   {"RIGHT", PAD_BUTTON_RIGHT}, {"UP", PAD_BUTTON_UP},
    {"DOWN", PAD_BUTTON_DOWN},
};

struct WordDevice {
  const char* word;
  u32 device;
};

// The values are stored as they are in PortInput::device, which SIProbe hands back as its answer.
// "none" therefore makes a port answer just like a channel out of range.
const WordDevice kDevices[] = {
    {"standard", SI_GC_CONTROLLER}, {"wavebird", SI_GC_WAVEBIRD},  {"receiver", SI_GC_RECEIVER},
    {"gba", SI_GBA},                {"n64", SI_N64_CONTROLLER},    {"mic", SI_N64_MIC},
    {"keyboard", SI_N64_KEYBOARD},  {"mouse", SI_N64_MOUSE},       {"unknown", SI_ERROR_UNKNOWN},
    {"none", SI_ERROR_NO_RESPONSE},
};

// Reads the words of one script line. A fault is reported at once and remembered, but reading may
// go on, so one pass can report several faults; the caller must ask ok() before it uses the line.
class LineReader {
 public:
  LineReader(const char* name, int number) : name_(name), number_(number) {}

  void Fault(const char* what, const std::string& word) {
    fprintf(stderr, "input script %s:%d: %s '%s'\n", name_, number_, what, word.c_str());
    ok_ = false;
  }
  bool ok() const { return ok_; }

  // A whole decimal number within [lo, hi]; false (reported) otherwise.
  bool Number(const std::string& text, long long lo, long long hi, long long* out, const std::string& word) {
    // Twelve characters leave room for the largest frame number, 4294967295, and keep the value
    // far inside long long.
    if (text.empty() || text.size() > 12) {
      Fault("bad number in", word);
      return false;
    }
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(text.c_str(), &end, 10);
    // A nonzero *end means characters were left over, so "12x" is refused instead of being read as
    // 12; end still at the start means there were no digits.
    if (errno || *end || end == text.c_str()) {
      Fault("bad number in", word);
      return false;
    }
    if (v < lo || v > hi) {
      Fault("number out of range in", word);
      return false;
    }
    *out = v;
    return true;
  }

  // "x,y" with each within [lo, hi].
  bool Pair(const std::string& text, long long lo, long long hi, s8* x, s8* y, const std::string& word) {
    // Only the first comma splits. In "1,2,3" the second part is "2,3", which Number then refuses.
    size_t comma = text.find(',');
    if (comma == std::string::npos) {
      Fault("expected x,y in", word);
      return false;
    }
    long long a, b;
    // Both halves are read before either is stored, so a bad pair changes neither axis. The
    // callers' limits of -128 to 127 keep the casts to s8 lossless.
    if (!Number(text.substr(0, comma), lo, hi, &a, word) || !Number(text.substr(comma + 1), lo, hi, &b, word))
      return false;
    *x = (s8)a;
    *y = (s8)b;
    return true;
  }

  // Accepts "5" (one frame), "5-9" and "5-" (no end). A leading dash leaves the first number
  // empty, so "-5" is a fault.
  bool Frames(const std::string& word, ScriptLine* line) {
    size_t dash = word.find('-');
    long long first, last;
    if (dash == std::string::npos) {
      if (!Number(word, 0, 0xFFFFFFFFll, &first, word)) return false;
      last = first;
    } else {
      if (!Number(word.substr(0, dash), 0, 0xFFFFFFFFll, &first, word)) return false;
      // Nothing after the dash: the range runs to the highest u32 frame.
      if (dash + 1 == word.size()) {
        last = 0xFFFFFFFFll;
      } else if (!Number(word.substr(dash + 1), 0, 0xFFFFFFFFll, &last, word)) {
        return false;
      }
      if (last < first) {
        Fault("range ends before it starts:", word);
        return false;
      }
    }
    line->first = (u32)first;
    line->last = (u32)last;
    return true;
  }

  // Handles one word after the frame range, either bare or key=value. Buttons add up within a
  // line, while a repeated key replaces the earlier value. A flag in sets is raised only once its
  // value has been read, so ApplyScript can tell an explicit zero from a value not given.
  void Word(const std::string& word, ScriptLine* line) {
    size_t eq = word.find('=');
    std::string key = word.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
    PortInput& in = line->in;
    long long v;
    if (eq == std::string::npos) {
      for (const WordBit& b : kButtons) {
        if (!strcasecmp(key.c_str(), b.word)) {
          in.button |= b.bit;
          return;
        }
      }
      // Bare L is a full press, button bit and analog 255 together. "L=200" sets only the analog
      // value and leaves the button up.
      if (!strcasecmp(key.c_str(), "L")) {
        in.button |= PAD_TRIGGER_L;
        in.triggerLeft = 255;
        line->sets |= ScriptLine::kTriggerL;
        return;
      }
      if (!strcasecmp(key.c_str(), "R")) {
        in.button |= PAD_TRIGGER_R;
        in.triggerRight = 255;
        line->sets |= ScriptLine::kTriggerR;
        return;
      }
      Fault("unknown word", word);
      return;
    }
    if (!strcasecmp(key.c_str(), "pad")) {
      // The port belongs to the whole line, so pad= may stand before or after the words it
      // affects. Without it the line drives port 0. This range check is what lets ApplyScript
      // index ports directly.
      if (Number(value, 0, PAD_MAX_CONTROLLERS - 1, &v, word)) line->port = (int)v;
    } else if (!strcasecmp(key.c_str(), "stick")) {
      if (Pair(value, -128, 127, &in.stickX, &in.stickY, word)) line->sets |= ScriptLine::kStick;
    } else if (!strcasecmp(key.c_str(), "cstick")) {
      if (Pair(value, -128, 127, &in.substickX, &in.substickY, word)) line->sets |= ScriptLine::kSubstick;
    } else if (!strcasecmp(key.c_str(), "L")) {
      if (Number(value, 0, 255, &v, word)) {
        in.triggerLeft = (u8)v;
        line->sets |= ScriptLine::kTriggerL;
      }
    } else if (!strcasecmp(key.c_str(), "R")) {
      if (Number(value, 0, 255, &v, word)) {
        in.triggerRight = (u8)v;
        line->sets |= ScriptLine::kTriggerR;
      }
    } else if (!strcasecmp(key.c_str(), "analogA")) {
      if (Number(value, 0, 255, &v, word)) {
        in.analogA = (u8)v;
        line->sets |= ScriptLine::kAnalogA;
      }
    } else if (!strcasecmp(key.c_str(), "analogB")) {
      if (Number(value, 0, 255, &v, word)) {
        in.analogB = (u8)v;
        line->sets |= ScriptLine::kAnalogB;
      }
    } else if (!strcasecmp(key.c_str(), "device")) {
      for (const WordDevice& d : kDevices) {
        if (!strcasecmp(value.c_str(), d.word)) {
          in.device = d.device;
          line->sets |= ScriptLine::kDevice;
          return;
        }
      }
      Fault("unknown device in", word);
    } else if (!strcasecmp(key.c_str(), "error")) {
      if (!strcasecmp(value.c_str(), "notready")) {
        in.err = PAD_ERR_NOT_READY;
      } else if (!strcasecmp(value.c_str(), "transfer")) {
        in.err = PAD_ERR_TRANSFER;
      } else {
        Fault("unknown error in", word);
        return;
      }
      line->sets |= ScriptLine::kError;
    } else {
      Fault("unknown word", word);
    }
  }

 private:
  const char* name_;
  int number_;
  bool ok_ = true;
};

// The carriage return counts as space so that files with CRLF line ends read the same; the newline
// never gets here, since rows are split at it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Good lines are appended to the vector, but a refusal empties it entirely, including anything it
// held before the call. An empty text is a valid script with no lines.
bool ParseScript(const std::string& text, const char* name, std::vector<ScriptLine>* lines) {
  if (!name) name = "script";
  bool ok = true;
  int number = 0;
  size_t pos = 0;
  // With <=, a text ending in a newline gives one last empty row, which is skipped; pos then
  // becomes size + 1 and ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    size_t hash = row.find('#');
    if (hash != std::string::npos) row.resize(hash);

    std::vector<std::string> words;
    size_t i = 0;
    while (i < row.size()) {
      while (i < row.size() && IsSpace(row[i])) ++i;
      size_t start = i;
      while (i < row.size() && !IsSpace(row[i])) ++i;
      if (i > start) words.push_back(row.substr(start, i - start));
    }
    // The number has already been counted, so blank and comment rows keep the reported line
    // numbers true to the file.
    if (words.empty()) continue;

    LineReader reader(name, number);
    ScriptLine line;
    // When the frame range is bad, the other words are not looked at.
    if (reader.Frames(words[0], &line)) {
      for (size_t w = 1; w < words.size(); ++w) reader.Word(words[w], &line);
    }
    if (reader.ok()) {
      lines->push_back(line);
    } else {
      // Reading continues, so faults in later lines are reported too.
      ok = false;
    }
  }
  if (!ok) {
    fprintf(stderr, "input script %s refused\n", name);
    lines->clear();
  }
  return ok;
}

// Changes only what the covering lines give, so the caller must fill ports with their starting
// state first. Where lines overlap, the later one wins: after "0- stick=50,0" and "10-20
// stick=0,0", the stick is centred on frames 10 to 20 and back at 50 on frame 21.
void ApplyScript(const std::vector<ScriptLine>& lines, u32 frame, PortInput ports[PAD_MAX_CONTROLLERS]) {
  for (const ScriptLine& line : lines) {
    if (frame < line.first || frame > line.last) continue;
    PortInput& p = ports[line.port];
    const PortInput& in = line.in;
    // Buttons have no flag in sets and are merged, so a later line can add a press but not release
    // one.
    p.button |= in.button;
    if (line.sets & ScriptLine::kStick) {
      p.stickX = in.stickX;
      p.stickY = in.stickY;
    }
    if (line.sets & ScriptLine::kSubstick) {
      p.substickX = in.substickX;
      p.substickY = in.substickY;
    }
    if (line.sets & ScriptLine::kTriggerL) p.triggerLeft = in.triggerLeft;
    if (line.sets & ScriptLine::kTriggerR) p.triggerRight = in.triggerRight;
    if (line.sets & ScriptLine::kAnalogA) p.analogA = in.analogA;
    if (line.sets & ScriptLine::kAnalogB) p.analogB = in.analogB;
    if (line.sets & ScriptLine::kDevice) p.device = in.device;
    if (line.sets & ScriptLine::kError) p.err = in.err;
  }
}

}  // namespace plpad
