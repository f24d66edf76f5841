// A controller turns one pad's raw inputs into named input channels through an input map of the lower
// library, and derives two analogue sticks from pairs of channels. A mode owns its controllers in a
// ring; the map is enabled only while the controller is enabled and its mode is visible for input.
#pragma once
#include "feCore/CFFactoryClass.h"

struct _TBIChannelMap;
struct _TBIInputChannel;

enum EFInputStickID {
  EFINPUTSTICK_LEFT = 0,
  EFINPUTSTICK_RIGHT = 1,
};

/// An analogue stick made of two channels.
struct _TFInputStick {
  float angle;  // radians, from the y channel towards the x channel
  float value;  // smoothed deflection, 0 to 1
  float slerp;  // smoothing factor, 0 to 1 (1 follows the raw deflection)
  char edge;    // 1 in the update in which value first rose above 0.01
  signed char xAxis, yAxis;  // channel indices; a negative one leaves the stick unassigned
};

/// A channel to create: maxValue 0 means 32760; both delays 0 means no auto-repeat.
struct _TFInputChannelDesc {
  const char* name;
  const char* description;
  unsigned int flags;
  int maxValue;
  int initRepeatDelay, repeatDelay;  // milliseconds
};

/// A binding to make; a channelIndex of -1 ends a list. negInputID 0 means none.
struct _TFInputBindingDesc {
  int channelIndex;
  int posInputID, negInputID;
  int gain;
};

class CFController : public CFFactoryClass {
 public:
  CFController();
  ~CFController() override;
  /// Reads the two sticks from their channels.
  virtual void Update();

  /// Makes the map for nInputs channels on a pad (-1: any pad), then creates the described channels and
  /// makes the described bindings.
  void CreateControllerMap(int pad, int nInputs, _TFInputChannelDesc* channelDescriptions,
                           _TFInputBindingDesc* bindingDescriptions);
  /// Creates the next channel; returns its index, or -1 with a log line when the map has no room.
  int CreateChannel(_TFInputChannelDesc* desc);
  int CreateChannel(const char* name, const char* description, unsigned int flags, int maxValue,
                    int initRepeatDelay, int repeatDelay);
  /// Binds inputs to a created channel on the controller's pad; returns the input library's result,
  /// or 0 with a log line when the channel does not exist.
  int BindInput(_TFInputBindingDesc* desc);
  int BindInput(int channel, int posInputID, int negInputID, int gain);
  /// Assigns two channels and the smoothing factor to a stick.
  void SetInputStick(EFInputStickID stick, int xAxisIndex, int yAxisIndex, float slerp);

  void Enable(int enable);
  /// Deletes the map and the channels.
  void Reset();
  /// Every created channel counts a held input as held from before (no new press).
  void ForceDebounce();
  virtual void fGainedVisibility();
  virtual void fLostVisibility();

  int enabled;
  int hasFocus;
  union {
    _TFInputStick inputSticks[2];
    struct {
      _TFInputStick leftStick;
      _TFInputStick rightStick;
    };
  };
  CFController* prev;
  CFController* next;
  int fNoofInputs;
  int fNoofActiveInputs;
  _TBIChannelMap* fChannelMap;
  _TBIInputChannel** channels;
  char** descriptions;
  int padNumber;
};
