// The memory-card saves' entry points that the kernel and the input module call, until the card
// back-end is built: no card work is ever in progress.
int bInitGameSave() { return 1; }
void bShutdownGameSave() {}
int bGameSaveActive() { return 0; }
