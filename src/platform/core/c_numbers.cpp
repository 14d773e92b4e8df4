/*
 * One setlocale call switches the number category for the whole process.
 */
#include "platform/core/c_numbers.h"

#include <clocale>

namespace qf {

void keepNumbersInCLocale() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace qf
