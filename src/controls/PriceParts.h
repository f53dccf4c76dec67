#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

// A price in the parts the price editor's buttons choose: the integer part and up to three
// fraction parts, by price format index (the items of the editor's format list).
struct PriceParts {
    static constexpr int kFormatCount = 22;
    static constexpr int kThirtySecondsPlus = 8;
    static constexpr int kWhole = 16;
    static constexpr int kTenths = 17;
    static constexpr int kHundredths = 18;
    static constexpr int kThousandths = 19;
    static constexpr int kHalfSteps = 20;
    static constexpr int kQuarterSteps = 21;

    int64_t whole = 0;
    int first = 0;
    int second = 0;
    int third = 0;

    // Splits |value|, rounding each part half up and carrying a full unit into the integer part.
    static PriceParts Split(double value, int format);
    // The unsigned price of the parts.
    double Compose(int format) const;

    static int Denominator(int format);
    static int32_t FormatCode(int format);
    // The format index of a value-field format code; -1 for a code that is no price format.
    static int FormatOfCode(int32_t code);
    // The step of "Up" and "Down".
    static double Unit(int format);
    static bool IsFraction(int format) { return format >= 0 && format < kWhole; }

    // Reads typed text in the format; the text is rewritten in normal form. False when nothing
    // could be read.
    static bool Parse(std::string& text, int format, double& value);
};

} // namespace TheTovrik
