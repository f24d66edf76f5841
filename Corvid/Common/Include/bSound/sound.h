// The sound library's start and end: the platform wave layer, the generic wave layer (the channel
// table and the patch tables) and the music streams, brought up in that order and taken down in
// reverse.
#pragma once

/// 1, or 0 after shutting down again every layer it had started.
int bInitSound();
/// Stops every channel and takes the mixer and auxiliary RAM down.
void bShutdownSound();
/// The music streams' layer. 1.
int bInitSpecificMusic();
/// Empties the sound-patch tables.
void bsResetSoundPatches();
