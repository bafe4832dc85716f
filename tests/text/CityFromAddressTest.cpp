/*
 * Checks CityFromAddress against a table of addresses, where an empty city means that none is
 * found.
 */
#include "text/CityFromAddress.h"

#include <gtest/gtest.h>

using namespace kelvane;

namespace {

struct CityCase {
    const char *address;
    const char *city;
};

// Spaces separate the parts: 江苏省苏州市 run together gives nothing, nor does a lone 市, while 琼海市 is
// found in third place.
const CityCase kCityCases[] = {
    {"浙江省 杭州市 西湖区 文三路 100号 (310000)", "杭州市"},
    {"上海 上海市 浦东新区 世纪大道 1号", "上海市"},
    {"北京 北京市 海淀区 中关村大街 27号", "北京市"},
    {"广西壮族自治区 南宁市 青秀区 民族大道", "南宁市"},
    {"海南省 省直辖县级行政区划 琼海市 嘉积镇", "琼海市"},
    {"上海市 浦东新区 张江路", "上海市"},
    {"  江苏省   苏州市  工业园区", "苏州市"},
    {"浙江省 杭州市", "杭州市"},
    {"四川省 阿坝藏族羌族自治州 马尔康县 华联超市", ""},
    {"江苏省苏州市工业园区星湖街", ""},
    {"市 区 路", ""},
    {"", ""},
    {"   ", ""},
};

} // namespace

TEST(CityFromAddress, takesTheFirstCityAmongProvinceCityAndDistrict)
{
    for (const auto &c : kCityCases)
        EXPECT_EQ(CityFromAddress(c.address), c.city) << c.address;
}
