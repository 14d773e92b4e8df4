#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <string>

#include "render/lut_file.h"
#include "support/temp_dir.h"

using namespace qf;

namespace {

// The eight rows of the size-2 identity table, red fastest.
std::string identityRows(const char* sep = " ", const char* eol = "\n") {
    std::string s;
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                s += std::to_string(r) + sep + std::to_string(g) + sep + std::to_string(b) + eol;
    return s;
}

}  // namespace

TEST(CubeLUT, ReadsIdentityWithCommentsBlankLineAndTabbedSize) {
    auto lut = CubeLUT::fromText("# made by hand\n# second comment\n\nLUT_3D_SIZE\t2\n" + identityRows());
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->size(), 2);
    EXPECT_EQ(lut->table().entryCount(), 8u);
    auto c = lut->sample({0.25, 0.5, 0.75});
    EXPECT_NEAR(c[0], 0.25, 1e-6);
    EXPECT_NEAR(c[1], 0.5, 1e-6);
    EXPECT_NEAR(c[2], 0.75, 1e-6);
    // Inputs are clamped before the lookup; NaN counts as 0.
    auto clamped = lut->sample({-1, 2, 0.5});
    EXPECT_NEAR(clamped[0], 0, 1e-9);
    EXPECT_NEAR(clamped[1], 1, 1e-9);
    EXPECT_NEAR(clamped[2], 0.5, 1e-9);
    EXPECT_NEAR(lut->sample({std::nan(""), 1, 1})[0], 0, 1e-9);
}

TEST(CubeLUT, IgnoresTitleAndDomainAndReadsTabbedCrlfRowsWithTrailingComments) {
    std::string text = "TITLE \"Warm \\\"thing\\\"\"\r\nDOMAIN_MIN 0 0 0\r\nDOMAIN_MAX 1 1 1\r\nLUT_3D_SIZE 2\r\n";
    text += identityRows("\t", " # row\r\n");
    auto lut = CubeLUT::fromText(text);
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->size(), 2);
    // Every other line break of Unicode splits lines too.
    std::string other = "LUT_3D_SIZE 2\v" + identityRows(" ", "\f");
    EXPECT_TRUE(CubeLUT::fromText(other));
    std::string unicodeBreaks = "LUT_3D_SIZE 2\xe2\x80\xa8" + identityRows(" ", "\xc2\x85");
    EXPECT_TRUE(CubeLUT::fromText(unicodeBreaks));
}

TEST(CubeLUT, FallsBackToLatin1ForBytesThatAreNotUtf8) {
    std::string bytes = "# Farbe f\xfcr Himmel\nLUT_3D_SIZE 2\n" + identityRows();
    auto lut = CubeLUT::fromBytes(bytes);
    ASSERT_TRUE(lut);
    // In Latin 1 the byte 0x85 is a line break (NEL), so it separates rows.
    std::string nel = "LUT_3D_SIZE 2\x85" + identityRows(" ", "\x85");
    EXPECT_TRUE(CubeLUT::fromBytes(nel));

    qf::test::TempDir dir;
    qf::test::writeFile(dir.file("latin.cube"), QByteArray::fromStdString(bytes));
    auto fromFile = CubeLUT::fromFile(dir.str("latin.cube"));
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->table(), lut->table());
}

TEST(CubeLUT, RejectsBadSizesAndRowCounts) {
    const std::string rows = identityRows();
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"one row instead of eight", "LUT_3D_SIZE 2\n0 0 0\n"},
        {"size 1", "LUT_3D_SIZE 1\n0 0 0\n"},
        {"size 257", "LUT_3D_SIZE 257\n" + rows},
        {"size 33.0", "LUT_3D_SIZE 33.0\n" + rows},
        {"size without number", "LUT_3D_SIZE\n" + rows},
        {"one-dimensional table", "LUT_1D_SIZE 2\n" + rows},
        {"huge size", "LUT_3D_SIZE 99999999999999999999999\n" + rows},
        {"two signs", "LUT_3D_SIZE --2\n" + rows},
        {"sign after sign", "LUT_3D_SIZE +-2\n" + rows},
        {"sign alone", "LUT_3D_SIZE +\n" + rows},
        {"row of two numbers", "LUT_3D_SIZE 2\n" + rows.substr(0, rows.size() - 6) + "1 1\n"},
        {"row of two numbers and a word", "LUT_3D_SIZE 2\n" + rows.substr(0, rows.size() - 6) + "1 1 x\n"},
        {"nine rows", "LUT_3D_SIZE 2\n" + rows + "0 0 0\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) EXPECT_FALSE(CubeLUT::fromText(c.text)) << c.what;
}

TEST(CubeLUT, SizeLineCommentsRowsAnywhereAndSignedSizes) {
    // The comment is cut before the words are taken.
    EXPECT_TRUE(CubeLUT::fromText("LUT_3D_SIZE 2 # size 3 really\n" + identityRows()));
    // Rows may stand before the size line, and a later size replaces an earlier one.
    EXPECT_TRUE(CubeLUT::fromText(identityRows() + "LUT_3D_SIZE 4\nLUT_3D_SIZE +2\n"));
    EXPECT_FALSE(CubeLUT::fromText("LUT_3D_SIZE 2\n" + identityRows() + "LUT_3D_SIZE 3\n"));
}

TEST(CubeLUT, NumbersParseTheSameInAnyLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    // A decimal-comma locale when the machine has one; the parse must not care.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    auto lut = CubeLUT::fromText("LUT_3D_SIZE 2\n" + identityRows() );
    auto half = CubeLUT::fromText("LUT_3D_SIZE 2\n0.5 0 0\n" + identityRows().substr(6));
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(lut);
    ASSERT_TRUE(half);
    EXPECT_FLOAT_EQ(half->table().data()[0], 0.5f);
    EXPECT_FALSE(CubeLUT::fromText("LUT_3D_SIZE 2\n0,5 0 0\n" + identityRows().substr(6)));
}

TEST(CubeLUT, InterpolatesTrilinearlyInsideCells) {
    // A size-3 table whose red output is red², sampled between lattice points.
    std::string text = "LUT_3D_SIZE 3\n";
    for (int b = 0; b < 3; ++b)
        for (int g = 0; g < 3; ++g)
            for (int r = 0; r < 3; ++r) {
                double x = r / 2.0;
                text += std::to_string(x * x) + " " + std::to_string(g / 2.0) + " " + std::to_string(b / 2.0) + "\n";
            }
    auto lut = CubeLUT::fromText(text);
    ASSERT_TRUE(lut);
    // Red 0.75 lies halfway between 0.5 (0.25) and 1 (1).
    EXPECT_NEAR(lut->sample({0.75, 0.3, 0.6})[0], 0.625, 1e-6);
    EXPECT_NEAR(lut->sample({0.75, 0.3, 0.6})[1], 0.3, 1e-6);
    EXPECT_NEAR(lut->sample({1, 1, 1})[0], 1, 1e-9);
}

TEST(CubeLUT, RefusesMissingFoldersAndOversizedFiles) {
    qf::test::TempDir dir;
    EXPECT_FALSE(CubeLUT::fromFile(dir.str("missing.cube")));
    EXPECT_FALSE(CubeLUT::fromFile(dir.str()));  // a folder
    // A sparse file just over the limit is refused without being read.
    QString big = dir.file("big.cube");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(CubeLUT::kMaxFileBytes + 1));
    }
    EXPECT_FALSE(CubeLUT::fromFile(big.toStdString()));
}

TEST(CubeLUT, RowsWithNumbersThatAreNotFiniteMakeTheTableInvalid) {
    // A grading program that divides by zero writes "nan" or "inf"; such a
    // row can colour no picture, so the file is refused rather than shown
    // with black holes where the row would have been.
    const std::string rows = identityRows();
    const std::string tail = rows.substr(6);  // every row but the first
    for (const char* word : {"nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e39", "-3.5e38", "nan(0x1)"})
        EXPECT_FALSE(CubeLUT::fromText("LUT_3D_SIZE 2\n" + std::string(word) + " 0 0\n" + tail)) << word;
    // Very small numbers, exponent forms and values outside 0…1 are numbers like any other.
    for (const char* word : {"1e-50", "1.5E-3", "+2.5e+0", "-0.25", "3e38"}) {
        auto lut = CubeLUT::fromText("LUT_3D_SIZE 2\n" + std::string(word) + " 0 0\n" + tail);
        ASSERT_TRUE(lut) << word;
        EXPECT_FLOAT_EQ(lut->table().data()[0], std::strtof(word, nullptr)) << word;
    }
}

TEST(CubeLUT, FilesThatAreNoTableAreRefusedWithoutWaitingOnThem) {
    qf::test::TempDir dir;
    // A pipe would block a reader until someone writes to it, a device never
    // ends; neither is read. Bytes that are no text and a one-dimensional
    // table are read and refused.
    const std::string pipe = dir.str("pipe.cube");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string device = dir.str("zero.cube");
    ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
    QByteArray noise(100000, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    qf::test::writeFile(dir.file("noise.cube"), noise);
    std::string oneD = "TITLE \"gamma\"\nLUT_1D_SIZE 8\n";
    for (int i = 0; i < 8; ++i) oneD += std::to_string(i / 7.0) + " " + std::to_string(i / 7.0) + " " + std::to_string(i / 7.0) + "\n";
    qf::test::writeFile(dir.file("oned.cube"), QByteArray::fromStdString(oneD));
    for (const std::string& path : {pipe, device, dir.str("noise.cube"), dir.str("oned.cube")})
        EXPECT_FALSE(CubeLUT::fromFile(path)) << path;
}
