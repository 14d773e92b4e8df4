#pragma once

// What the benchmarks of whole edits share: opening a made source file in a
// media store as the library would, and writing a baked look as a .cube
// file for the peers' lut3d filters.

#include <optional>

#include <QFile>
#include <QString>

#include "media/media_store.h"
#include "model/project.h"
#include "platform/image/color_cube.h"

namespace qf::bench {

// Writes the baked look as a .cube file (red fastest, as ours).
inline bool writeCube(const image::ColorCube& cube, const QString& path) {
    QFile f(path);
    if (!cube.valid() || !f.open(QIODevice::WriteOnly)) return false;
    QByteArray text = "LUT_3D_SIZE " + QByteArray::number(cube.size) + "\n";
    const float* v = cube.data();
    for (std::size_t i = 0; i < cube.entryCount(); ++i)
        text += QByteArray::number(v[4 * i], 'f', 6) + " " + QByteArray::number(v[4 * i + 1], 'f', 6) + " " +
                QByteArray::number(v[4 * i + 2], 'f', 6) + "\n";
    return f.write(text) == text.size();
}

// Opens a file in the store and lists it in the project, as the library would.
inline std::optional<MediaAsset> openSource(MediaStore& store, Project& project, const QString& path,
                                           MediaKind kind = MediaKind::video) {
    auto probed = MediaStore::probe(path.toStdString());
    if (!probed) return std::nullopt;
    MediaAsset asset{.path = path.toStdString(), .name = "source", .kind = kind, .duration = probed->info.duration,
                     .width = probed->info.width, .height = probed->info.height, .fps = probed->info.fps,
                     .hasAudio = probed->runtime.hasAudioTrack};
    MediaRuntime runtime = probed->runtime;
    runtime.asset = asset;
    runtime.identity = project.assets.size() + 1;
    store.setRuntime(asset.id, runtime);
    project.assets.push_back(asset);
    return asset;
}

}  // namespace qf::bench
