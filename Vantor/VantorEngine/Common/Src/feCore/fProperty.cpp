// Property tweens and their task pool.
#include "feCore/fProperty.h"

#include <math.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"

// Moves float properties towards a target over time, using tasks from one pool of fixed size. A
// property holds its present value and the index of its task; the fePropertyAlter calls fill a
// task, and feUpdateProperties advances it, writes the value and gives the task back when a tween
// that does not loop has ended. The pool must be set up by feInitPropertyHandler before tasks can
// be had; without a free task the calls still leave the property at a definite value and return
// FPROPERTY_NOTASK.
_TFPropertyTask* propertyTaskPool = nullptr;
int fNoofTasks = 0;
int fLastTask = 0;

static const int kDefaultTasks = 256;
static const int kMaxTasks = FPROPERTY_NOTASK;  // indices 0 to 0xFFFE; 0xFFFF is "none"

static void FreeTask(_TFPropertyTask& task) {
  task.mode = FPROPERTY_STYLE_NONE;
  task.loopMode = FPROPERTY_LOOP_ONCE;
  task.inUse = 0;
}

// Drops the old pool first, so running tweens end here. A count of -1 or 70000 is replaced by 256,
// while 0 is accepted and means no pool: fePropertyAlterTo then jumps straight to its target.
void feInitPropertyHandler(int noofTasks) {
  feShutdownPropertyHandler();
  if (noofTasks < 0 || noofTasks > kMaxTasks) {
    bkPrintf("feInitPropertyHandler: %d tasks is outside 0 to %d, using %d\n", noofTasks, kMaxTasks, kDefaultTasks);
    noofTasks = kDefaultTasks;
  }
  if (noofTasks > 0) {
    propertyTaskPool =
        (_TFPropertyTask*)bkHeapAlloc((unsigned int)(sizeof(_TFPropertyTask) * noofTasks), "File", 0, 0x200D);
    if (!propertyTaskPool) {
      bkPrintf("feInitPropertyHandler: no memory for %d tasks\n", noofTasks);
      noofTasks = 0;
    }
  }
  // Set only after the allocation is known to have worked, because TaskOf and TakeTask use this
  // count as the pool's bound.
  fNoofTasks = noofTasks;
  fLastTask = 0;
  for (int i = 0; i < fNoofTasks; ++i) {
    _TFPropertyTask& t = propertyTaskPool[i];
    t.src = t.dest = t.elapsed = t.duration = 0.0f;
    FreeTask(t);
  }
}

void feShutdownPropertyHandler() {
  if (propertyTaskPool) bkHeapFree(propertyTaskPool);
  propertyTaskPool = nullptr;
  // With the count at 0, TaskOf finds no task for any index a property still holds, so the freed
  // pool is not reached.
  fNoofTasks = 0;
  fLastTask = 0;
}

// The property's task, or NULL when it has none (an index the pool does not hold counts as none).
static _TFPropertyTask* TaskOf(const _TFProperty* property) {
  if (property->taskIndex == FPROPERTY_NOTASK || property->taskIndex >= fNoofTasks) return nullptr;
  return &propertyTaskPool[property->taskIndex];
}

static void ReleaseTask(_TFProperty* property) {
  if (_TFPropertyTask* task = TaskOf(property)) FreeTask(*task);
  property->taskIndex = FPROPERTY_NOTASK;
}

// The property's own task, or the first free one after the last handed out (wrapping round the pool).
static _TFPropertyTask* TakeTask(_TFProperty* property) {
  // A property that already has a task reuses it, so a new tween replaces the running one and a
  // property holds at most one task.
  if (_TFPropertyTask* task = TaskOf(property)) return task;
  property->taskIndex = FPROPERTY_NOTASK;
  for (int n = 1; n <= fNoofTasks; ++n) {
    // With 4 tasks and 2 handed out last, the order tried is 3, 0, 1, 2. An empty pool skips the
    // loop, which also keeps the modulo from dividing by 0.
    const int i = (fLastTask + n) % fNoofTasks;
    if (!propertyTaskPool[i].inUse) {
      fLastTask = i;
      propertyTaskPool[i].inUse = 1;
      property->taskIndex = (unsigned short)i;
      return &propertyTaskPool[i];
    }
  }
  return nullptr;
}

// Relative calls build on where the property is heading, not on where it is now: at 2 on the way
// to 10, a relative 5 gives 15.
static float CurrentTarget(const _TFProperty* property) {
  const _TFPropertyTask* task = TaskOf(property);
  return task ? task->dest : property->value;
}

// The old index is overwritten unread, so the property may be raw memory; a task it still held
// would stay marked in use.
void fePropertyInit(_TFProperty* property, float val, char vFlags) {
  property->value = val;
  property->taskIndex = FPROPERTY_NOTASK;
  property->flags = vFlags;
  property->dirty = 1;
}

void feInitProperties(_TFProperty* properties, int noofProperties) {
  for (int i = 0; i < noofProperties; ++i) fePropertyInit(&properties[i], 1.0f, 0);
}

void feFreeProperties(_TFProperty* properties, int noofProperties) {
  for (int i = 0; i < noofProperties; ++i) ReleaseTask(&properties[i]);
}

void fePropertySetFixed(_TFProperty* property, float val, int relative) {
  // The target must be read before ReleaseTask; afterwards only the half-way value would be left
  // to add to.
  if (relative) val += CurrentTarget(property);
  ReleaseTask(property);
  property->value = val;
  property->dirty = 1;
}

static void NoTask(const char* call) {
  bkPrintf("%s: every one of the %d property tasks is busy\n", call, fNoofTasks);
}

int fePropertyAlterTo(_TFProperty* property, float destVal, float duration, char style, int relative) {
  if (duration <= 0.0f) {
    fePropertySetFixed(property, destVal, relative);
    return FPROPERTY_NOTASK;
  }
  if (relative) destVal += CurrentTarget(property);
  _TFPropertyTask* task = TakeTask(property);
  if (!task) {
    NoTask("fePropertyAlterTo");
    // Relative is 0 here because destVal already includes the old target; passing it on would add
    // that twice.
    fePropertySetFixed(property, destVal, 0);
    return FPROPERTY_NOTASK;
  }
  // The tween starts at the present value, so redirecting a running one causes no jump.
  task->src = property->value;
  task->dest = destVal;
  task->elapsed = 0.0f;
  task->duration = duration;
  task->mode = style;
  task->loopMode = FPROPERTY_LOOP_ONCE;
  property->dirty = 1;
  return property->taskIndex;
}

int fePropertyAlterFrom(_TFProperty* property, float srcVal, float duration, char style, int relative) {
  if (relative) srcVal += CurrentTarget(property);
  // The value at the time of the call becomes the destination. Without a free task it simply stays
  // there, as if the tween had already ended.
  const float dest = property->value;
  _TFPropertyTask* task = TakeTask(property);
  if (!task) {
    NoTask("fePropertyAlterFrom");
    property->dirty = 1;
    return FPROPERTY_NOTASK;
  }
  task->dest = dest;
  property->value = task->src = srcVal;
  task->elapsed = 0.0f;
  task->duration = duration;
  task->mode = style;
  task->loopMode = FPROPERTY_LOOP_ONCE;
  property->dirty = 1;
  return property->taskIndex;
}

int fePropertyAlterLooping(_TFProperty* property, float srcVal, float destVal, float duration, float durationOffset,
                           char style, char loopStyle, int relative) {
  if (relative) {
    const float target = CurrentTarget(property);
    srcVal += target;
    destVal += target;
  }
  _TFPropertyTask* task = TakeTask(property);
  property->value = srcVal;
  property->dirty = 1;
  if (!task) {
    NoTask("fePropertyAlterLooping");
    return FPROPERTY_NOTASK;
  }
  task->src = srcVal;
  task->dest = destVal;
  task->elapsed = durationOffset;
  task->duration = duration;
  task->mode = style;
  // A style of none gives the destination at once, so looping it would only keep the task busy; it
  // is made to end after one duration.
  task->loopMode = style == FPROPERTY_STYLE_NONE ? FPROPERTY_LOOP_ONCE : loopStyle;
  // Back and forth: each leg is half the cycle.
  if (task->loopMode == FPROPERTY_LOOP_BACKANDFORTH) task->duration = duration * 0.5f;
  return property->taskIndex;
}

// Maps the linear fraction 0 to 1 onto the style's curve. At 0.5, ease-in gives about 0.29,
// ease-out about 0.71 and ease-in-out 0.5; an unlisted style gives 1, the destination.
static float ShapedFactor(int style, float f) {
  switch (style) {
    case FPROPERTY_STYLE_LINEAR:
      return f;
    case FPROPERTY_STYLE_EASEIN:
      return 1.0f - cosf(f * BM_HALFPI);
    case FPROPERTY_STYLE_EASEOUT:
      return sinf(f * BM_HALFPI);
    case FPROPERTY_STYLE_EASEINOUT:
      return (1.0f - cosf(f * BM_PI)) * 0.5f;
    default:
      return 1.0f;
  }
}

// Returns a mask of the properties that were dirty or had a task, bit i for property i. From index
// 32 on they are still updated but have no bit, as the shift would exceed the mask.
unsigned int feUpdateProperties(_TFProperty* properties, int noofProperties, float deltaTSeconds) {
  unsigned int changed = 0;
  for (int i = 0; i < noofProperties; ++i) {
    _TFProperty* property = &properties[i];
    const unsigned int bit = i < 32 ? 1u << i : 0u;
    if (property->dirty) {
      property->dirty = 0;
      changed |= bit;
    }
    _TFPropertyTask* task = TaskOf(property);
    if (!task) continue;
    changed |= bit;
    task->elapsed += deltaTSeconds;
    // The test is strict: a step landing exactly on the duration writes the destination, and the
    // task is released by the next update that adds time.
    if (task->elapsed > task->duration) {
      if (task->loopMode == FPROPERTY_LOOP_RESTART) {
        task->elapsed -= task->duration;
      } else if (task->loopMode == FPROPERTY_LOOP_BACKANDFORTH) {
        task->elapsed -= task->duration;
        // Swapping the ends starts the next leg: with a leg of 1 second, an elapsed time of 1.25
        // becomes 0.25 on the way back.
        const float s = task->src;
        task->src = task->dest;
        task->dest = s;
      } else {
        // The exact destination is stored, so no rounding from the blend below remains.
        property->value = task->dest;
        ReleaseTask(property);
        continue;
      }
    }
    // A long frame moves a loop on by one duration only, so the fraction may still pass 1; it is held
    // there so the value never overshoots the destination. A task of no length is at its end.
    float f = task->duration > 0.0f ? task->elapsed / task->duration : 1.0f;
    if (f > 1.0f) f = 1.0f;
    f = ShapedFactor(task->mode, f);
    property->value = (1.0f - f) * task->src + f * task->dest;
  }
  return changed;
}

// The parent is read only when FPROPERTY_COMPOSE is set. Its plain value is used, not one composed
// with a parent of its own: 0.5 under 0.5 gives 0.25, or 1.0 with FPROPERTY_COMPOSEADD.
float fePropertyCompose(_TFProperty* property, _TFProperty* parent) {
  if (!(property->flags & FPROPERTY_COMPOSE)) return property->value;
  if (property->flags & FPROPERTY_COMPOSEADD) return parent->value + property->value;
  return parent->value * property->value;
}
