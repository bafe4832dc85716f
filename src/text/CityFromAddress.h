// The city of a delivery address, shared by the order import and the customer editor.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// Marketplace addresses read "省 市 区 street", parts parted by ASCII spaces ("上海 上海市 浦东新区 …" for a
// municipality). The city is the first of the first three parts that ends in "市" and holds more than "市"
// alone; the third part covers county-level cities ("海南省 省直辖县级行政区划 琼海市 …"). An address
// without such a part gives "".
std::string CityFromAddress(std::string_view address);

} // namespace kelvane
