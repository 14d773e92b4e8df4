#pragma once

// The developer command `quillframe --export PROJECT OUT [--preset ID]`:
// exports a project file with one of the export presets (without one: a
// movie with the standard settings, or the kind of file OUT's extension
// names), without a window, printing its progress. For checking and
// benchmarking exports.

namespace qf {

// True when the arguments ask for the command.
bool wantsExport(int argc, char** argv);
// Runs it; the process's exit code (0 written, 1 failed or interrupted by
// SIGINT, SIGTERM or SIGHUP, 2 bad arguments). Writes "EXPORT PROGRESS n%",
// "EXPORT LOUDNESS …", "EXPORT DONE …" and "EXPORT FAIL …" lines to standard
// error.
int runExport(int argc, char** argv);

}  // namespace qf
