// The start and shutdown entry points of every module that the kernel brings up, in the order that
// bkInit and bkShutdown call them.
#pragma once

int bInitMaths();
void bShutdownMaths();
int bInitVirtualMemory(unsigned int flags);
int bInitResources();
void bShutdownResources();
int bKernelInitBkgLoad();
int bKernelShutdownBkgLoad();
void bUpdateBkgLoad();
int bInitDisplay();
void bShutdownDisplay();
int bInitInput(unsigned int flags);
void bShutdownInput();
int bInitActor();
void bShutdownActor();
int bInitSound();
void bShutdownSound();
int bUpdateARAM();
void bUpdateMusic();
int bUpdateSoundPatches(unsigned int milliseconds);
void bsUpdate();
void bsStopAllChannels();
void bStopAllAudioStreams();
void bStopVideo();
void bdEnableConsoleWindow(int enable);
void bProcessRumble();
void bUpdateRumble(unsigned long long lastFrameTime);
void biStopRumble(int port);
int bResetPressed();
void bResetDebounce();
int bGameSaveActive();
/// The display's measured length of the last frame in timer ticks (the rumble update reads it).
extern unsigned long long bLastFrameDuration;
/// Whether the global resource list holds any resource; bkListResources lists them.
int bResourceListEmpty();
void bkListResources(unsigned int typeMask);
void bkDeleteAllResources();
int bkDeleteFilenameTable(int packageId);
/// The display's record of a screen blanked by a reset.
int bDisplayFirstFrame();
void bDisplaySetFirstFrame(int set);
