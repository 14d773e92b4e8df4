#pragma once

// Writes a project as an FCPXML 1.10 document: one library holding one
// event, one project and one sequence, whose clips point at the media files
// themselves. The export run writes the returned text to the destination
// file; nothing here touches the disk beyond asking whether media files exist.

#include <compare>
#include <cstdint>
#include <string>

namespace qf {

struct Project;

struct FCPXMLExporter {
    // An exact time in seconds, always in lowest terms with a positive
    // denominator; zero is 0/1.
    struct Rational {
        std::int64_t num = 0;
        std::int64_t den = 1;

        Rational() = default;
        Rational(std::int64_t numerator, std::int64_t denominator);

        // FCPXML time text: "0s", "3s", "1001/30000s".
        std::string fcpxml() const;
        double seconds() const { return static_cast<double>(num) / static_cast<double>(den); }

        // One frame at a frame rate: the nearest standard rate within 0.05
        // keeps its exact duration (1001/30000 for 29.97, 1/30 for 30);
        // any other rate gives 1/n for its nearest whole number n ≥ 1.
        static Rational frameDuration(double fps);

        friend Rational operator+(const Rational& a, const Rational& b);
        friend Rational operator-(const Rational& a, const Rational& b);
        friend bool operator==(const Rational& a, const Rational& b) = default;
        friend std::strong_ordering operator<=>(const Rational& a, const Rational& b);
    };

    // The whole document for a project, prepared for export (already cut to
    // the exported range), named after `title` ("Untitled" when empty).
    // Never fails: what cannot be expressed is left out or becomes a gap.
    static std::string generate(const Project& project, const std::string& title);
};

}  // namespace qf
