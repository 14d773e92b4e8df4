/*
 * Splits text at grapheme boundaries and trims blanks by index, both counting UTF-16 units and
 * returning copies.
 */
#include "mcp/text_units.h"

#include <QTextBoundaryFinder>

namespace qf {

QStringList graphemes(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start) out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

QString trimmedBlanks(const QString& text) {
    qsizetype a = 0, b = text.size();
    while (a < b && (text[a] == QLatin1Char(' ') || text[a] == QLatin1Char('\t'))) ++a;
    while (b > a && (text[b - 1] == QLatin1Char(' ') || text[b - 1] == QLatin1Char('\t'))) --b;
    // For blanks alone a reaches b, so the second loop stops at once and mid gives an empty
    // string.
    return text.mid(a, b - a);
}

}  // namespace qf
