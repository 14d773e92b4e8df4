/*
 * Holds the four colour tables, decides which look is in force, and pushes it to Qt's widgets. The
 * look lives in one process-wide slot: the colour accessors read it on every call, and `current()`
 * fills it from the settings if nothing has set it yet. A change of theme goes through `setTheme`,
 * which saves the choice, then `resolve`, which turns auto into dark or light and writes the slot,
 * then `apply`, which builds the application palette from the slot and runs the redraw hook. The
 * slot, the hook and the desktop's mode are plain statics without a lock. Constructing a store
 * neither writes the slot nor applies a palette, so `resolve` or `apply` has to be called for Qt's
 * widgets to take the look.
 */
#include "ui/look/theme.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

#include "platform/core/defaults.h"

namespace qf {

namespace {

constexpr const char* kAppearanceKey = "appearance";
constexpr const char* kTimeStyleKey = "timeStyle";

// clang-format off
const Palette kDark{
    0x0A0A0A, 0x111111, 0x0D0D0D, 0x0A0A0A, 0x1A1A1A, 0x181818, 0xFFFFFF, 0.085, 0.07,
    0xF2F2F0, 0x9A9A96, 0x5C5C59, 0x0A0A0A, 0xFF4A1C, 0x1E1E1E, 0x151515, 0x1B1B1B, 0x2C2C2C, 0x5A1F1F,
    0x3E3E3C, 0x262626, 0x3A3A3A, 0x242424, 0x2E2E2E, 0x161616, 0x2C2C2C, 0xD9D9D6, 0xC9C9C5, 0x141414,
    0x1E1E1E, 0x262626, 0x2E2E2E, 0xA8A8A4};
// The values are positional and follow the field order of `Palette`: the seventh is `ink`, the
// next two are its opacities, then `text` begins the third group. A field added or moved in the
// struct must be added or moved in all four tables, since neighbours share a type and a shift
// would still compile.
const Palette kGrey{
    0x1C1C1C, 0x232323, 0x1F1F1F, 0x1C1C1C, 0x2D2D2D, 0x2A2A2A, 0xFFFFFF, 0.09, 0.07,
    0xF2F2F0, 0xA6A6A2, 0x6F6F6C, 0x1C1C1C, 0xFF4A1C, 0x333333, 0x2A2A2A, 0x303030, 0x444444, 0x6A2A2A,
    0x585856, 0x383838, 0x4C4C4C, 0x363636, 0x404040, 0x2A2A2A, 0x444444, 0xD9D9D6, 0xCFCFCB, 0x262626,
    0x303030, 0x383838, 0x424242, 0xAEAEAA};
const Palette kAmber{
    0x100B06, 0x18120A, 0x130E08, 0x100B06, 0x261C10, 0x22190E, 0xFFE8CC, 0.09, 0.075,
    0xF7E7CF, 0xB39B7C, 0x76634C, 0x140E07, 0xFFA43A, 0x2E2316, 0x21180D, 0x2A1F13, 0x45341F, 0x5E2414,
    0x5A4830, 0x352816, 0x523F27, 0x33261A, 0x403021, 0x21190F, 0x3E3022, 0xE6D6BD, 0xD8C6AA, 0x1A140C,
    0x261D13, 0x30251A, 0x3A2D1F, 0xB8A182};
// Here `ink` is black where the dark and grey looks have white, so the same translucent overlay
// darkens the ground instead of lightening it.
const Palette kLight{
    0xE3E3E0, 0xF4F4F2, 0xEAEAE7, 0xE3E3E0, 0xFFFFFF, 0xFFFFFF, 0x000000, 0.11, 0.055,
    0x1C1C1B, 0x5F5F5B, 0x98988F, 0xFFFFFF, 0xF0451A, 0x6A6A67, 0x73736F, 0x6A6A67, 0x5A5A57, 0x9A3A30,
    0x9E9E99, 0xD5D5D1, 0xC6C6C1, 0xE4E4E1, 0xDADAD6, 0xE6E6E3, 0xC4C4BF, 0x8C8C87, 0x3A3A38, 0xF4F4F2,
    0xFFFFFF, 0xF8F8F6, 0xD3D3CE, 0x5F5F5B};
// clang-format on

// The choice stored under "appearance"; missing or unknown means dark.
AppTheme storedChoice(const Defaults& defaults) {
    // The stored text is matched against `rawValue`, so renaming a raw value sends users who saved
    // the old one back to dark.
    return AppThemes::fromRawValue(defaults.stringValue(kAppearanceKey)).value_or(AppTheme::dark);
}

AppTheme resolvedOf(AppTheme theme) {
    if (theme != AppTheme::auto_) return theme;
    return AppThemes::systemIsDark() ? AppTheme::dark : AppTheme::light;
}

// Empty until the first read or `setCurrent`. As a function-local static it is built on first use,
// whatever the initialisation order of other files.
std::optional<AppTheme>& currentSlot() {
    static std::optional<AppTheme> current;
    return current;
}

// May hold an empty function, which throws when called, so callers test it first.
std::function<void()>& redrawHook() {
    static std::function<void()> hook;
    return hook;
}

// The desktop's mode as first seen, so the palette we set ourselves is not
// mistaken for the desktop's.
std::optional<bool>& systemDarkSeen() {
    static std::optional<bool> seen;
    return seen;
}

}  // namespace

// ---- AppTheme ------------------------------------------------------------------------------

namespace AppThemes {

std::string_view rawValue(AppTheme theme) {
    // Indexed by the enumerator's number, so the order must match `AppTheme`: `amber` is 3 and
    // gives "amber". The same holds for the display names in `name`.
    static constexpr std::string_view raws[] = {"auto", "dark", "grey", "amber", "light"};
    return raws[static_cast<int>(theme)];
}

std::optional<AppTheme> fromRawValue(std::string_view raw) {
    for (AppTheme t : allCases)
        if (rawValue(t) == raw) return t;
    return std::nullopt;
}

const char* name(AppTheme theme) {
    static constexpr const char* names[] = {"Auto", "Dark", "Grey", "Amber", "Light"};
    return names[static_cast<int>(theme)];
}

bool systemIsDark() {
    if (systemDarkSeen()) return *systemDarkSeen();
    // The desktop's own window colour, before we set any palette of ours.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    // Lightness runs from 0 to 255: a window colour of #1E1E1E gives 30 and counts as dark,
    // #EFEFEF gives 239 and counts as light. Only an answer read from a real application is
    // remembered; the early false above is not, so a later call can still find the true mode.
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    systemDarkSeen() = dark;
    return dark;
}

bool isLight(AppTheme theme) {
    if (theme == AppTheme::light) return true;
    if (theme == AppTheme::auto_) return !systemIsDark();
    return false;
}

}  // namespace AppThemes

// ---- palettes --------------------------------------------------------------------------------

const Palette& Palette::of(AppTheme theme) {
    switch (theme) {
        case AppTheme::dark: return kDark;
        case AppTheme::grey: return kGrey;
        case AppTheme::amber: return kAmber;
        case AppTheme::light: return kLight;
        case AppTheme::auto_: break;
    }
    return AppThemes::systemIsDark() ? kDark : kLight;
}

QColor colorOf(std::uint32_t v, double alpha) {
    // For example 0xFF4A1C splits into red 255, green 74 and blue 28; bits above the low 24 are
    // ignored.
    QColor c((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// ---- Theme -------------------------------------------------------------------------------------

namespace Theme {

AppTheme current() {
    if (!currentSlot()) currentSlot() = resolvedOf(storedChoice(Defaults::shared()));
    return *currentSlot();
}

// Only writes the slot: nothing is repainted or signalled here, which is left to
// `ThemeStore::resolve`.
void setCurrent(AppTheme theme) { currentSlot() = theme; }

const Palette& palette() { return Palette::of(current()); }

QColor bg() { return colorOf(palette().bg); }
QColor panel() { return colorOf(palette().panel); }
QColor lane() { return colorOf(palette().lane); }
QColor raised() { return colorOf(palette().raised); }
QColor field() { return colorOf(palette().field); }
QColor well() { return colorOf(palette().well); }
QColor text() { return colorOf(palette().text); }
QColor textDim() { return colorOf(palette().textDim); }
QColor textFaint() { return colorOf(palette().textFaint); }
QColor ink(double alpha) { return colorOf(palette().ink, alpha); }
QColor onText() { return colorOf(palette().onText); }
QColor accent() { return colorOf(palette().accent); }
QColor button() { return colorOf(palette().button); }
QColor buttonHover() { return colorOf(palette().buttonHover); }
QColor control() { return colorOf(palette().control); }
QColor chip() { return colorOf(palette().chip); }
QColor transport() { return colorOf(palette().transport); }
QColor hint() { return colorOf(palette().hint); }
QColor audio() { return colorOf(palette().audio); }
QColor video() { return colorOf(palette().video); }
QColor textClip() { return colorOf(palette().textClip); }
QColor clipStroke() { return colorOf(palette().clipStroke); }
QColor offline() { return colorOf(palette().offline); }
QColor image() { return video(); }
QColor solid() { return textClip(); }

QColor clipType(ClipKind kind) {
    switch (kind) {
        case ClipKind::video:
        case ClipKind::image: return colorOf(0x3A5A80);
        case ClipKind::audio: return colorOf(0x2F6A47);
        case ClipKind::solid: return colorOf(0x7A6428);
        case ClipKind::text: return colorOf(0x664675);
    }
    return colorOf(0x3A5A80);
}

QColor alert() { return colorOf(0xFF4A1C); }
QColor snap() { return colorOf(0xF2C14E); }

}  // namespace Theme

// ---- the store ------------------------------------------------------------------------------------

ThemeStore::ThemeStore(Defaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    theme_ = storedChoice(defaults_);
    resolved_ = resolvedOf(theme_);
    timeStyle_ = TimeStyle::fromStoredValue(defaults_.stringValue(kTimeStyleKey)).value_or(TimeStyle::timecode);
    // The desktop's colour scheme changes reach us as palette changes.
    if (qApp) qApp->installEventFilter(this);
}

// The first call should come after the application object exists, because the constructor installs
// its event filter only when `qApp` is set.
ThemeStore& ThemeStore::shared() {
    static ThemeStore* store = new ThemeStore(Defaults::shared());  // lives as long as the process
    return *store;
}

void ThemeStore::setTheme(AppTheme theme) {
    if (theme == theme_) return;
    theme_ = theme;
    defaults_.set(kAppearanceKey, std::string(AppThemes::rawValue(theme)));
    // Sent before `resolve`, so a slot connected directly sees the new `theme()` but still the old
    // `resolved()` and the old colours. Views that read colours should wait for `resolvedChanged`.
    emit themeChanged();
    resolve();
}

TimeStyle currentTimeStyle(const Defaults& defaults) {
    auto stored = defaults.value(kTimeStyleKey);
    // The type is tested before the text is taken, so a stored number or other non-string value
    // falls through to timecode.
    if (stored && stored->is_string() && stored->get_ref<const std::string&>() == "simple") return TimeStyle::simple;
    return TimeStyle::timecode;
}

void ThemeStore::setTimeStyle(TimeStyle style) {
    if (style == timeStyle_) return;
    timeStyle_ = style;
    defaults_.set(kTimeStyleKey, std::string(style.storedValue()));
    emit timeStyleChanged();
    if (redrawHook()) redrawHook()();
}

void ThemeStore::resolve() {
    const AppTheme r = resolvedOf(theme_);
    // Written before the signal so that listeners already read the new colours; the application
    // palette follows only in `apply`. Going from auto on a dark desktop to dark leaves
    // `resolved_` equal, so no signal is sent, yet `apply` still runs.
    Theme::setCurrent(r);
    if (resolved_ != r) {
        resolved_ = r;
        emit resolvedChanged();
    }
    apply();
}

void ThemeStore::apply() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    AppThemes::systemIsDark();  // remember the desktop's mode before our palette replaces it
    // Taken from the slot, not from `theme_`, so after a change of theme `resolve` must have run
    // first.
    const Palette& p = Theme::palette();
    const QPalette pal = applicationPalette(p);
    QApplication::setPalette(pal);
    // A desktop's platform theme may give these classes palettes of their
    // own (its menu and list colours), which would mix with ours.
    for (const char* cls : {"QMenu", "QMenuBar", "QAbstractItemView", "QHeaderView", "QAbstractButton", "QToolButton",
                            "QCheckBox", "QRadioButton", "QComboBox", "QLineEdit", "QTextEdit", "QTextControl",
                            "QLabel", "QMessageBoxLabel", "QTabBar", "QGroupBox"})
        QApplication::setPalette(pal, cls);
    // Main windows and the settings window take the panel colour; dialogs and
    // popups keep the application palette.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The settings window is recognised by its exact title, so changing that title would drop
        // it from this loop.
        if (!qobject_cast<QMainWindow*>(w) && w->windowTitle() != "Settings") continue;
        QPalette wp = w->palette();
        wp.setColor(QPalette::Window, colorOf(p.panel));
        w->setPalette(wp);
        w->update();
    }
    if (redrawHook()) redrawHook()();
}

namespace {

double relativeLuminance(const QColor& c) {
    // Undoes the sRGB curve, since luminance is a weighted sum of linear light. The weights add up
    // to 1, giving 0 for black and 1 for white; alpha plays no part.
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Text for a bar of colour `bar`: `preferred` when it reads there (4.5:1,
// the WCAG AA level for text), else black or white, whichever reads better.
QColor readableOn(const QColor& bar, const QColor& preferred) {
    // In the light look, white on the accent 0xF0451A reaches only about 3.8, so black at about
    // 5.6 is used instead.
    if (contrastRatio(preferred, bar) >= kReadableContrast) return preferred;
    // The two ratios multiply to 21 for any opaque bar, so the better one is at least about 4.58
    // and meets the limit.
    return contrastRatio(Qt::black, bar) >= contrastRatio(Qt::white, bar) ? QColor(Qt::black) : QColor(Qt::white);
}

// Fusion etches disabled text with a light copy one pixel down and right,
// which on these dark grounds looks embossed and blurred.
class LookStyle final : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style it wraps.
    LookStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_EtchDisabledText || hint == SH_DitherDisabledText) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The 0.05 terms keep the divisor above zero for black; black against white gives 1.05 / 0.05
    // = 21. The order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette applicationPalette(const Palette& p) {
    QPalette pal;
    // Without a colour group, `setColor` fills the active, inactive and disabled groups alike, so
    // the disabled colours below must be set after these.
    pal.setColor(QPalette::Window, colorOf(p.panel));
    pal.setColor(QPalette::WindowText, colorOf(p.text));
    pal.setColor(QPalette::Base, colorOf(p.field));
    pal.setColor(QPalette::AlternateBase, colorOf(p.raised));
    pal.setColor(QPalette::Text, colorOf(p.text));
    pal.setColor(QPalette::PlaceholderText, colorOf(p.textFaint));
    pal.setColor(QPalette::Button, colorOf(p.button));
    pal.setColor(QPalette::ButtonText, colorOf(p.text));
    pal.setColor(QPalette::BrightText, colorOf(p.text));
    pal.setColor(QPalette::Highlight, colorOf(p.accent));
    pal.setColor(QPalette::HighlightedText, readableOn(colorOf(p.accent), colorOf(p.onText)));
    pal.setColor(QPalette::ToolTipBase, colorOf(p.raised));
    pal.setColor(QPalette::ToolTipText, colorOf(p.text));
    // Disabled text is the dimmed text colour, which still reads on every
    // ground it meets; a disabled item under the pointer is marked with a
    // raised bar, not the accent.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText,
                                     QPalette::HighlightedText, QPalette::BrightText})
        pal.setColor(QPalette::Disabled, role, colorOf(p.textDim));
    pal.setColor(QPalette::Disabled, QPalette::Highlight, colorOf(p.raised));
    return pal;
}

void installLookStyle() { QApplication::setStyle(new LookStyle); }

// One hook serves the whole process: a new one replaces the last, and an empty one turns it off.
void ThemeStore::setRedrawHook(std::function<void()> hook) { redrawHook() = std::move(hook); }

// A filter on the application sees events for its other objects too, hence the test on `watched`.
// The palette set by `apply` is announced as a palette change, not a theme change, so `resolve`
// does not set itself off again.
bool ThemeStore::eventFilter(QObject* watched, QEvent* event) {
    // Qt 6.4 tells a desktop scheme change only as a theme change; the mode
    // itself is read once, before our own palette covers the desktop's.
    if (watched == qApp && event->type() == QEvent::ThemeChange) resolve();
    return QObject::eventFilter(watched, event);
}

}  // namespace qf
