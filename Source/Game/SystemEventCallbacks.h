// The game's handling of the kernel's two system events: disc errors (sound and rumble stop and a
// message in the console's ROM font is drawn until the drive is fine again) and the reset button (a
// soft reset back to the legal screens when allowed, else the console is reset).
#pragma once

/// The "_DiskError" handler: the first byte of params is the error code (1 to 5).
void DiskErrorCallback(const char* eventName, const char* params, void* data, void* context);
/// Draws the code's three lines in the current language and flips the frame.
void DisplayDiskError(int code);
/// Every frame: resumes sound after a disc error, and forgets the error's time after 8 s.
void DiskErrorUpdate();
/// The "_Reset" handler.
void ClientResetCallback(const char* eventName, const char* params, void* data, void* context);
/// Every frame: carries out a requested soft reset.
void ResetUpdate();
void PadRemovalCheck();

/// The lines of a disc error in a language (three for each of the codes 1 to 5); null for another code.
const char* const* DiskErrorLines(int language, int code);
