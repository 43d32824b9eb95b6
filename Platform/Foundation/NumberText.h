#pragma once
// The platform's default text of a number, as log lines and descriptions print it.
#include <string>

namespace platform {

// The shortest text that reads back as exactly `value`. From 1e-4 up to (not including)
// 1e16 in magnitude, and for zero, plain decimals with ".0" after a whole number ("12.0",
// "0.25", "-40.0", "-0.0"); other finite values in exponent form with a signed exponent of
// at least two digits ("1e-05", "1.5e+16"); "nan", "inf" and "-inf".
std::string doubleDescription(double value);

}  // namespace platform
