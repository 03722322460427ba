#pragma once

namespace vendrisk {

// The whole run of the program: start-up, the message loop until the main window closes, and
// shut-down. Returns the process's exit status.
int RunVendrisk(int argc, char** argv);

}  // namespace vendrisk
