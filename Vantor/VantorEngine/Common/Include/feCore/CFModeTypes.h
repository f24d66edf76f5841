// The words that the mode stack and the modes share: focus types, per-type behaviours, search
// directions and the flag words. A flag word is a 32-bit word overlaid with one-bit fields whose first
// field is the most significant bit (0x80000000); the fields are declared from the least significant
// bit up because the compiler allocates bit-fields from there.
#pragma once

enum EFModeStackFocusType {
  EFMODESTACKFOCUSTYPE_INPUT = 0,
  EFMODESTACKFOCUSTYPE_UPDATE = 1,
  EFMODESTACKFOCUSTYPE_PRERENDER = 2,
  EFMODESTACKFOCUSTYPE_RENDER = 3,
  EFMODESTACKFOCUSTYPE_POSTRENDER = 4,
  EFMODESTACKFOCUSTYPE_POLLABLE_NOOF = 5,
  EFMODESTACKFOCUSTYPE_SOUNDFX = 5,
  EFMODESTACKFOCUSTYPE_MUSIC = 6,
  EFMODESTACKFOCUSTYPE_GUI = 7,
  EFMODESTACKFOCUSTYPE_CLIENT1 = 8,
  EFMODESTACKFOCUSTYPE_CLIENT2 = 9,
  EFMODESTACKFOCUSTYPE_CLIENT3 = 10,
  EFMODESTACKFOCUSTYPE_CLIENT4 = 11,
  EFMODESTACKFOCUSTYPE_NOOF = 12,
};

/// The bit of a focus type in a TFModeStackFocusFlags word.
#define FMODESTACKFOCUSBIT(type) (0x80000000u >> (unsigned int)(type))
/// Every focus type's bit.
#define FMODESTACKFOCUS_ALL 0xFFF00000u

enum EFModeBehaviour {
  EFMODEBEHAVIOUR_NORMAL = 0,  // focus and visibility follow the opaque flags of the modes above
  EFMODEBEHAVIOUR_ALWAYS = 1,  // visible and polled even under an opaque mode
  EFMODEBEHAVIOUR_NEVER = 2,   // never takes focus or visibility
  EFMODEBEHAVIOUR_ANY = 4,     // a search argument only
};

enum EFFocusSense {
  EFFOCUSSENSE_BOTTOMUP = 0,
  EFFOCUSSENSE_TOPDOWN = 1,
};

union TFModeStackFocusFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 20;
    unsigned int client4 : 1;
    unsigned int client3 : 1;
    unsigned int client2 : 1;
    unsigned int client1 : 1;
    unsigned int gui : 1;
    unsigned int music : 1;
    unsigned int soundFx : 1;
    unsigned int postRender : 1;
    unsigned int render : 1;
    unsigned int preRender : 1;
    unsigned int update : 1;
    unsigned int input : 1;  // 0x80000000
  };
};
static_assert(sizeof(TFModeStackFocusFlags) == 4, "a flag word is 32 bits");

/// Pause kinds: a mode whose pause flags share a bit with the stack's is not given input or update.
union TFModePauseFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 25;
    unsigned int client4 : 1;
    unsigned int client3 : 1;
    unsigned int client2 : 1;
    unsigned int client1 : 1;
    unsigned int debugCamera : 1;
    unsigned int debug : 1;
    unsigned int gui : 1;  // 0x80000000
  };
};
static_assert(sizeof(TFModePauseFlags) == 4, "a flag word is 32 bits");

#define FMODEPAUSE_GUI 0x80000000u
#define FMODEPAUSE_DEBUG 0x40000000u
#define FMODEPAUSE_DEBUGCAMERA 0x20000000u

union TFModeFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 28;
    unsigned int isWorld : 1;         // set by the world mode
    unsigned int creationFailed : 1;  // a push of the mode deletes it instead
    unsigned int actionPending : 1;   // pops, flushes and extracts of it wait
    unsigned int permanent : 1;       // 0x80000000: a flush without permanent modes stops at it
  };
};
static_assert(sizeof(TFModeFlags) == 4, "a flag word is 32 bits");
