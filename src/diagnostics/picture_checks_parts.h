#pragma once

// How the picture family's files register their checks; one file per group.

#include <exception>
#include <optional>

#include "diagnostics/self_test_run.h"
#include "platform/core/json_coding.h"

namespace qf::diagnostics {

void addGradingChecks(CheckTable& table);  // LEVELS MIDTONES, CUBE FILES, GRADE LEVELS, FILM PRINT
void addDrawingChecks(CheckTable& table);  // UPSCALE, ZOOM, EFFECTS, TITLE STYLE
void addMovieChecks(CheckTable& table);    // EFFECTS PIP, SHAPES

// A value written as project JSON and read back, as a saved file would hold
// it; none when it doesn't read back.
template <class T>
std::optional<T> roundTrip(const T& value) {
    try {
        return json::fromJson<T>(json::Json::parse(json::toJson(value).dump()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace qf::diagnostics
