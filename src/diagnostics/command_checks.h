#pragma once

// The checks of what a user does through the editor's commands and controls,
// on editor models and project values of their own: the timeline view's
// limits and the bars' drag maths, gaps and pasting, clip properties and
// grades, sticky edges, ripple trims, the shortcut table, the speech
// language and captions from layout to drawing to retyping.

#include <optional>
#include <string>

#include "diagnostics/self_test_run.h"
#include "platform/core/defaults.h"
#include "platform/image/frame.h"

namespace qf::diagnostics {

// Every check of the family, each at its place in the run order.
void addCommandChecks(CheckTable& table);
// Its parts: SHORTCUTS and SPEECH LANGUAGE; the caption check in two turns,
// its draw line and then its result line.
void addKeyAndSpeechChecks(CheckTable& table);
void addCaptionChecks(CheckTable& table);

// One drag of a bar's grip through the bars' own arithmetic (bar 400,
// length 20…400, mirror 1): none when both ends land within 0.01 of the
// expected ones, else the "GRIP FAIL label: start end" line.
std::optional<std::string> gripFailure(int part, double start, double end, double move, double expectedStart,
                                       double expectedEnd, const std::string& label);

// The pixels of a drawn caption frame (8-bit BGRA, top row first, 1280 ×
// 720), every third row and column: white ones in the caption band around
// 0.78 of the height, yellow ones there, and white ones anywhere else.
struct CaptionPixels {
    int white = 0;
    int yellow = 0;
    int elsewhere = 0;
};
CaptionPixels countCaptionPixels(const image::Frame& frame);

// Takes a setting out of a settings store for as long as it lives and puts
// the value it found back when it goes (removes it when there was none), on
// every way out of a check.
class SettingAside {
public:
    SettingAside(Defaults& defaults, std::string key);
    ~SettingAside();
    SettingAside(const SettingAside&) = delete;
    SettingAside& operator=(const SettingAside&) = delete;

private:
    Defaults& defaults_;
    std::string key_;
    std::optional<Defaults::Json> kept_;
};

}  // namespace qf::diagnostics
