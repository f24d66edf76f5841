// Property tweens: a float property of a node that is being animated borrows a task from one shared
// pool, and a per-frame update moves it from a source to a destination value, once, in a loop or back
// and forth. The pool lives from start-up ("propertytasks" tasks) to shutdown.
#pragma once

#define FPROPERTY_NOTASK 0xFFFF

/// Property flags.
#define FPROPERTY_COMPOSE 2     // compose with a parent property
#define FPROPERTY_COMPOSEADD 4  // compose by adding instead of multiplying

/// Tween styles (a task's mode); FPROPERTY_STYLE_NONE jumps straight to the destination.
#define FPROPERTY_STYLE_LINEAR 0
#define FPROPERTY_STYLE_EASEIN 1
#define FPROPERTY_STYLE_EASEOUT 2
#define FPROPERTY_STYLE_EASEINOUT 3
#define FPROPERTY_STYLE_NONE 4

/// Loop styles.
#define FPROPERTY_LOOP_ONCE 0
#define FPROPERTY_LOOP_RESTART 1
#define FPROPERTY_LOOP_BACKANDFORTH 2

struct _TFProperty {
  float value;              // the current value
  unsigned short taskIndex; // the pool task driving it; FPROPERTY_NOTASK for none
  char flags;               // FPROPERTY_COMPOSE, FPROPERTY_COMPOSEADD
  char dirty;               // set by every change, cleared by the next update
};

struct _TFPropertyTask {
  float src, dest, elapsed, duration;  // seconds
  signed char mode;                    // the style
  signed char loopMode;                // FPROPERTY_LOOP_...
  // Whether a property holds the task. A task of style NONE has the mode that otherwise marks a free
  // task, so the pool keeps its own record of which tasks are taken.
  char inUse;
};

extern _TFPropertyTask* propertyTaskPool;
extern int fNoofTasks;
extern int fLastTask;

/// Makes a pool of noofTasks free tasks (a number outside 0 to 65535 is refused with a log line and
/// 256 used); a pool made before is freed first.
void feInitPropertyHandler(int noofTasks);
/// Frees the pool.
void feShutdownPropertyHandler();

/// value = val, no task, the flags given, dirty.
void fePropertyInit(_TFProperty* property, float val, char vFlags);
/// Each property to 1.0, no task, no flags, dirty.
void feInitProperties(_TFProperty* properties, int noofProperties);
/// Frees each property's task.
void feFreeProperties(_TFProperty* properties, int noofProperties);

// With relative set, the value(s) given are added to the property's current target: its task's
// destination when it has one, else its value.

/// Frees the property's task and sets its value.
void fePropertySetFixed(_TFProperty* property, float val, int relative);
/// Tweens from the current value to destVal over duration seconds (0 or less: set at once). Returns
/// the task, or FPROPERTY_NOTASK; with no free task the value is set to destVal at once.
int fePropertyAlterTo(_TFProperty* property, float destVal, float duration, char style, int relative);
/// Tweens from srcVal back to the current value. Returns the task, or FPROPERTY_NOTASK; with no free
/// task the value stays where it is.
int fePropertyAlterFrom(_TFProperty* property, float srcVal, float duration, char style, int relative);
/// Tweens from srcVal to destVal for ever, starting durationOffset seconds in; back and forth takes
/// duration for a whole cycle. Returns the task, or FPROPERTY_NOTASK; with no free task the value is
/// set to srcVal.
int fePropertyAlterLooping(_TFProperty* property, float srcVal, float destVal, float duration, float durationOffset,
                           char style, char loopStyle, int relative);
/// Advances every tween by deltaTSeconds. Returns a mask with bit i set when property i changed or is
/// being animated (only the first 32 properties are reported; all are updated).
unsigned int feUpdateProperties(_TFProperty* property, int noofProperties, float deltaTSeconds);
/// The effective value: the value, or with FPROPERTY_COMPOSE the parent's value times it (plus it with
/// FPROPERTY_COMPOSEADD).
float fePropertyCompose(_TFProperty* property, _TFProperty* parent);
