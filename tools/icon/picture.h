#pragma once

#include "tools/icon/canvas.h"

namespace vendrisk {

// Draws the application icon: a chain link over a down arrow on a blue tile, for a program that
// grabs the links of a page and downloads them.
Canvas DrawLinkGrabberIcon(int width, int height);

}  // namespace vendrisk
