/*
 * Builds one fake buyer or order from a seed and an index, so a record can be made alone, without
 * making those before it. Each generator opens its own GenRandom on its own stream and takes its
 * fields from consecutive draws; adding, removing or moving a draw therefore changes the fields
 * drawn after it for the same seed. Values that must not collide, such as order numbers and
 * phones, end in scatteredTail() instead of relying on chance. No state is kept between calls.
 */
#include "FakeData.h"

#include "GenRandom.h"
#include "SampleTables.h"

#include <cstdio>

namespace kelvane::gen {

namespace {

constexpr std::int64_t kDay = 86400;
// 2024-01-01 00:00:00; orders spread over the two years from there.
constexpr std::int64_t kFirstSecond = 19723 * kDay;
// 366 days of 2024 plus 365 of 2025, so the last possible creation time is 2025-12-31 23:59:59. A
// payment can fall up to half an hour later.
constexpr std::int64_t kSpanSeconds = 731 * kDay;

constexpr std::uint64_t kTailRange = 100000000;

// Eight digits that differ for every index below 10^8 (multiplying by a number prime to 10 is a
// bijection modulo 10^8), scattered so that neighbouring indices look unrelated.
std::string scatteredTail(std::uint64_t index, std::uint64_t seed, std::uint64_t salt)
{
    // The offset depends on seed and salt but not on index; a per-index offset would break the
    // promise that tails differ. Index ~salt lies at the far end of the buyer stream, away from
    // ordinary buyer indices.
    const std::uint64_t offset = GenRandom(seed, Stream::Buyer, ~salt).below(kTailRange);
    char text[24];
    // The index is reduced before multiplying, which keeps the product below about 1.6 * 10^15 and
    // so within 64 bits.
    std::snprintf(text, sizeof text, "%08llu",
                  static_cast<unsigned long long>((index % kTailRange + offset) * 7654321 % kTailRange));
    return text;
}

std::string chineseName(GenRandom &random)
{
    std::string name(random.pick(kSurnames));
    name += random.pick(kGivenNames);
    return name;
}

// The first indices take the special accounts in table order. Later ones end in a scattered tail
// or the index itself, so two buyers that draw the same word still get different accounts.
std::string buyerAccount(GenRandom &random, std::uint64_t index, std::uint64_t seed)
{
    if (index < std::size(kSpecialAccounts))
        return std::string(kSpecialAccounts[index]);
    const auto kind = random.below(100);
    if (kind < 35)
        return std::string("tb_") + random.digits(2) + scatteredTail(index, seed, 1);
    if (kind < 70)
        return std::string(random.pick(kNicknameWords)) + std::to_string(index);
    return std::string(random.pick(kLatinAccountWords)) + std::to_string(index);
}

// Three prefix digits and an eight-digit tail make 11 digits. Salt 2 gives phones their own
// offset, apart from accounts (1) and order numbers (3).
std::string buyerPhone(GenRandom &random, std::uint64_t index, std::uint64_t seed)
{
    static const std::string_view prefixes[] = {"130", "131", "132", "135", "136", "137", "138", "139",
                                                "150", "151", "155", "158", "177", "186", "187", "188"};
    return std::string(random.pick(prefixes)) + scatteredTail(index, seed, 2);
}

// Returns the address text and sets `city` to the same city token that stands second in it, so the
// two agree.
std::string makeAddress(GenRandom &random, std::string &city)
{
    const Region &region = random.pick(regions());
    const City &place = cityNamed(region.cities[random.below(region.cities.size())]);
    city = std::string(place.name);
    std::string address(region.province);
    address += ' ';
    address += place.name;
    address += ' ';
    address += random.chance(50) ? place.districtA : place.districtB;
    address += ' ';
    address += random.pick(kStreets);
    address += std::to_string(random.between(1, 999)) + "号";
    if (random.chance(60))
        address += std::to_string(random.between(1, 30)) + "幢" + std::to_string(random.between(1, 6)) + "单元" +
                   std::to_string(random.between(101, 2802)) + "室";
    // Three digits are added to the region's postcode prefix: one from 1 to 9, then a number from
    // 10 to 99.
    if (random.chance(50))
        address += std::string("(") + std::string(region.postcodePrefix) + random.digits(1) +
                   std::to_string(random.between(10, 99)) + ")";
    return address;
}

// One roll from 0 to 99 fixes the status, and the flags keep payment and shipping in line with it:
// a shipped order is also paid. A roll of 72, for example, gives a paid order with no logistics
// company or tracking number.
void setStatus(GenRandom &random, FakeOrder &order, std::int64_t createdSecond)
{
    const auto roll = random.below(100);
    bool paid = true;
    bool shipped = true;
    if (roll < 55) {
        order.status = "交易成功";
    } else if (roll < 70) {
        order.status = "卖家已发货，等待买家确认";
    } else if (roll < 80) {
        order.status = "买家已付款，等待卖家发货";
        shipped = false;
    } else if (roll < 95) {
        order.status = "交易关闭";
        order.closeReason = std::string(random.pick(kCloseReasons));
        paid = random.chance(20); // a refund after payment; mostly never paid
        shipped = false;
    } else {
        order.status = "等待买家付款";
        paid = false;
        shipped = false;
    }
    if (paid)
        order.paid = formatTime(createdSecond + random.between(5, 1800));
    if (shipped) {
        // The same index picks the company and its tracking prefix, so the two tables must stay in
        // the same order.
        const auto company = random.below(std::size(kLogistics));
        order.logistics = std::string(kLogistics[company]);
        order.tracking = std::string(kTrackingPrefixes[company]) + random.digits(12);
        order.trackingAsNo = random.chance(70);
    }
}

} // namespace

// Expects a non-negative amount, as the remainder takes the sign of `cents`. The padding matters
// for small remainders: 5805 gives "58.05", not "58.5".
std::string formatCents(std::int64_t cents)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return text;
}

// Expects non-negative seconds, because the divisions round toward zero.
std::string formatTime(std::int64_t seconds)
{
    // Civil date from a day count (Howard Hinnant's algorithm), valid for the proleptic Gregorian calendar.
    const std::int64_t days = seconds / kDay;
    const std::int64_t secondOfDay = seconds % kDay;
    // Counts days from 0000-03-01. With years starting in March the leap day comes last and needs
    // no special case. Day 19723 gives z 739191, era 5, dayOfEra 8706, yearOfEra 23, dayOfYear 306
    // and mp 10, hence 2024-01-01.
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[80];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return text;
}

FakeBuyer makeBuyer(std::uint64_t seed, std::uint64_t index)
{
    GenRandom random(seed, Stream::Buyer, index);
    FakeBuyer buyer;
    buyer.account = buyerAccount(random, index, seed);
    buyer.phone = buyerPhone(random, index, seed);
    buyer.name = random.chance(92) ? chineseName(random) : std::string(random.pick(kLatinNames));
    // Half of the buyers use their phone, 45 in 100 a mail address, and the rest leave the field
    // empty.
    const auto alipay = random.below(100);
    if (alipay < 50) {
        buyer.alipay = buyer.phone;
        buyer.alipayIsNumber = true;
    } else if (alipay < 95) {
        buyer.alipay = std::string(random.pick(kLatinAccountWords)) + random.digits(6) + "@" +
                       std::string(random.pick(kMailDomains));
    }
    return buyer;
}

FakeOrder makeOrder(std::uint64_t seed, std::uint64_t index)
{
    GenRandom random(seed, Stream::Order, index);
    FakeOrder order;
    // 8 to 11 random digits before the 8-digit tail give the 16 to 19 digits; the tail alone keeps
    // orders below index 10^8 distinct.
    order.number = random.digits(static_cast<int>(random.between(8, 11))) + scatteredTail(index, seed, 3);
    const auto shop = random.below(std::size(kShops));
    order.shop = std::string(kShops[shop]);
    // Derived from the shop's table position, so a shop keeps one id: position 2 gives 62469134.
    order.shopId = std::to_string(60000000 + shop * 1234567);
    const std::int64_t created = kFirstSecond + static_cast<std::int64_t>(random.below(kSpanSeconds));
    order.created = formatTime(created);
    setStatus(random, order, created);
    order.titleIndex = static_cast<int>(random.below(std::size(kItemTitles)));
    order.title = std::string(kItemTitles[order.titleIndex]);
    order.quantity = random.chance(80) ? 1 : static_cast<int>(random.between(2, 5));
    order.kinds = random.chance(85) ? 1 : static_cast<int>(random.between(2, 3));
    // The unit price is cut to a tenth of a yuan before multiplying: 12345 becomes 12340, and two
    // pieces cost 24680 cents.
    order.goodsCents = random.between(990, 39900) / 10 * 10 * order.quantity;
    order.postageCents = random.chance(75) ? 0 : random.between(5, 20) * 100;
    order.address = makeAddress(random, order.city);
    if (random.chance(12))
        order.message = std::string(random.pick(kBuyerMessages));
    if (random.chance(6))
        order.remark = std::string(random.pick(kSellerRemarks));
    order.mobile = random.chance(70);
    if (random.chance(5))
        order.landline = std::string("0") + random.digits(2) + "-" + random.digits(8);
    return order;
}

std::uint64_t buyerOfOrder(std::uint64_t seed, std::uint64_t index, std::uint64_t buyerCount)
{
    GenRandom random(seed, Stream::BuyerOfOrder, index);
    // With 1000 buyers, 30 in 100 orders go straight to indices 0 to 99, and the general draw
    // below adds about 7 more. Ten or fewer buyers share orders evenly.
    if (buyerCount > 10 && random.chance(30))
        return random.below(buyerCount / 10);
    return random.below(buyerCount);
}

// About 3 rows in 1000. Row 0 has no row before it and is never a repeat.
bool isRepeatedRow(std::uint64_t seed, std::uint64_t index)
{
    GenRandom random(seed, Stream::RepeatedRow, index);
    return index > 0 && random.below(1000) < 3;
}

std::string makeAttributes(std::uint64_t seed, std::uint64_t index, int titleIndex)
{
    GenRandom random(seed, Stream::Attributes, index);
    const std::string_view title = kItemTitles[titleIndex % std::size(kItemTitles)];
    // Drawn even where a branch leaves it out; moving it into the branches would shift the draws
    // that follow.
    std::string colour = "颜色分类：" + std::string(random.pick(kColours));
    // The title's words choose the kind of attributes, and the first match wins, so the order of
    // these tests matters.
    if (title.find("手机壳") != std::string_view::npos || title.find("钢化膜") != std::string_view::npos) {
        if (random.chance(40))
            return std::string("一机一码：") + random.digits(4) + "A" + random.digits(3) + ";" + colour;
        return "分类：手机壳;型号：" + std::string(random.pick(kPhoneModels));
    }
    if (title.find("T恤") != std::string_view::npos || title.find("裤") != std::string_view::npos ||
        title.find("连体衣") != std::string_view::npos)
        return colour + ";尺码：" + std::string(random.pick(kSizes));
    if (title.find("茶") != std::string_view::npos)
        return "净含量：" + std::to_string(random.between(1, 5) * 50) + "g";
    if (random.chance(10))
        return "";
    return colour;
}

} // namespace kelvane::gen
