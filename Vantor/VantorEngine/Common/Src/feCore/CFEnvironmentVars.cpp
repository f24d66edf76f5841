// Engine variables.
#include "feCore/CFEnvironmentVars.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"

// Holds named text variables, usually filled from the command line, and derives the start-up heap
// size and flags from them. ForEachWord turns the arguments into single words, SplitWord cuts them
// into name and value, and SetVar stores them in a growing table. The feGetVar functions look
// names up through feEnvVars and fall back to a default when it is null.
// GetInitInfoFromCommandLine reads the table first and then walks the command line again, so
// fFromCommandLine has to fill the table beforehand for the first step to see those values.
CFEnvironmentVars* feEnvVars = nullptr;
unsigned int feHeapSize = 20480;
unsigned int feInitFlags = 0x80000204u;

namespace {

const unsigned char kWordSeparator = 149;  // several words packed into one argument

// Joins a quoted value that the host split at spaces: from argument i on, appends the following
// arguments (one space before each) until one holding a double quote has been appended. Returns
// the index of the last argument used, or -1 when the joined text does not fit the buffer.
int JoinArgument(char** argv, int argc, int i, char* work) {
  size_t len = strlen(argv[i]);
  if (len >= FE_ENVVAR_WORKBUFFER) return -1;
  memcpy(work, argv[i], len + 1);
  const char* q = strchr(work, '"');
  // Joining starts only when the argument holds a single quote mark; a value opened and closed in
  // one argument is complete already. The arguments name="a and b" become name="a b".
  if (q && !strchr(q + 1, '"')) {
    while (i + 1 < argc) {
      ++i;
      size_t add = strlen(argv[i]);
      // The extra 1 is the space, and the >= leaves room for the terminating zero.
      if (len + 1 + add >= FE_ENVVAR_WORKBUFFER) return -1;
      work[len++] = ' ';
      memcpy(work + len, argv[i], add + 1);
      len += add;
      if (strchr(argv[i], '"')) break;
    }
  }
  return i;
}

// Splits one word at its first '=' into name and value, removing the quotes of a quoted value.
// Returns 0 when there is no '='.
int SplitWord(char* word, char** name, char** value) {
  // The word is cut in place, so name and value point into the caller's buffer. Without a '=' the
  // word is left unchanged, and callers can still use it whole.
  char* eq = strchr(word, '=');
  if (!eq) return 0;
  *eq = 0;
  *name = word;
  char* v = eq + 1;
  size_t vl = strlen(v);
  // The length test keeps a value made of one lone quote from being taken as both the opening and
  // the closing one.
  if (vl >= 2 && v[0] == '"' && v[vl - 1] == '"') {
    v[vl - 1] = 0;
    ++v;
  }
  *value = v;
  return 1;
}

// Calls fn(word) for each word of each argument, after joining quoted values and splitting at the
// word separator.
template <typename Fn>
void ForEachWord(Fn fn, int logWords) {
  int argc;
  char** argv;
  bkGetCommandLine(&argc, &argv);
  // The buffer is reused for each argument, so fn must copy any text it wants to keep, as SetVar
  // does.
  char work[FE_ENVVAR_WORKBUFFER];
  for (int i = 0; i < argc; ++i) {
    int first = i;
    int last = JoinArgument(argv, argc, i, work);
    if (last < 0) {
      bkPrintf("CFEnvironmentVars: argument %d is too long (at most %d characters), ignored\n", first,
               FE_ENVVAR_WORKBUFFER - 1);
      continue;
    }
    // Moves past the arguments that were joined on, so they are not handled again as words of
    // their own.
    i = last;
    char* word = work;
    for (;;) {
      char* sep = strchr(word, (char)kWordSeparator);
      if (sep) *sep = 0;
      if (logWords) bkPrintf("%d: %s\n", first, word);
      fn(word);
      if (!sep) break;
      word = sep + 1;
    }
  }
}

int IsTrue(const char* v) { return !strcasecmp(v, "TRUE") || !strcasecmp(v, "1"); }

}  // namespace

CFEnvironmentVars::CFEnvironmentVars() : index(nullptr), indexSize(0), indexMax(0) {}

CFEnvironmentVars::~CFEnvironmentVars() { Free(); }

// Without exclusive a new entry is added even if the name exists. A plain lookup finds the oldest
// entry, so the first setting wins, and later ones are reached through FindVar's counter. With
// exclusive the oldest entry is overwritten instead.
void CFEnvironmentVars::SetVar(const char* varName, const char* varVal, int exclusive) {
  if (!varName) return;
  if (strlen(varName) >= FE_ENVVAR_NAME) {
    bkPrintf("CFEnvironmentVars::SetVar: variable name '%.32s...' is too long (at most %d characters), ignored\n",
             varName, FE_ENVVAR_NAME - 1);
    return;
  }
  TFEnvironmentVar* var = exclusive ? FindVar(varName, nullptr) : nullptr;
  if (var) {
    if (var->longVal) bkHeapFree(var->longVal);
    // FindVarVal prefers longVal, so a stale pointer here would hide a new short value.
    var->longVal = nullptr;
  } else {
    if (indexSize == indexMax) {
      int newMax = indexMax + 256;
      // Growing may move the table, so pointers from FindVar, and short values from FindVarVal,
      // must not be kept across a SetVar.
      void* grown = bkHeapRealloc(index, (unsigned int)(newMax * sizeof(TFEnvironmentVar)));
      if (!grown) return;
      index = (TFEnvironmentVar*)grown;
      indexMax = newMax;
    }
    var = &index[indexSize++];
    var->nameCrc = bkStringLwrCRC(varName, 0);
    strcpy(var->name, varName);
    var->longVal = nullptr;
  }
  // A variable set without a value exists with empty text, so FindVarVal returns an empty string
  // for it and null for an unknown name.
  var->shortVal[0] = 0;
  if (!varVal) return;
  size_t len = strlen(varVal);
  if (len < FE_ENVVAR_SHORT) {
    memcpy(var->shortVal, varVal, len + 1);
    return;
  }
  var->longVal = (char*)bkHeapAlloc((unsigned int)len + 1, "File", 0, 0x200D);
  if (var->longVal) memcpy(var->longVal, varVal, len + 1);
}

void CFEnvironmentVars::SetNumericVar(const char* varName, int varVal, int exclusive) {
  char text[16];
  snprintf(text, sizeof text, "%d", varVal);
  SetVar(varName, text, exclusive);
}

// Names are matched by the CRC of their lower-case form, so case doesn't matter. The counter makes
// repeated lookups possible: with matches at 2 and 5, a counter of 0 becomes 3, then 6, and the
// next call returns null.
TFEnvironmentVar* CFEnvironmentVars::FindVar(const char* varName, int* counter) {
  unsigned int crc = bkStringLwrCRC(varName, 0);
  int start = counter ? *counter : 0;
  if (start < 0) start = 0;
  for (int i = start; i < indexSize; ++i) {
    if (index[i].nameCrc == crc) {
      if (counter) *counter = i + 1;
      return &index[i];
    }
  }
  return nullptr;
}

const char* CFEnvironmentVars::FindVarVal(const char* varName, int* counter) {
  TFEnvironmentVar* var = FindVar(varName, counter);
  if (!var) return nullptr;
  return var->longVal ? var->longVal : var->shortVal;
}

void CFEnvironmentVars::fFromCommandLine() {
  ForEachWord(
      [this](char* word) {
        char *name, *value;
        if (SplitWord(word, &name, &value))
          SetVar(name, value, 0);
        else
          SetVar(word, nullptr, 0);
      },
      1);
}

void CFEnvironmentVars::Free() {
  for (int i = 0; i < indexSize; ++i)
    if (index[i].longVal) bkHeapFree(index[i].longVal);
  if (index) bkHeapFree(index);
  index = nullptr;
  indexSize = 0;
  indexMax = 0;
}

const char* feFindVarVal(const char* longName, const char* shortName) {
  if (!feEnvVars) return nullptr;
  const char* v = feEnvVars->FindVarVal(longName, nullptr);
  if (!v && shortName) v = feEnvVars->FindVarVal(shortName, nullptr);
  return v;
}

int feGetVarInt(const char* longName, const char* shortName, int defaultValue) {
  const char* v = feFindVarVal(longName, shortName);
  // The default applies only when the name is missing; a variable that exists with empty text
  // gives 0.
  return v ? atoi(v) : defaultValue;
}

const char* feGetVarString(const char* longName, const char* shortName, const char* defaultValue) {
  const char* v = feFindVarVal(longName, shortName);
  return v ? v : defaultValue;
}

void setInitInfoValue(const char* name, const char* value) {
  if (!strcasecmp(name, "heapsize") || !strcasecmp(name, "hs")) {
    feHeapSize = (unsigned int)atoi(value);
  } else if (!strcasecmp(name, "nonexclusive") || !strcasecmp(name, "nex")) {
    // nonexclusive and exclusive drive the same bit in opposite directions, so whichever word is
    // handled last decides.
    if (IsTrue(value))
      feInitFlags |= 1;
    else
      feInitFlags &= ~1u;
  } else if (!strcasecmp(name, "exclusive") || !strcasecmp(name, "ex")) {
    if (IsTrue(value))
      feInitFlags &= ~1u;
    else
      feInitFlags |= 1;
  } else if (!strcasecmp(name, "nodebugoutput") || !strcasecmp(name, "nd")) {
    if (IsTrue(value))
      feInitFlags |= 8;
    else
      feInitFlags &= ~8u;
  }
}

void GetInitInfoFromCommandLine() {
  feHeapSize = (unsigned int)feGetVarInt("heapsize", "hs", 20480);
  // The text goes through atoi, so flags must be given in decimal: 16384 sets bit 0x4000, whereas
  // 0x4000 reads as 0.
  feInitFlags = (unsigned int)feGetVarInt("initflags", "if", (int)0x80000204u);
  if (feGetVarInt("verboseresources", "vr", 0)) feInitFlags |= 2;
  // This bit keeps the values read so far and skips the walk below, in which later words override
  // earlier ones.
  if (feInitFlags & 0x4000) return;
  ForEachWord(
      [](char* word) {
        char *name, *value;
        if (SplitWord(word, &name, &value))
          setInitInfoValue(name, value);
        else
          setInitInfoValue(word, "TRUE");
      },
      0);
}
