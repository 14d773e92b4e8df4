#pragma once

// Reference pictures of drawn text, compared with a tolerance so that small
// differences of font rasterising between machines do not fail the check.
// QF_WRITE_GOLDEN=1 writes the reference instead (look at it before keeping it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QImage>

#include "platform/image/picture.h"

namespace qf::test {

inline QImage toImage(const image::Picture& p) {
    QImage img(p.frame.width(), p.frame.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y) std::memcpy(img.scanLine(y), p.frame.row(y), 4 * img.width());
    return img;
}

inline void expectMatchesGolden(const image::Picture& p, const QString& name) {
    const QString path = QString(QF_GOLDEN_DIR) + "/" + name;
    QImage got = toImage(p).convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIntValue("QF_WRITE_GOLDEN") == 1) {
        QDir().mkpath(QF_GOLDEN_DIR);
        ASSERT_TRUE(got.save(path));
        GTEST_SKIP() << "wrote " << path.toStdString();
    }
    QImage want(path);
    ASSERT_FALSE(want.isNull()) << "missing reference " << path.toStdString();
    want = want.convertToFormat(QImage::Format_ARGB32);
    // A pixel or two of size difference is rasterising; compare the common middle.
    ASSERT_LE(std::abs(got.width() - want.width()), 2);
    ASSERT_LE(std::abs(got.height() - want.height()), 2);
    const int w = std::min(got.width(), want.width()), h = std::min(got.height(), want.height());
    const int gx = (got.width() - w) / 2, gy = (got.height() - h) / 2;
    const int wx = (want.width() - w) / 2, wy = (want.height() - h) / 2;
    double total = 0;
    long long off = 0;
    for (int y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(got.constScanLine(y + gy)) + gx;
        const auto* b = reinterpret_cast<const QRgb*>(want.constScanLine(y + wy)) + wx;
        for (int x = 0; x < w; ++x) {
            int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            total += d;
            off += d > 64;
        }
    }
    const double pixels = double(w) * h;
    EXPECT_LT(total / pixels / 255, 0.03) << "mean difference against " << path.toStdString();
    EXPECT_LT(off / pixels, 0.04) << "share of clearly different pixels against " << path.toStdString();
}

}  // namespace qf::test
