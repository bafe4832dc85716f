// Amounts as every part of the program writes them.
#pragma once

#include <string>

namespace kelvane {

// "%.13g": 12.5, 1299, 0.3 for 0.1 + 0.2.
std::string formatAmount(double amount);

} // namespace kelvane
