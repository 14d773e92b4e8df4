#pragma once

#include <QString>
#include <QStringList>

namespace qf {

// The user-perceived characters of a text (grapheme clusters), so an emoji or
// a letter with its accents counts as one when names are cut short.
QStringList graphemes(const QString& text);

// The text without spaces and tabs at either end (line ends stay).
QString trimmedBlanks(const QString& text);

}  // namespace qf
