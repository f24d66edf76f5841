// The length of the last frame in timer ticks, which the display's flip measures and the kernel
// update hands to the rumble. Until the flip measures it, it stays one 60 Hz frame
// (40,500,000 / 60 ticks).
float bLastFrameDuration = 675000.0f;
