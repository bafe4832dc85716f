// Fake buyers and orders. Each one is a pure function of the seed and its index, so the order
// report, the item report, the QQ list and the database agree on order numbers and phones.
#pragma once

#include <cstdint>
#include <string>

namespace kelvane::gen {

struct FakeBuyer {
    std::string account; // 买家会员名 / ww
    std::string alipay;  // a phone number, a mail address or empty
    bool alipayIsNumber = false;
    std::string name;  // 收货人姓名 / xm
    std::string phone; // 联系手机 / tel
};

struct FakeOrder {
    std::string number; // 16 to 19 digits
    std::string shop;
    std::string shopId;
    std::string status;
    std::string created; // "YYYY-MM-DD HH:MM:SS"
    std::string paid;    // empty when the buyer never paid
    std::int64_t goodsCents = 0;
    std::int64_t postageCents = 0;
    std::string title;
    int titleIndex = 0;
    int quantity = 1;
    int kinds = 1;
    std::string address; // "省 市 区 街道..." with a postcode in parentheses in some orders
    std::string city;    // the city token of the address, e.g. "杭州市"
    std::string logistics;
    std::string tracking;      // without any prefix; empty when not shipped
    bool trackingAsNo = false; // written as "No:..." rather than with the text prefix
    std::string message;
    std::string remark;
    std::string closeReason;
    bool mobile = false;
    std::string landline;

    std::int64_t totalCents() const { return goodsCents + postageCents; }
};

FakeBuyer makeBuyer(std::uint64_t seed, std::uint64_t index);
FakeOrder makeOrder(std::uint64_t seed, std::uint64_t index);
// The buyer of order `index` among `buyerCount` buyers; a tenth of the buyers place most repeat orders.
std::uint64_t buyerOfOrder(std::uint64_t seed, std::uint64_t index, std::uint64_t buyerCount);
// True when report row `index` repeats the order of the row before it (the same order listed twice).
bool isRepeatedRow(std::uint64_t seed, std::uint64_t index);
// Item attributes as the item report writes them, e.g. "颜色分类：黑色;尺码：XL".
std::string makeAttributes(std::uint64_t seed, std::uint64_t index, int titleIndex);

// "58.00" from 5800.
std::string formatCents(std::int64_t cents);
// "YYYY-MM-DD HH:MM:SS" for seconds since 1970-01-01 00:00:00.
std::string formatTime(std::int64_t seconds);

} // namespace kelvane::gen
