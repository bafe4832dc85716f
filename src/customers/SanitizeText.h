// The character replacement applied to typed texts before they are stored, so that a stored text
// cannot add a column to or quote a field of the exported customer table.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// ' becomes ’, " is removed, , becomes ，, = becomes 〓; everything else stays as it is.
std::string SanitizeText(std::string_view text);

} // namespace kelvane
