#pragma once

// The four ready-made title styles of the titles panel.

#include <array>
#include <optional>
#include <string_view>

#include "editor/editor_model.h"
#include "model/title_records.h"

namespace qf {

using TitlePreset = EditorModel::TitlePreset;

inline constexpr std::array<TitlePreset, 4> kTitlePresets{TitlePreset::title, TitlePreset::subtitle,
                                                         TitlePreset::lowerThird, TitlePreset::corner};

// "title", "subtitle", "lowerThird", "corner": the case names.
std::string_view rawValue(TitlePreset preset);
// None for any other text.
std::optional<TitlePreset> titlePreset(std::string_view rawValue);
// The preset's complete text style, its text in the interface language.
TextStyle style(TitlePreset preset);

}  // namespace qf
