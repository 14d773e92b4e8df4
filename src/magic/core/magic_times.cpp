/*
 * Finds times in request text and pairs them into stretches, and takes the snapshot of selection,
 * playhead and range. MagicTimes::times runs the patterns in a fixed order and returns separate
 * matches sorted by position. Both span and recognised walk the neighbours in that list, looking
 * at the words between two times and just before the first.
 */
#include "magic/core/magic_times.h"

#include <algorithm>
#include <array>

#include <QRegularExpression>

namespace qf {

namespace {

enum class Form { timecode, clock, minutes, seconds };

struct Pattern {
    Form form;
    QRegularExpression regex;
};

// Tried in this order: a timecode is taken before its parts could be read as
// shorter clock times. The look-behinds keep "3.1:05" and "12:30:45:10:20"
// from yielding a time out of their middle.
const std::array<Pattern, 4>& patterns() {
    static const auto options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    // Each pattern captures its fields from the largest unit down, one group per field. secondsOf
    // relies on that order and count, so the two must change together.
    static const std::array<Pattern, 4> list{{
        {Form::timecode,
         QRegularExpression(QStringLiteral(R"((?<![\d:.])(\d{1,2}):(\d{2}):(\d{2})[;:](\d{2})(?![\d:]))"), options)},
        {Form::clock, QRegularExpression(QStringLiteral(R"((?<![\d:.])(\d{1,2}):(\d{2}):(\d{2}(?:\.\d+)?)(?![\d:]))"),
                                         options)},
        {Form::minutes, QRegularExpression(QStringLiteral(R"((?<![\d:.])(\d{1,3}):(\d{2}(?:\.\d+)?)(?![\d:]))"), options)},
        {Form::seconds,
         QRegularExpression(QStringLiteral(R"((?<![\d:.])(\d+(?:\.\d+)?)\s*(?:s|secs?|seconds?)\b)"), options)},
    }};
    return list;
}

std::optional<double> secondsOf(Form form, const std::vector<double>& n, double fps) {
    switch (form) {
    case Form::timecode:
        if (n.size() != 4) return std::nullopt;
        // At 30 fps "1:02:03:15" is 3600 + 120 + 3 + 0.5 = 3723.5. The floor of 1 keeps a zero
        // rate from dividing.
        return n[0] * 3600 + n[1] * 60 + n[2] + n[3] / std::max(fps, 1.0);
    case Form::clock:
        if (n.size() != 3) return std::nullopt;
        return n[0] * 3600 + n[1] * 60 + n[2];
    case Form::minutes:
        if (n.size() != 2) return std::nullopt;
        return n[0] * 60 + n[1];
    case Form::seconds:
        if (n.size() != 1) return std::nullopt;
        return n[0];
    }
    return std::nullopt;
}

// Ends are exclusive, so ranges that only touch do not overlap.
bool overlaps(const TextRange& a, const TextRange& b) { return a.location < b.end() && b.location < a.end(); }

// Line breaks are left in place, so two times on separate lines are not joined by a connector.
QString trimSpacesAndTabs(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
    return s.mid(a, b - a);
}

// Compares the whole text, which must already be trimmed and in lower case; "and then" or nothing
// at all between two times is no connector.
bool isConnector(const QString& between) {
    static const std::array<QString, 8> words{QStringLiteral("and"),     QStringLiteral("to"),
                                              QStringLiteral("-"),       QStringLiteral("\u2013"),
                                              QStringLiteral("\u2014"),  QStringLiteral("through"),
                                              QStringLiteral("until"),   QStringLiteral("till")};
    return std::find(words.begin(), words.end(), between) != words.end();
}

// Needs b to start at or after the end of a; callers check that first, since the length passed to
// mid would otherwise be negative.
QString betweenText(const QString& text, const MagicTimes::Typed& a, const MagicTimes::Typed& b) {
    return trimSpacesAndTabs(text.mid(a.range.end(), b.range.location - a.range.end()).toLower());
}

// How many units of lead-in word stand before the first time: 8 for
// "between ", 5 for "from ", 0 for none.
qsizetype leadIn(const QString& text, const MagicTimes::Typed& first) {
    // Twelve units are enough to hold the longest lead-in, which must end in a single space right
    // before the time.
    const qsizetype from = std::max<qsizetype>(0, first.range.location - 12);
    const QString lead = text.mid(from, first.range.location - from).toLower();
    if (lead.endsWith(QStringLiteral("between "))) return 8;
    if (lead.endsWith(QStringLiteral("from "))) return 5;
    return 0;
}

}  // namespace

std::vector<MagicTimes::Typed> MagicTimes::times(const QString& text, double fps) {
    std::vector<Typed> out;
    for (const Pattern& p : patterns()) {
        if (!p.regex.isValid()) continue;
        auto it = p.regex.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const TextRange range{m.capturedStart(0), m.capturedLength(0)};
            // Earlier forms win. In "1:02:03;04" the clock pattern also matches "1:02:03", because
            // its look-ahead allows a semicolon, and is dropped here as part of the timecode.
            if (std::any_of(out.begin(), out.end(), [&](const Typed& t) { return overlaps(t.range, range); }))
                continue;
            std::vector<double> numbers;
            for (int g = 1; g <= m.lastCapturedIndex(); ++g) {
                if (m.capturedStart(g) < 0) continue;
                bool ok = false;
                const double v = m.captured(g).toDouble(&ok);
                if (ok) numbers.push_back(v);
            }
            // Digits of other scripts match \d but read as no number: such a
            // match is not a time rather than a time made of the wrong fields.
            const auto seconds = secondsOf(p.form, numbers, fps);
            if (!seconds) continue;
            out.push_back({range, m.captured(0), *seconds, p.form == Form::seconds});
        }
    }
    // Matches were gathered pattern by pattern; callers that compare neighbours need them in text
    // order.
    std::sort(out.begin(), out.end(), [](const Typed& a, const Typed& b) { return a.range.location < b.range.location; });
    return out;
}

std::optional<MagicTimes::Span> MagicTimes::span(const QString& text, double fps) {
    const std::vector<Typed> found = times(text, fps);
    for (std::size_t i = 0; i + 1 < found.size(); ++i) {
        const Typed& a = found[i];
        const Typed& b = found[i + 1];
        if (b.range.location < a.range.end()) continue;
        if (!isConnector(betweenText(text, a, b))) continue;
        qsizetype from = a.range.location;
        if (const qsizetype lead = leadIn(text, a)) {
            // After a lead-in, plain seconds count as moments: "from 5s to 10s" is 5 to 10. Times
            // that are equal or run backwards are passed over and the next pair is tried.
            if (!(a.seconds < b.seconds)) continue;
            from -= lead;
        } else {
            // Without a lead-in "5s to 10s" may be two lengths, so both times must be written in
            // clock or timecode form.
            if (a.unitOnly || b.unitOnly || !(a.seconds < b.seconds)) continue;
        }
        // The text is cut from the request as typed and includes the lead-in: for "From 0:05 to
        // 0:12" the start moves from 5 back to 0.
        return Span{a.seconds, b.seconds, text.mid(from, b.range.end() - from)};
    }
    return std::nullopt;
}

std::vector<TextRange> MagicTimes::recognised(const QString& text) {
    // The frame rate affects only the seconds, which are not used here, so any value gives the
    // same ranges.
    const std::vector<Typed> found = times(text, 30);
    std::vector<TextRange> out;
    for (const Typed& t : found)
        if (!t.unitOnly) out.push_back(t.range);
    // A bare number of seconds is coloured only as half of a pair with both a lead-in and a
    // connector. These ranges are appended after the others, so the result is not in text order.
    for (std::size_t i = 0; i + 1 < found.size(); ++i) {
        const Typed& a = found[i];
        const Typed& b = found[i + 1];
        if (!(a.unitOnly || b.unitOnly) || b.range.location < a.range.end()) continue;
        if (isConnector(betweenText(text, a, b)) && leadIn(text, a) > 0) {
            out.push_back(a.range);
            out.push_back(b.range);
        }
    }
    return out;
}

MagicPointers MagicPointers::of(const Project& project, const std::set<Uuid>& selection, double playhead) {
    std::vector<const Clip*> chosen;
    for (const Clip& c : project.clips)
        if (selection.contains(c.id)) chosen.push_back(&c);
    // Clips that start together go by track: at 2 s, one on V2 comes before one on V1. Stable
    // sorting keeps project order for clips that tie on both.
    std::stable_sort(chosen.begin(), chosen.end(), [&](const Clip* a, const Clip* b) {
        if (a->start != b->start) return a->start < b->start;
        return trackOrder(project, a->trackID) < trackOrder(project, b->trackID);
    });
    MagicPointers out;
    out.playhead = playhead;
    for (const Clip* c : chosen) out.selected.push_back(c->id);
    // With no play range in the project, the optional stays empty.
    if (auto r = project.playRange()) out.range = Range{r->start, r->end};
    return out;
}

}  // namespace qf
