#pragma once

// The self-test and the developer modes beside it, as plain functions. Each
// runs on the main thread; its waits keep the main loop running, so the
// window stays up while a mode works.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QString>
#include <QStringList>

#include "diagnostics/self_test_run.h"
#include "export/export_settings.h"
#include "model/project.h"

namespace qf {

class MediaStore;

namespace SelfTest {

// The self-test: the set-up (base video, imports in name order, the base
// project saved as "selftest.room"), then the checks of `checks` one after
// another, then the closing line. `finished` receives the exit status: 0
// after "SELFTEST OK", 1 after any FAIL or an early end.
void run(const QString& mediaDir, const QString& outDir, diagnostics::CheckTable checks,
         std::function<void(int status)> finished);

// The checks of a table after a set-up, then the closing line.
void runChecks(std::shared_ptr<diagnostics::SelfTestRun> run, diagnostics::CheckTable checks,
               std::function<void(int status)> finished);

// Why the run cannot start with these folders, as its one "SELFTEST FAIL"
// line naming the folder and the cause; none when the media folder is a
// readable folder and the out folder is (or could be made as) a folder a
// file can be written into. A missing out folder is made here.
std::optional<std::string> folderProblem(const QString& mediaDir, const QString& outDir);

// The set-up alone; false (after "SELFTEST FAIL no video asset") when the
// media hold no video with sound.
bool setUp(diagnostics::SelfTestRun& run);

// The checks written so far, in run order.
diagnostics::CheckTable standardChecks();

// One export through the exporter, waited for: "EXPORT OK name" and true
// when it ended done, else "EXPORT FAIL name: state" and false. An export
// still running after 10 × the project's length + 120 s is cancelled and
// reported as failed("timed out").
bool exportProject(const Project& project, MediaStore& media, const ExportSettings& settings, const QString& path);
// Exports a project to `name` in the run's out folder levelled to −14 LUFS,
// measures the file and writes its "LOUDNESS name OK|FAIL lufs= truePeak=
// length=" line: loudness within 0.6 LU, true peak at most −0.95 dBTP (and
// above −2.5 when `limited`), and the length of the project's sound (WAV,
// within 0.002 s) or of the whole project (within 0.05 s). True when it passed.
bool loudnessCheck(diagnostics::SelfTestRun& run, const std::string& name, const Project& project,
                   ExportSettings::Format format, bool limited);
// The verdict and line of a measured loudness export (none: unmeasurable).
struct LoudnessReading {
    std::optional<double> lufs, truePeak;
    double seconds = 0;
};
bool loudnessPasses(const LoudnessReading& reading, const Project& project, ExportSettings::Format format,
                    bool limited);
std::string loudnessLine(const std::string& name, bool ok, const LoudnessReading& reading, const Project& project);

// The export's final state as the line writes it: idle, running, done or failed("message").
std::string stateText(int kind, const std::string& message);

// The developer modes.
void reverseBench(const QStringList& files);
void bench(const QString& folder);
void benchFiles(const QStringList& files);
void enhanceCheck(const QString& file, double amount);

}  // namespace SelfTest
}  // namespace qf
