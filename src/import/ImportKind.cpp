/*
 * Holds one constant record per import kind and returns references to them, which stay valid for
 * the whole run.
 */
#include "import/ImportKind.h"

namespace kelvane {

namespace {

constexpr ImportKindInfo kOrderReport{
    "打开订单报表", "*.csv|*.csv",  ".csv", "\"买家支付宝账号\"", "请打开订单报表进行导入！",
    "订单报表",     kMaxReportBytes};
constexpr ImportKindInfo kItemReport{"打开宝贝报表", "*.csv|*.csv",  ".csv", "\"商品属性\"", "请打开宝贝报表进行导入！",
                                     "宝贝报表",     kMaxReportBytes};
// The empty marker lets any text pass, so no message for a wrong file is needed.
constexpr ImportKindInfo kQqList{"打开QQ号码文档", "*.txt|*.txt", ".txt", "", "", "QQ号码文档", kMaxQqListBytes};
constexpr ImportKindInfo kCustomerTable{
    "打开从本软件导出的数据表",     "*.csv|*.csv", ".csv",         "编号,QQ号,淘宝账号,",
    "请打开从本软件导出的数据表！", "客户表",      kMaxReportBytes};

} // namespace

const ImportKindInfo &importKindInfo(ImportKind kind)
{
    switch (kind) {
    case ImportKind::OrderReport:
        return kOrderReport;
    case ImportKind::ItemReport:
        return kItemReport;
    case ImportKind::QqList:
        return kQqList;
    // Leaves the switch for the final return, which also answers any value without a case.
    case ImportKind::CustomerTable:
        break;
    }
    return kCustomerTable;
}

} // namespace kelvane
