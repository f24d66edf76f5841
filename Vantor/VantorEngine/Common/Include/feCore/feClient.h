// The five hooks through which the engine reaches the game.
#pragma once

void feClientInit(int* heapSizeKB, unsigned int* initFlags, void** heapBase);
void feRegisterClientClasses();
void feClientEnterMainLoop();
void feClientExitMainLoop();
void feClientShutdown();
