// The order report: one row per order, buyers repeating, a few orders listed twice.
#include "FakeData.h"
#include "GbkFile.h"
#include "ReportFiles.h"

namespace kelvane::gen {

// The names must match the cells of appendOrderRow() in number and order: 32 are written there one
// by one and 12 by its closing loop.
const char *const kOrderReportHeader[44] = {
    "订单编号",     "买家会员名",   "买家支付宝账号",   "买家应付货款",     "买家应付邮费",     "买家支付积分",
    "总金额",       "返点积分",     "买家实际支付金额", "买家实际支付积分", "订单状态",         "买家留言",
    "收货人姓名",   "收货地址",     "运送方式",         "联系电话",         "联系手机",         "订单创建时间",
    "订单付款时间", "宝贝标题",     "宝贝种类",         "物流单号",         "物流公司",         "订单备注",
    "宝贝总数量",   "店铺Id",       "店铺名称",         "订单关闭原因",     "卖家服务费",       "买家服务费",
    "发票抬头",     "是否手机订单", "分阶段订单信息",   "特权订金订单id",   "是否上传合同照片", "是否上传小票",
    "是否代付",     "定金排名",     "修改后的sku",      "修改后的收货地址", "异常信息",         "天猫卡券抵扣",
    "集分宝抵扣",   "是否是O2O交易"};

namespace {

void appendHeader(std::string &text)
{
    bool first = true;
    for (const char *name : kOrderReportHeader) {
        appendCell(text, name, first);
        first = false;
    }
    text += "\r\n";
}

// An unshipped order gets a plain empty cell. Otherwise the number is marked as text in one of two
// ways, by "No:" inside the cell or by the "=" prefix.
void appendTracking(std::string &line, const FakeOrder &order)
{
    if (order.tracking.empty())
        appendCell(line, "");
    else if (order.trackingAsNo)
        appendCell(line, "No:" + order.tracking);
    else
        appendCell(line, order.tracking, false, true);
}

void appendOrderRow(std::string &line, const FakeOrder &order, const FakeBuyer &buyer)
{
    // An empty payment time is the sign of an unpaid order, whose amount actually paid is then
    // "0.00".
    const bool paid = !order.paid.empty();
    appendCell(line, order.number, true, true);
    appendCell(line, buyer.account);
    // Phone numbers and empty accounts carry the text prefix; mail addresses go without it.
    appendCell(line, buyer.alipay, false, buyer.alipayIsNumber || buyer.alipay.empty());
    appendCell(line, formatCents(order.goodsCents));
    appendCell(line, formatCents(order.postageCents));
    appendCell(line, "0");
    appendCell(line, formatCents(order.totalCents()));
    appendCell(line, "0");
    appendCell(line, paid ? formatCents(order.totalCents()) : "0.00");
    appendCell(line, "0");
    appendCell(line, order.status);
    appendCell(line, order.message);
    appendCell(line, buyer.name);
    appendCell(line, order.address);
    appendCell(line, "快递");
    // Prefixed even when there is no landline, which gives ="".
    appendCell(line, order.landline, false, true);
    appendCell(line, buyer.phone, false, true);
    appendCell(line, order.created);
    appendCell(line, order.paid);
    appendCell(line, order.title);
    appendCell(line, std::to_string(order.kinds));
    appendTracking(line, order);
    appendCell(line, order.logistics);
    appendCell(line, order.remark);
    appendCell(line, std::to_string(order.quantity));
    appendCell(line, order.shopId);
    appendCell(line, order.shop);
    appendCell(line, order.closeReason);
    appendCell(line, "0.00");
    appendCell(line, "0元");
    appendCell(line, "");
    appendCell(line, order.mobile ? "手机订单" : "");
    for (const char *rest : {"", "", "否", "否", "否", "", "", "", "", "0.00", "0.00", ""})
        appendCell(line, rest);
    line += "\r\n";
}

} // namespace

// Writes row i from order i and the buyer that buyerOfOrder() names for it, so the rows follow
// from the seed, the row number and the buyer count.
std::string writeOrderReport(const OrderReportOptions &options, const std::filesystem::path &out)
{
    // Without a given count there are 6 buyers for every 10 rows, and at least one: 1000 rows
    // share 600 buyers.
    const std::uint64_t buyers = options.buyers ? options.buyers : std::max<std::uint64_t>(1, options.rows * 6 / 10);
    GbkFile file(out);
    if (!file.ok())
        return "无法写入文件";
    appendHeader(file.text());
    // Holds the finished text of the last distinct order. A repeated row appends it unchanged, so
    // both copies are identical, and several repeats in a row all copy the same order.
    std::string previous;
    for (std::uint64_t i = 0; i < options.rows; ++i) {
        // The same seed and index as in the item report's GeneratedOrders, which skips exactly
        // these rows; changing one side alone would make the order numbers drift apart.
        if (previous.empty() || !isRepeatedRow(options.seed, i)) {
            previous.clear();
            const FakeOrder order = makeOrder(options.seed, i);
            appendOrderRow(previous, order, makeBuyer(options.seed, buyerOfOrder(options.seed, i, buyers)));
        }
        file.text() += previous;
        file.flushIfLarge();
    }
    return file.finish() ? std::string() : "写入文件失败";
}

} // namespace kelvane::gen
