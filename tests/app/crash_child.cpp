// The crash test's child: a real editor model on Qt's own timers, with its
// settings and recovery files in the XDG folders it is given.
//
//   qf_crash_child edit     adds a clip every 0.5 s, printing "EDIT <n> <ms>"
//                           after each, until it is killed
//   qf_crash_child restore  starts as the app does after a crash and prints
//                           "CLIPS <n>" for the project it brought back

#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include "editor/editor_model.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool restore = argc > 1 && std::strcmp(argv[1], "restore") == 0;
    qf::EditorEnvironment env;
    env.arguments = {"qf_crash_child"};
    qf::EditorModel model(QString(), false, env);

    if (restore) {
        // The launch task restores on the first turn of the loop.
        QTimer::singleShot(300, [&model] {
            std::printf("CLIPS %zu\n", model.project().clips.size());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        return QCoreApplication::exec();
    }

    int edits = 0;
    QTimer editor;
    QObject::connect(&editor, &QTimer::timeout, [&] {
        model.mutate([](qf::Project& p) {
            p.clips.push_back(qf::Clip{.trackID = p.videoTracks[0].id, .kind = qf::ClipKind::video,
                                       .start = p.duration(), .duration = 1});
        });
        ++edits;
        std::printf("EDIT %d %lld\n", edits, static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
    });
    editor.start(500);
    return QCoreApplication::exec();
}
