#pragma once

// The editor's pages, in the order the page bar shows them.

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

namespace qf {

enum class EditorPage { cut = 0, color = 1, text = 2, exportPage = 3 };

inline constexpr std::array<EditorPage, 4> kEditorPages{EditorPage::cut, EditorPage::color, EditorPage::text,
                                                        EditorPage::exportPage};

// 0…3 give the pages above; any other value gives none.
std::optional<EditorPage> editorPage(int rawValue);
inline int rawValue(EditorPage page) { return static_cast<int>(page); }

// The page's title: the string table's entry for its key ("page.cut", …),
// the key itself when the table has none.
QString title(EditorPage page);
const char* titleKey(EditorPage page);

// The page button's accent colour, opaque sRGB bytes, for light or dark themes.
struct PageTint {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const PageTint&, const PageTint&) = default;
};
PageTint tint(EditorPage page, bool lightTheme);

}  // namespace qf
