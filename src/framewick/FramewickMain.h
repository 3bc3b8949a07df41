#pragma once
// Framewick's program: the platform set-up (xcb under X, no high-DPI scaling, so that overlay
// pixels are screen pixels), the application object and the event loop. The link to Glintar
// Control is handed in, so that a test driver can stand in for it; null uses the logging
// stand-in that says no link exists.

class FramewickIPC;

// Runs Framewick to its end and returns the exit code. Call from main() only.
int runFramewick(int argc, char *argv[], FramewickIPC *ipc);

// The environment settings that must be made before the GUI application exists.
void prepareFramewickPlatform();
