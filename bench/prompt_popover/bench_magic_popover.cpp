// One keystroke in the Magic prompt box on a 5,000-clip project: the key
// reaches the mention field, which finds the mentions and times of the text
// for its bold runs and reports the query under the caret; the box then
// builds the choice list for that query and shows it. Each keystroke of a
// request typed character by character is timed from the key event to the
// list in place. One round types the request six times; its figure is the
// p99 of its keystrokes.
//
// Every figure is taken twice, on the machine as it is and beside a CPU hog
// (`stress-ng --cpu 4` on four of the processors), through the shared
// harness: the median, best and worst over the rounds of each round's p99
// (and p50 and worst keystroke), against the goal of half a 60 Hz frame, and
// what the machine was doing.
//
//   prompt box: <clips> clips, <labels> clip labels, <runs> bold runs at the end, <rows> rows shown in all; labels made once in <ms>
//   BENCH magic_prompt_keystroke_5000_clips_p99 [quiet|loaded] median=<ms> best=<ms> worst=<ms> rounds=<n> goal=<=8.00ms met|NOT MET | machine busy …
//   BENCH magic_prompt_keystroke_5000_clips_p50 [quiet|loaded] …
//   BENCH magic_prompt_keystroke_5000_clips_max [quiet|loaded] …

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>

#include "editor/scheduler.h"
#include "prompt/popover/mention_choices.h"
#include "prompt/popover/mention_field.h"
#include "prompt/popover/mention_list.h"
#include "under_load.h"

namespace {

using Clock = std::chrono::steady_clock;

// 5,000 clips over 600 files on two video and two audio tracks (every
// picture clip with its linked sound), 40 markers and a few titles.
qf::Project bigProject() {
    qf::Project p;
    const char* words[] = {"Beach", "Plan", "Market", "Sunset", "Harbour", "Dog", "Kitchen", "Interview"};
    for (int i = 0; i < 600; ++i) {
        const std::string name = std::string(words[i % 8]) + " " + std::to_string(i) + (i % 5 == 4 ? ".wav" : ".mov");
        p.assets.push_back(qf::MediaAsset{.path = "/media/" + name, .name = name,
                                          .kind = i % 5 == 4 ? qf::MediaKind::audio : qf::MediaKind::video,
                                          .duration = 5.0 + i % 40});
    }
    int made = 0;
    for (int i = 0; made < 5000; ++i) {
        const qf::MediaAsset& a = p.assets[static_cast<std::size_t>(i % 600)];
        const double start = i * 2.0;
        const qf::Uuid link = qf::Uuid::random();
        if (i % 50 == 49) {
            qf::Clip title{.trackID = p.videoTracks[1].id, .kind = qf::ClipKind::text, .start = start, .duration = 2};
            title.text.string = "Chapter " + std::to_string(i / 50);
            p.clips.push_back(title);
            ++made;
            continue;
        }
        if (a.kind == qf::MediaKind::audio) {
            p.clips.push_back(qf::Clip{.trackID = p.audioTracks[1].id, .kind = qf::ClipKind::audio, .assetID = a.id,
                                       .start = start, .duration = 2});
            ++made;
            continue;
        }
        p.clips.push_back(qf::Clip{.trackID = p.videoTracks[0].id, .kind = qf::ClipKind::video, .assetID = a.id,
                                   .start = start, .duration = 2, .linkID = link});
        p.clips.push_back(qf::Clip{.trackID = p.audioTracks[0].id, .kind = qf::ClipKind::audio, .assetID = a.id,
                                   .start = start, .duration = 2, .linkID = link});
        made += 2;
    }
    p.markers = qf::CowVector<qf::Marker>{};
    for (int i = 0; i < 40; ++i)
        p.markers->push_back(qf::Marker{.time = i * 30.0, .name = std::string(words[i % 8]) + " cue " + std::to_string(i)});
    return p;
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const qf::Project project = bigProject();
    const std::set<qf::Uuid> selection{project.clips[0].id, project.clips[1].id};

    const auto labelsStart = Clock::now();
    const auto labels = qf::MentionLabels::cached(project);
    const double labelsMs = std::chrono::duration<double, std::milli>(Clock::now() - labelsStart).count();

    qf::ManualScheduler clock;
    qf::MentionController controller;
    qf::MentionField field(controller, clock);
    qf::MentionList list;
    field.resize(352, 180);
    field.show();
    list.resize(352, 194);
    list.show();
    field.setSources(project.assets, labels);
    std::size_t shown = 0;
    field.onQuery = [&](std::optional<QString> query) {
        // What the box does with a report: the labels (unchanged, so kept),
        // the choices for the query, and the list in place.
        std::vector<qf::MentionOption> options;
        if (query) {
            const auto current = qf::MentionLabels::cached(project);
            options = qf::MentionOption::list(*query, qf::MentionInputs{project, selection, 12.5, *current});
        }
        shown += options.size();
        list.setOptions(std::move(options), 0);
    };
    clock.runDue();

    const QString request = QStringLiteral(
        "cut the best moments of @Beach 8.mov and @clip:Plan 17.mov from 0:05 to 0:12, then a slow zoom at "
        "@marker:Sunset cue 3 and @pl");
    // One round: the request typed six times over, each keystroke timed.
    auto typeRound = [&] {
        std::vector<double> ms;
        for (int pass = 0; pass < 6; ++pass) {
            field.setPlainText(QString());
            clock.runDue();
            for (const QChar c : request) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                const auto start = Clock::now();
                QCoreApplication::sendEvent(&field, &press);
                clock.runDue();
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
        }
        return ms;
    };

    constexpr int kRounds = 7;
    bool differs = false;
    bool described = false;
    qf::bench::Phases phases;
    phases.each([&](const qf::bench::Phase& phase) {
        std::vector<double> p99, p50, worst;
        for (int round = 0; round < kRounds && !differs; ++round) {
            shown = 0;
            const std::vector<double> ms = typeRound();
            if (field.toPlainText() != request) {
                differs = true;
                break;
            }
            p99.push_back(percentile(ms, 0.99));
            p50.push_back(percentile(ms, 0.5));
            worst.push_back(percentile(ms, 1.0));
        }
        if (differs) return;
        if (!described) {
            described = true;
            std::printf("prompt box: %zu clips, %zu clip labels, %zu bold runs at the end, %zu rows shown in all; "
                        "labels made once in %.2fms\n",
                        project.clips.size(), labels->clips.size(), field.boldRanges().size(), shown, labelsMs);
        }
        phase.figure("magic_prompt_keystroke_5000_clips_p99", p99, "ms", 8.0);
        phase.figure("magic_prompt_keystroke_5000_clips_p50", p50, "ms");
        phase.figure("magic_prompt_keystroke_5000_clips_max", worst, "ms");
    });
    if (differs) {
        std::fprintf(stderr, "typed text differs: %s\n", field.toPlainText().toUtf8().constData());
        return 1;
    }
    return 0;
}
