// Helpers of the export tests: a file read back as UTF-8, and an export into a scripted save dialog.
#pragma once

#include "store/disk/FileIo.h"
#include "text/GbkCodec.h"

#include <filesystem>
#include <string>

namespace kelvane::test {

inline std::string gbkFileText(const std::filesystem::path &file)
{
    return gbkToUtf8(FileIo::readAll(file).value_or("(missing)"));
}

inline constexpr const char *kHeaderLine = "编号,QQ号,淘宝账号,支付宝,手机,姓名,微信,是否黑名单,备注,购买店铺,订单编号,"
                                           "收货地址,所在城市,金额,交易时间,商品属性,默认物流,快递单号\r\n";

} // namespace kelvane::test
