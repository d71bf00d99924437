// The window's icon: the desktop icon's picture, made by the forge at build time
// and built into the program, so that the window carries it wherever it runs.
#pragma once

extern const int kWindowIconSize;            // pixels a side
extern const unsigned char kWindowIconRgba[];  // row after row, R G B A
