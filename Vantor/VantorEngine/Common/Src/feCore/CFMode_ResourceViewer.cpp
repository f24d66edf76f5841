// The resource-viewer debug mode.
#include "feCore/CFMode_ResourceViewer.h"

// Names the mode for its CFMode base and starts without a controller; its input, render and menu
// methods do nothing.
CFMode_ResourceViewer::CFMode_ResourceViewer() : CFMode("CFMode_ResourceViewer"), controller(nullptr) {}
void CFMode_ResourceViewer::Input(int) {}
void CFMode_ResourceViewer::Render() {}
void CFMode_ResourceViewer::AddModeGuiMenu() {}
