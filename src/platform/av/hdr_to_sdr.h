#pragma once

// Private to platform/av: conversion of HLG and PQ pictures to Rec. 709.

#include <cstddef>
#include <cstdint>

#include "platform/av/media_file.h"
#include "platform/av/video_frame.h"

namespace qf::av {

// Converts rows of 16-bit R'G'B'A (BT.2020 primaries, HLG or PQ encoded, as
// the Y'CbCr matrix gave them) to display-referred Rec. 709 in `out`
// (bgra8 or rgba16f, same size). The curves:
//  - HLG: inverse OETF of BT.2100 to scene light, then the BT.2100 OOTF for
//    a 1000 cd/m² display (system gamma 1.2 on BT.2020 luminance);
//  - PQ: the SMPTE ST 2084 EOTF to cd/m²;
//  - both: 203 cd/m² (BT.2408 reference white) becomes SDR 1.0, BT.2020 to
//    Rec. 709 primaries in linear light (negatives clipped), a highlight
//    roll-off on the largest channel with its knee at 0.9 that keeps the
//    ratios between channels, then the inverse of the Rec. 709 display's
//    response (BT.1886, gamma 2.4), so the display shows that light.
void hdrRowsToRec709(const std::uint16_t* src, std::size_t srcStrideElements, TransferFunction transfer, VideoFrame& out);

// One colour through the same chain, components 0…1 in, 0…1 out; exposed for
// tests.
void hdrToRec709(const double in[3], TransferFunction transfer, double out[3]);

// Converts rows of 16-bit R'G'B'A (BT.2020, PQ encoded) to HLG BT.2020 in
// `out` (bgra8 or rgba16f, same size), the way a PQ source is handed to code
// that works on HLG: the ST 2084 EOTF to cd/m², clipped at the 1000 cd/m² of
// the nominal HLG display, the inverse of the BT.2100 OOTF (system gamma 1.2)
// to scene light, then the HLG OETF. Reference white (203 cd/m²) lands on
// HLG 75 %.
void pqRowsToHlg(const std::uint16_t* src, std::size_t srcStrideElements, VideoFrame& out);
void pqToHlg(const double in[3], double out[3]);

}  // namespace qf::av
