#pragma once

// The developer command `quillframe --render-frame PROJECT TIME OUT.png`:
// renders one frame of a project file through the timeline compositor and
// writes it as a PNG, without a window. SDR projects give an 8-bit Rec. 709
// picture, HDR projects a 16-bit HLG one.

namespace qf {

// True when the arguments ask for the command.
bool wantsRenderFrame(int argc, char** argv);
// Runs it; the process's exit code (0 written, 1 failed, 2 bad arguments).
// Problems go to standard error as "RENDER-FRAME FAIL …" lines.
int runRenderFrame(int argc, char** argv);

}  // namespace qf
