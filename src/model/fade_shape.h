#pragma once

#include "model/effect_records.h"

namespace qf {

// A fade's level at progress x (0…1) along its curve: linear x, easeIn x³,
// easeOut 1 − (1 − x)³, smooth x² × (3 − 2x). Clip fades, picture fades and
// the audio mix's fade ramps share it (defined with the sound envelopes).
double fadeShape(FadeCurve curve, double x);

}  // namespace qf
