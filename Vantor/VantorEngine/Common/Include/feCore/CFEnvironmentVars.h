// Engine variables: every name=value word of the command line, looked up by name (any case) with
// a long name, then a short name, then a default.
#pragma once
#include "bKernel/bTypes.h"

#define FE_ENVVAR_NAME 24
#define FE_ENVVAR_SHORT 8
#define FE_ENVVAR_WORKBUFFER 512

struct TFEnvironmentVar {
  char name[FE_ENVVAR_NAME];
  u32 nameCrc;
  char* longVal;
  char shortVal[FE_ENVVAR_SHORT];
};

class CFEnvironmentVars {
 public:
  CFEnvironmentVars();
  ~CFEnvironmentVars();

  /// Stores a value; with exclusive an existing entry of that name is overwritten, else a new entry
  /// is appended. A name of 24 or more characters is refused with a log line.
  void SetVar(const char* varName, const char* varVal, int exclusive);
  void SetNumericVar(const char* varName, int varVal, int exclusive);
  /// The entry of that name (with a counter: the next occurrence at or after it), or NULL.
  TFEnvironmentVar* FindVar(const char* varName, int* counter);
  /// The value text of that name, or NULL; a variable given without a value yields "".
  const char* FindVarVal(const char* varName, int* counter);
  /// Fills the store from the command line.
  void fFromCommandLine();
  /// Frees all values and the index.
  void Free();

  TFEnvironmentVar* index;
  int indexSize;
  int indexMax;
};

extern CFEnvironmentVars* feEnvVars;
extern unsigned int feHeapSize;
extern unsigned int feInitFlags;

/// The start-up pass over the raw command line, before the store exists: heap size and init flags.
void GetInitInfoFromCommandLine();
void setInitInfoValue(const char* name, const char* value);

/// The value of a variable by long name, else short name; NULL when neither is given.
const char* feFindVarVal(const char* longName, const char* shortName);
/// The number of a variable by long name, else short name, else the default (atoi rules).
int feGetVarInt(const char* longName, const char* shortName, int defaultValue);
/// The text of a variable by long name, else short name, else the default.
const char* feGetVarString(const char* longName, const char* shortName, const char* defaultValue);
