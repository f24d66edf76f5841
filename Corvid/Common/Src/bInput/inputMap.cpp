// Input maps, their channels and the channels' bindings to inputs.
#include <string.h>

#include "bInput/input.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/timer.h"

// Builds the input maps that the frame update walks. Each map is one heap block holding its header
// and a fixed array of channels, linked into a circular list whose head is bInputMapList. A
// channel is claimed by giving a free slot a type, and bindings are then added to it. Channel
// pointers lead into the map's block, so they end with the map.
_TBIChannelMap* bInputMapList = nullptr;
_TBIChannelMap* bExclusiveMap = nullptr;

// The channels follow the map in its block.
static_assert(sizeof(_TBIChannelMap) % alignof(_TBIInputChannel) == 0, "channels must stay aligned after the map");

namespace {

const unsigned short kMapFlags = 0x2001;
// The largest count whose block size still fits in 32 bits, so the size sum in biCreateMap cannot
// wrap.
const unsigned int kMaxChannels = (0xFFFFFFFFu - (unsigned int)sizeof(_TBIChannelMap)) / sizeof(_TBIInputChannel);

unsigned int WithPort(unsigned int id, unsigned int port) {
  // An ID of 0 stands for no input and must stay 0; adding port bits would make it look like a
  // real one.
  if (id == 0) return 0;
  return (id & ~BIINPUT_PORTMASK) | (port << BIINPUT_PORTSHIFT);
}

unsigned int PortOf(unsigned int id) { return (id & BIINPUT_PORTMASK) >> BIINPUT_PORTSHIFT; }

// Returns 0 when the channel has no binding slot left. The negative input occupies inputID[1] but
// is not counted in noofInputs, which starts at 1.
int BindOne(_TBIInputChannel* channel, unsigned int posInputID, unsigned int negInputID) {
  if (channel->noofBindings >= BIMAXBINDINGS) return 0;
  _TBIBinding& b = channel->bindings[channel->noofBindings++];
  memset(&b, 0, sizeof b);
  b.inputID[0] = posInputID;
  b.inputID[1] = negInputID;
  b.noofInputs = 1;
  // A channel bound while its input is held starts from the input's reading; its counters stay,
  // so a held button still gives its press edge on the next read.
  int pos = 0, neg = 0;
  bReadInputValue(channel, (int)posInputID, channel->type, &pos);
  bReadInputValue(channel, (int)negInputID, channel->type, &neg);
  channel->value = pos | neg;
  return 1;
}

void ClearCounters(_TBIInputChannel& c) {
  c.disableTime = 0;
  c.value = 0;
  c.edge = 0;
  c.duration = 0;
  c.idle = 0;
  c.durationSeconds = 0.0f;
  c.previousDurationSeconds = 0.0f;
  c.idleSeconds = 0.0f;
}

}  // namespace

_TBIChannelMap* biCreateMap(int maxChannels) {
  if (maxChannels < 0 || (unsigned int)maxChannels > kMaxChannels) {
    bkPrintf("biCreateMap: ERROR - Out of memory\n");
    return nullptr;
  }
  const unsigned int size = (unsigned int)sizeof(_TBIChannelMap) + (unsigned int)maxChannels * sizeof(_TBIInputChannel);
  _TBIChannelMap* map = (_TBIChannelMap*)bkHeapAllocEx(size, "File", 0, kMapFlags, "Input Map", 0);
  if (!map) {
    bkPrintf("biCreateMap: ERROR - Out of memory\n");
    return nullptr;
  }
  memset(map, 0, size);
  map->channels = (_TBIInputChannel*)(map + 1);
  map->maxChannels = maxChannels;
  // The head's prev is the last map, so a new map is appended without a walk and updates run in
  // creation order.
  if (!bInputMapList) {
    map->next = map->prev = map;
    bInputMapList = map;
  } else {
    _TBIChannelMap* last = bInputMapList->prev;
    map->prev = last;
    map->next = bInputMapList;
    last->next = map;
    bInputMapList->prev = map;
  }
  return map;
}

void biDeleteMap(_TBIChannelMap* map) {
  if (!map) return;
  // Its owner should have cleared it already; a freed exclusive map would silence every other map.
  if (bExclusiveMap == map) bExclusiveMap = nullptr;
  if (map->next == map) {
    bInputMapList = nullptr;
  } else {
    map->prev->next = map->next;
    map->next->prev = map->prev;
    if (bInputMapList == map) bInputMapList = map->next;
  }
  bkHeapFree(map);
}

void biDeleteAllMaps() {
  while (bInputMapList) biDeleteMap(bInputMapList);
}

_TBIInputChannel* biCreateChannel(_TBIChannelMap* map, const char* name, int type, unsigned int flags,
                                  int maxValue, int accIncSpeed, int accDecSpeed) {
  if (!map) return nullptr;
  if (type <= BICHANNELTYPE_UNUSED || type > BICHANNELTYPE_COMPOUND) {
    bkPrintf("biCreateChannel: ERROR - Bad channel type %d\n", type);
    return nullptr;
  }
  _TBIInputChannel* channel = nullptr;
  // Takes the first slot without a type. Setting the type further down is what marks it as used,
  // so the slot must be cleared before that.
  for (int i = 0; i < map->maxChannels && !channel; ++i)
    if (map->channels[i].type == BICHANNELTYPE_UNUSED) channel = &map->channels[i];
  if (!channel) {
    bkPrintf("biCreateChannel: ERROR - Map is full\n");
    return nullptr;
  }
  memset(channel, 0, sizeof *channel);
  if (name) {
    strncpy(channel->name, name, BICHANNELNAME_LENGTH - 1);
    channel->name[BICHANNELNAME_LENGTH - 1] = 0;
  }
  channel->type = type;
  channel->flags = flags;
  channel->maxValue = maxValue ? maxValue : BIINPUT_FULL;
  channel->accIncSpeed = accIncSpeed;
  channel->accDecSpeed = accDecSpeed;
  // Auto-repeat defaults to a first wait of a third of a second, then twenty repeats a second.
  channel->autoRepeatStartDelay = (unsigned int)(bTimerFrequency / 3);
  channel->autoRepeatRepeatDelay = (unsigned int)(bTimerFrequency / 20);
  channel->map = map;
  map->noofChannels++;
  return channel;
}

// If either ID names the first-two port, both IDs are bound once for port 0 and once for port 1,
// replacing whatever port the other ID had. With one slot left the port 0 binding stays although
// the result is 0.
int biBindInput(_TBIInputChannel* channel, int posInputID, int negInputID) {
  if (!channel) return 0;
  const unsigned int pos = (unsigned int)posInputID, neg = (unsigned int)negInputID;
  if (PortOf(pos) != BIINPUT_PORT_FIRSTTWO && PortOf(neg) != BIINPUT_PORT_FIRSTTWO) return BindOne(channel, pos, neg);
  const int first = BindOne(channel, WithPort(pos, 0), WithPort(neg, 0));
  const int second = BindOne(channel, WithPort(pos, 1), WithPort(neg, 1));
  return first && second;
}

void biEnableMap(_TBIChannelMap* map, int newState) {
  if (!map) return;
  if (newState) {
    map->flags &= ~BIMAPFLAG_DISABLED;
    return;
  }
  // The frame update skips disabled maps, so without the clearing below their channels would go on
  // showing the last value and edge.
  map->flags |= BIMAPFLAG_DISABLED;
  for (int i = 0; i < map->maxChannels; ++i)
    if (map->channels[i].type != BICHANNELTYPE_UNUSED) ClearCounters(map->channels[i]);
}

void biForceDebounce(_TBIInputChannel* channelPtr) {
  if (!channelPtr) return;
  // A duration of 2 makes a held input look already pressed. On a debounce channel the next update
  // counts to 3, and on an auto-repeat channel it reaches the silent default case; neither gives
  // an edge until release has reset the duration to 0.
  channelPtr->duration = 2;
  channelPtr->value = 0;
  channelPtr->edge = 0;
  channelPtr->idle = 0;
  channelPtr->idleSeconds = 0.0f;
  channelPtr->durationSeconds = 0.0f;
}

void biSetAutoRepeatMS(_TBIInputChannel* channel, int startDelay, int repeatDelay) {
  if (!channel) return;
  // Whole ticks per millisecond: a 40,500,000 Hz timer gives 40,500, so 250 ms becomes 10,125,000
  // ticks. Negative delays count as 0.
  const unsigned long long perMs = bTimerFrequency / 1000;
  channel->autoRepeatStartDelay = (unsigned int)(perMs * (unsigned long long)(startDelay > 0 ? startDelay : 0));
  channel->autoRepeatRepeatDelay = (unsigned int)(perMs * (unsigned long long)(repeatDelay > 0 ? repeatDelay : 0));
}

int bReadInputValue(_TBIInputChannel*, int inputID, int behaviour, int* valuePtr) {
  return bReadInput(inputID, behaviour, valuePtr);
}
