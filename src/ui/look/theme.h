#pragma once

// The looks every view draws with: the user's choice (`AppTheme`, kept by the
// shared `ThemeStore` under "appearance"), the four constant palettes, and the
// accessors views call. No accessor caches: each read builds the colour from
// the look in force, so a view repainted after a change shows the new look.

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <string_view>

#include <QColor>
#include <QObject>
#include <QPalette>

#include "model/clip.h"
#include "model/time_text.h"

namespace qf {

class Defaults;

enum class AppTheme { auto_, dark, grey, amber, light };

namespace AppThemes {
inline constexpr std::array<AppTheme, 5> allCases{AppTheme::auto_, AppTheme::dark, AppTheme::grey, AppTheme::amber,
                                                  AppTheme::light};
std::string_view rawValue(AppTheme theme);
std::optional<AppTheme> fromRawValue(std::string_view raw);
// "Auto", "Dark", "Grey", "Amber", "Light".
const char* name(AppTheme theme);
// Whether the desktop is in dark mode (its window colour is dark).
bool systemIsDark();
// `light`, or `auto` while the desktop is light.
bool isLight(AppTheme theme);
}  // namespace AppThemes

// One look's colours, 0xRRGGBB at full opacity, and two opacities for `ink`.
struct Palette {
    std::uint32_t bg, panel, lane, laneAlt, raised, field, ink;
    double strokeAlpha, hoverAlpha;
    std::uint32_t text, textDim, textFaint, onText, accent, video, audio, textClip, clipStroke, offline, hint, well,
        control, button, buttonHover, transport, outline, meterLow, chip, sheet, sheetField, sheetFieldHover,
        sheetFieldStroke, sheetLabel;

    // The palette of a look; `auto` gives dark or light by the desktop's mode.
    static const Palette& of(AppTheme theme);
};

QColor colorOf(std::uint32_t rgb, double alpha = 1.0);

namespace Theme {

// The look whose colours every accessor returns. Computed on first use from
// "appearance" of the shared settings; afterwards written only by the store.
AppTheme current();
void setCurrent(AppTheme theme);
// The palette of `current()`.
const Palette& palette();

QColor bg();
QColor panel();
QColor lane();
QColor raised();
QColor field();
QColor well();
QColor text();
QColor textDim();
QColor textFaint();
QColor ink(double alpha = 1.0);
QColor onText();
QColor accent();
QColor button();
QColor buttonHover();
QColor control();
QColor chip();
QColor transport();
QColor hint();
QColor audio();
QColor video();
QColor textClip();
QColor clipStroke();
QColor offline();
QColor image();  // the same as video
QColor solid();  // the same as textClip
// A fixed tint per clip kind, the same in every look.
QColor clipType(ClipKind kind);
QColor alert();
QColor snap();

}  // namespace Theme

// The application palette of a look: what Qt's own widgets (menus, the file
// dialog, alerts, fields) draw with.
QPalette applicationPalette(const Palette& look);
// The contrast ratio of two opaque colours as WCAG defines it, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// The least contrast text needs to read (WCAG AA for text).
inline constexpr double kReadableContrast = 4.5;
// Sets the application's style: Fusion, with disabled text drawn flat.
void installLookStyle();

class ThemeStore : public QObject {
    Q_OBJECT
public:
    explicit ThemeStore(Defaults& defaults, QObject* parent = nullptr);
    static ThemeStore& shared();

    AppTheme theme() const { return theme_; }
    void setTheme(AppTheme theme);
    AppTheme resolved() const { return resolved_; }
    TimeStyle timeStyle() const { return timeStyle_; }
    void setTimeStyle(TimeStyle style);

    // Recomputes `resolved` and Theme::current from `theme`, then applies.
    void resolve();
    // Pushes the look to the application palette and the main windows.
    void apply();

    // Asked to repaint whatever draws from the palette directly (the timeline).
    static void setRedrawHook(std::function<void()> hook);

signals:
    void themeChanged();
    void resolvedChanged();
    void timeStyleChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Defaults& defaults_;
    AppTheme theme_ = AppTheme::dark;
    AppTheme resolved_ = AppTheme::dark;
    TimeStyle timeStyle_;
};

// The user's time style, read afresh from the defaults on every call so a
// change shows at the next redraw: `simple` only when the stored text is
// exactly "simple".
TimeStyle currentTimeStyle(const Defaults& defaults);

}  // namespace qf
