#pragma once

namespace qf {

// Qt sets the whole process locale from the environment when the application
// object is made. The program writes and reads its numbers with printf and
// strtod in many places (filter arguments handed to FFmpeg, JSON answers,
// clip labels, notes), and those follow LC_NUMERIC: under a locale with a
// decimal comma "tempo=0.5" became "tempo=0,5". Called right after the
// application object is made, this keeps numbers in the C locale; text,
// collation and dates keep the user's.
void keepNumbersInCLocale();

}  // namespace qf
