/*
 * Turns a raw number into a checked editor page, and a page into its title and accent colour.
 * title() looks up the key from titleKey() in the loaded translations and falls back to a built-in
 * English name. The functions keep no state of their own, so they can be called in any order.
 */
#include "editor/editor_page.h"
#include "editor/editor_state.h"

#include <QCoreApplication>

namespace qf {

std::optional<EditorPage> editorPage(int rawValue) {
    // The range check comes before the cast, so 4 or -1 give none instead of an EditorPage that
    // matches no case in the switches below.
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<EditorPage>(rawValue);
}

const char* titleKey(EditorPage page) {
    switch (page) {
        case EditorPage::cut: return "page.cut";
        case EditorPage::color: return "page.color";
        case EditorPage::text: return "page.text";
        case EditorPage::exportPage: return "page.export";
    }
    return "page.cut";
}

// The English string table: with no translation loaded, a page shows these
// names rather than its bare key.
static const char* englishTitle(EditorPage page) {
    switch (page) {
        case EditorPage::cut: return "Cut";
        case EditorPage::color: return "Color";
        case EditorPage::text: return "Text";
        case EditorPage::exportPage: return "Export";
    }
    return "Cut";
}

QString title(EditorPage page) {
    const char* key = titleKey(page);
    const QString translated = QCoreApplication::translate("EditorPage", key);
    // translate() returns the key itself when it finds no translation, so a result equal to the
    // key counts as a missing entry.
    return translated == QLatin1String(key) ? QString::fromLatin1(englishTitle(page)) : translated;
}

PageTint tint(EditorPage page, bool lightTheme) {
    switch (page) {
        case EditorPage::cut: return lightTheme ? PageTint{0x24, 0x77, 0xDB} : PageTint{0x5A, 0xA9, 0xFF};
        case EditorPage::color: return lightTheme ? PageTint{0xD9, 0x65, 0x0F} : PageTint{0xFF, 0x9A, 0x4D};
        case EditorPage::text: return lightTheme ? PageTint{0x77, 0x46, 0xDB} : PageTint{0xB4, 0x8C, 0xFF};
        case EditorPage::exportPage: return lightTheme ? PageTint{0x16, 0x89, 0x4C} : PageTint{0x54, 0xCF, 0x8D};
    }
    return {};
}

}  // namespace qf
