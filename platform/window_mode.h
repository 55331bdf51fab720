#pragma once
// Full screen (the default) or a resizable window on the desktop. Chosen once
// by the command line, before the display opens; the window and the display
// device read it when they make and take the window.

void use_windowed_display(bool on);
bool windowed_display();

// The size of the window when the show opens in one: 640x480, or twice that
// where the usable desktop has room for it (and for a title bar).
void windowed_size(int usable_width, int usable_height, int* width, int* height);
