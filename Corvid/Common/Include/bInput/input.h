// Input: the pads read once a frame, single inputs read by input ID, rumble, the reset combination,
// and the logical layer on top: maps of named channels bound to inputs, updated once a frame with
// their values, press edges, hold and idle counters, debounce, auto-repeat and acceleration.
#pragma once

// --- Input IDs -------------------------------------------------------------------------------------
// An input ID names one input in one 32-bit word:
//   bits 0-11  the key (EBInputID)
//   bit 12     inverted: a channel negates the value; a digital read of an axis tests its negative side
//   bit 13     square the stick: a stick axis is stretched from the stick's circle to the full square
//   bit 14     positive only: a two-way channel keeps only values of 0 and above
//   bits 16-19 the port 0-3; 0xF no device (reads 0); 0xE the first two ports (biBindInput binds both)
//   bits 21-30 the gain in percent; 0 means 100
#define BIINPUT_KEYMASK 0x00000FFFu
#define BIINPUT_INVERTED 0x00001000u
#define BIINPUT_SQUARESTICK 0x00002000u
#define BIINPUT_POSITIVEONLY 0x00004000u
#define BIINPUT_PORTSHIFT 16
#define BIINPUT_PORTMASK 0x000F0000u
#define BIINPUT_PORT_NONE 0xFu
#define BIINPUT_PORT_FIRSTTWO 0xEu
#define BIINPUT_GAINSHIFT 21
#define BIINPUT_GAINMASK 0x7FE00000u

/// Keys. Each device's block is framed by a FIRSTID and a LASTID value that name no input; only the
/// console pad's block reads anything on this platform.
enum EBInputID {
  BIINPUT_NONE = 0,
  BIINPUT_MOUSE_FIRSTID = 1,
  BIINPUT_MOUSE_LASTID = 8,
  BIINPUT_JOYSTICK_FIRSTID = 9,
  BIINPUT_JOYSTICK_LASTID = 68,
  BIINPUT_KEYBOARD_FIRSTID = 69,
  BIINPUT_KEYBOARD_LASTID = 177,
  BIINPUT_GAMECUBE_FIRSTID = 222,
  BIINPUT_GAMECUBE_LEFT = 223,
  BIINPUT_GAMECUBE_RIGHT = 224,
  BIINPUT_GAMECUBE_UP = 225,
  BIINPUT_GAMECUBE_DOWN = 226,
  BIINPUT_GAMECUBE_X1 = 227,
  BIINPUT_GAMECUBE_Y1 = 228,
  BIINPUT_GAMECUBE_X2 = 229,
  BIINPUT_GAMECUBE_Y2 = 230,
  BIINPUT_GAMECUBE_A = 231,
  BIINPUT_GAMECUBE_B = 232,
  BIINPUT_GAMECUBE_APRESS = 233,
  BIINPUT_GAMECUBE_BPRESS = 234,
  BIINPUT_GAMECUBE_L = 235,
  BIINPUT_GAMECUBE_R = 236,
  BIINPUT_GAMECUBE_LTRIGGER = 237,
  BIINPUT_GAMECUBE_RTRIGGER = 238,
  BIINPUT_GAMECUBE_X = 239,
  BIINPUT_GAMECUBE_Y = 240,
  BIINPUT_GAMECUBE_Z = 241,
  BIINPUT_GAMECUBE_START = 242,
  // Buttons that the pads here lack; they read the port record's fields after iStart.
  BIINPUT_GAMECUBE_REVSELECT = 243,
  BIINPUT_GAMECUBE_REVHOME = 244,
  BIINPUT_GAMECUBE_REVSMALLA = 245,
  BIINPUT_GAMECUBE_REVSMALLB = 246,
  BIINPUT_GAMECUBE_REVZ1 = 247,
  BIINPUT_GAMECUBE_REVZ2 = 248,
  BIINPUT_GAMECUBE_LASTID = 249,
  NOOFBIINPUTS = 344,
};

/// The common scale: a button reads 0 or BIINPUT_FULL; an axis about -BIINPUT_FULL to BIINPUT_FULL.
#define BIINPUT_FULL 32760

/// Read behaviours of bReadInput.
#define BIREAD_DIGITAL 1
#define BIREAD_MAGNITUDE 2
#define BIREAD_SIGNED 0

/// The device in a port. Only the console's own kinds (0, 1 and 9 to 16) are ever set here.
enum EBIDeviceType {
  EBIDEVICETYPE_UNCONNECTED = 0,
  EBIDEVICETYPE_UNKNOWN = 1,
  EBIDEVICETYPE_GCSTANDARD = 9,
  EBIDEVICETYPE_GCWAVEBIRD = 10,
  EBIDEVICETYPE_GCRECEIVER = 11,
  EBIDEVICETYPE_GBA = 12,
  EBIDEVICETYPE_N64CONTROLLER = 13,
  EBIDEVICETYPE_N64MIC = 14,
  EBIDEVICETYPE_N64KEYBOARD = 15,
  EBIDEVICETYPE_N64MOUSE = 16,
  EBIDEVICETYPES = 22,
};

/// Wave shapes that callers name for a rumble; the caller turns them into amplitudes.
enum EBRumbleStyle {
  EBRUMBLESTYLE_SMOOTH = 0,
  EBRUMBLESTYLE_ABSSIN = 1,
  EBRUMBLESTYLE_SQUARE = 2,
  EBRUMBLESTYLE_SAWTOOTH = 3,
  EBRUMBLESTYLE_RANDOM = 4,
};

/// The force-feedback parameter of biFFSetParm: the amplitude, 0 (off) to 65535 (full).
#define BIFFPARM_AMPLITUDE 5

struct _TBInputStateInfo {
  int padsHaveChanged;  // set when a port's device changes; read and cleared by biReadDevices
};
extern _TBInputStateInfo bInputState;
/// 1: the reset combination (B, X and Start held for half a second) asks for a reset.
extern int bSoftwareResetEnabled;

// --- Channels and maps -----------------------------------------------------------------------------

enum EBIChannelType {
  BICHANNELTYPE_UNUSED = 0,  // a free slot
  BICHANNELTYPE_DIGITAL = 1,
  BICHANNELTYPE_ANALOGUE = 2,
  BICHANNELTYPE_BIANALOGUE = 3,
  BICHANNELTYPE_COMPOUND = 4,
};

/// Channel flags.
#define BICHANNELFLAG_DEBOUNCE 0x1  // the value shows only on the first frame of a press
#define BICHANNELFLAG_AUTOREPEAT 0x4
#define BICHANNELFLAG_SNAPTOZERO 0x8  // an accelerated two-way value drops to 0 when its input reverses

#define BIMAXBINDINGS 6
#define BIMAXBINDINGINPUTS 6
#define BICHANNELNAME_LENGTH 16

/// Channel map flags.
#define BIMAPFLAG_DISABLED 0x1

/// One binding: the main input first; in a two-way channel the second is the negative input (read
/// when non-zero apart from its port); the others below noofInputs are modifiers that must all be
/// held. biBindInput makes bindings of one input.
struct _TBIBinding {
  unsigned int inputID[BIMAXBINDINGINPUTS];
  int noofInputs;
};

struct _TBIChannelMap;

struct _TBIInputChannel {
  char name[BICHANNELNAME_LENGTH];
  int type;                     // EBIChannelType
  int value;                    // this frame's value; 0 when released
  int edge;                     // 2 on the first frame of a press, 1 when an auto-repeat fires, else 0
  unsigned int flags;           // BICHANNELFLAG_...
  int maxValue;                 // the value of a fully pressed input
  int duration;                 // frames held; for auto-repeat channels the repeat state 0-3
  int idle;                     // frames released
  float durationSeconds;        // seconds held
  float previousDurationSeconds;  // the length of the press that ended this frame, else 0
  float idleSeconds;            // seconds released
  int disableTime;              // frames for which the value is held at 0
  _TBIBinding bindings[BIMAXBINDINGS];
  int noofBindings;
  _TBIChannelMap* map;
  unsigned int autoRepeatStartDelay;  // ticks before the first repeat
  unsigned long long startTime;       // the timer at the last press or repeat
  unsigned int autoRepeatRepeatDelay;  // ticks between repeats
  int accIncSpeed;  // per-frame step towards the target; 0 immediate
  int accDecSpeed;  // per-frame step back to 0 when nothing is pressed; 0 immediate
};

struct _TBIChannelMap {
  _TBIInputChannel* channels;  // allocated with the map
  int maxChannels;
  int noofChannels;
  unsigned int flags;  // BIMAPFLAG_...
  float idleTime;      // the smallest idleSeconds of its channels at the last read
  _TBIChannelMap* next;
  _TBIChannelMap* prev;
};

/// The first map of the ring of all maps; NULL when there is none.
extern _TBIChannelMap* bInputMapList;
/// When not NULL, the only map that biReadDevices reads; set and cleared by its user.
extern _TBIChannelMap* bExclusiveMap;

// --- Start and shutdown ------------------------------------------------------------------------------
/// Starts the pads and the memory cards and creates the input events ("_Reset", "_PadChange",
/// "_MemCardChange", "_MicrophoneChange", "_HeadphoneChange"). Always 1.
int bInitInput(unsigned int flags);
/// Deletes the input events and every map, and stops the memory cards and the pads.
void bShutdownInput();

// --- The frame -----------------------------------------------------------------------------------------
/// Reads the pads and updates every channel of the maps that are read; deltaT is the frame time in
/// seconds. 1 when a port's device changed since the last call, else 0.
int biReadDevices(float deltaT);
/// Reads all four ports; with wait, waits for a retrace unless a frame was shown since the last
/// waiting read, so that pads are sampled at most once a displayed frame.
void bReadPhysicalInputDevices(int wait);
/// Reads one input (an input ID); behaviour BIREAD_DIGITAL gives 0 or 32760, BIREAD_MAGNITUDE the
/// magnitude, anything else the signed value. Always 1; keys and ports that this platform lacks read 0.
int bReadInput(int inputID, int behaviour, int* valuePtr);
/// 0 for keys that frame an input block or name an input this platform lacks, else 1.
int bKeyValidForPlatform(int key, int flags);

// --- Maps and channels -----------------------------------------------------------------------------
/// A new enabled, empty map of maxChannels channels linked at the end of the ring; NULL (logged)
/// when out of memory.
_TBIChannelMap* biCreateMap(int maxChannels);
/// Unlinks and frees the map with its channels. An exclusive map is cleared from bExclusiveMap by
/// its owner first.
void biDeleteMap(_TBIChannelMap* map);
void biDeleteAllMaps();
/// Takes the map's first free slot: maxValue 0 means 32760, the delays default to a third of a
/// second before the first repeat and 50 ms between repeats. NULL (logged) when the map is full.
_TBIInputChannel* biCreateChannel(_TBIChannelMap* map, const char* name, int type, unsigned int flags,
                                  int maxValue, int accIncSpeed, int accDecSpeed);
/// Adds a binding of posInputID (negInputID the negative input, 0 for none) and sets the channel's
/// value to the inputs' current readings or'ed together. A port of 0xE in either ID binds the
/// pair on port 0 and on port 1. 1 when bound; 0 when the channel has no room (for a pair of
/// bindings, when either of them had none).
int biBindInput(_TBIInputChannel* channel, int posInputID, int negInputID);
/// newState 0 disables the map and clears its channels' values and counters; else enables it.
void biEnableMap(_TBIChannelMap* map, int newState);
/// Makes an input held now count as held from before: no new press until it is released.
void biForceDebounce(_TBIInputChannel* channelPtr);
/// Sets the delays before the first repeat and between repeats, in milliseconds.
void biSetAutoRepeatMS(_TBIInputChannel* channel, int startDelay, int repeatDelay);
/// Reads one input for a channel (through bReadInput); its result.
int bReadInputValue(_TBIInputChannel* channel, int inputID, int behaviour, int* valuePtr);

// --- Rumble -------------------------------------------------------------------------------------------
/// Sets force-feedback parameter parm of pad devId: only BIFFPARM_AMPLITUDE, with one int 0-65535.
/// 1 when the pad is valid and the parameter known, else 0.
int biFFSetParm(int devId, int parm, ...);
/// Amplitude 0 for pad padId, or for all four when padId is negative; pads above 3 are ignored.
void biFFStop(int padId);
/// biFFStop, and clears the pad's timed rumble effects (all four for -1).
void biStopRumble(int padId);
/// Services the pads' timed rumble effects (nothing in this system adds any).
void bProcessRumble();
/// Drives the motors by the amplitudes set; lastFrameTime is the last frame's length in timer ticks.
void bUpdateRumble(unsigned long long lastFrameTime);

// --- Reset combination --------------------------------------------------------------------------------
/// 1 when a valid port asks for a reset: B, X and Start held for more than half a second.
int bResetPressed();
/// Marks every valid port's request as served, so that one holding asks once.
void bResetDebounce();
