/*
 * Builds a database file of made-up customers and orders from a seed. The target is replaced by a
 * fresh template, then one batched insert routine fills the customers and after them the orders,
 * asking a callback for each row by its index. The callbacks work from the seed and the index, not
 * from rows already written, so an order's buyer is made again instead of being looked up. The
 * buyer's account, stored in ww of both tables, is what ties an order to its customer.
 */
#include "DatabaseBuilder.h"

#include "FakeData.h"
#include "GenRandom.h"
#include "SampleTables.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/TemplateDatabase.h"

#include <system_error>

namespace kelvane::gen {

namespace {

// Rows per transaction: large enough to be fast, small enough to keep the journal small.
constexpr std::uint64_t kBatchRows = 50000;

// Stores a missing text as NULL, not as an empty string.
SqlValue textOrNull(const std::string &text)
{
    return text.empty() ? SqlValue(nullptr) : SqlValue(text);
}

// The values must stay in the column order of the main_vexa INSERT in buildDatabase, where wx
// comes last.
SqlParams customerValues(std::uint64_t seed, std::uint64_t index)
{
    const FakeBuyer buyer = makeBuyer(seed, index);
    GenRandom random(seed, Stream::Customer, index);
    SqlValue qq = random.chance(40) ? SqlValue(random.digits(static_cast<int>(random.between(6, 10)))) : nullptr;
    SqlValue wx = nullptr;
    if (random.chance(20))
        wx = random.chance(50) ? std::string("wxid_") + random.digits(10) : buyer.phone;
    const auto flag = random.below(100);
    // The flag is stored as text: a draw of 3 gives "true", 30 gives "false" and 70 gives NULL.
    SqlValue yn = flag < 5 ? SqlValue("true") : flag < 50 ? SqlValue("false") : SqlValue(nullptr);
    SqlValue bs = random.chance(10) ? SqlValue(std::string(random.pick(kCustomerRemarks))) : nullptr;
    return {qq, buyer.account, textOrNull(buyer.alipay), buyer.phone, buyer.name, yn, bs, wx};
}

SqlParams orderValues(std::uint64_t seed, std::uint64_t index, std::uint64_t customers)
{
    const FakeOrder order = makeOrder(seed, index);
    const FakeBuyer buyer = makeBuyer(seed, buyerOfOrder(seed, index, customers));
    GenRandom random(seed, Stream::DatabaseOrder, index);
    SqlValue spsx = random.chance(60) ? SqlValue(makeAttributes(seed, index, order.titleIndex)) : nullptr;
    // Same order as the vexa_com INSERT. Cents become a decimal amount, so 1999 is stored as
    // 19.99.
    return {order.shop,
            order.number,
            order.address,
            order.city,
            static_cast<double>(order.totalCents()) / 100.0,
            order.paid,
            spsx,
            textOrNull(order.logistics),
            textOrNull(order.tracking),
            buyer.account};
}

// One prepared statement serves all batches. On failure the batches already committed stay in the
// file.
template <typename MakeValues>
bool insertRows(CustomerDatabase &db, const char *sql, std::uint64_t count, MakeValues makeValues)
{
    Statement insert(db, sql);
    if (!insert.ok())
        return false;
    for (std::uint64_t done = 0; done < count;) {
        Transaction transaction(db);
        if (!transaction.active())
            return false;
        // The inner loop advances the outer counter: 120000 rows commit at 50000, 100000 and
        // 120000. A count of 0 opens no transaction and succeeds.
        for (const std::uint64_t end = std::min(count, done + kBatchRows); done < end; ++done) {
            if (!insert.run(makeValues(done)))
                return false;
        }
        if (!transaction.commit())
            return false;
    }
    return true;
}

} // namespace

std::string buildDatabase(const DatabaseOptions &options, const std::filesystem::path &target)
{
    std::error_code error;
    const std::filesystem::path out = std::filesystem::absolute(target, error);
    if (!error)
        std::filesystem::remove(out, error);
    // Removing a file that does not exist sets no error, so a first build passes here.
    if (error || !TemplateDatabase::writeIfMissing(out))
        return "无法创建数据库文件";
    CustomerDatabase db;
    if (!db.open(out))
        return "无法打开数据库";
    // Only this process uses the file while it is built; a crash leaves a file to throw away.
    db.execute("PRAGMA synchronous=OFF");
    const bool customers =
        insertRows(db, "INSERT INTO main_vexa (qq, ww, zfb, tel, xm, yn, bs, wx) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   options.customers, [&](std::uint64_t index) { return customerValues(options.seed, index); });
    if (!customers)
        return "写入客户失败：" + db.lastError();
    // With no customers the orders still need a buyer to draw from, so the range is at least 1.
    const std::uint64_t buyers = std::max<std::uint64_t>(1, options.customers);
    const bool orders =
        insertRows(db,
                   "INSERT INTO vexa_com (dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh, ww) VALUES (?, ?, ?, ?, ?, "
                   "?, ?, ?, ?, ?)",
                   options.orders, [&](std::uint64_t index) { return orderValues(options.seed, index, buyers); });
    if (!orders)
        return "写入订单失败：" + db.lastError();
    // An empty string means success, and it is returned only once the file has closed properly.
    return db.close() ? std::string() : "关闭数据库失败";
}

} // namespace kelvane::gen
