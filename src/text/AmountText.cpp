/*
 * Shortens a double to thirteen significant digits, without trailing zeros.
 */
#include "text/AmountText.h"

#include <cstdio>

namespace kelvane {

std::string formatAmount(double amount)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.13g", amount);
    return text;
}

} // namespace kelvane
