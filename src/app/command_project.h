#pragma once

// What the developer commands that work on a project file without a window
// share: reading the file and opening its media.

#include <optional>

#include <QString>

#include "model/project.h"

namespace qf {

class MediaStore;

// The project stored in a file; none with `why` set when it can't be read.
std::optional<Project> readProjectFile(const QString& path, QString* why);

// Opens every asset of the project in the store and waits (running the event
// loop) until movies, sounds and stills are in or two minutes have passed.
// `forSound`: also until the waveforms that ducking is measured on are read.
void openProjectMedia(MediaStore& media, const Project& project, bool forSound = false);

}  // namespace qf
