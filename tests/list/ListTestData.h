// Customers and orders for the list tests, and what a fill shows of them.
#pragma once

#include "list/ListFill.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvane::test {

struct Customer {
    std::string ww, qq, zfb, tel, xm, wx, yn, bs; // yn "" stores NULL
};

struct Order {
    std::string ww, ddh, dm, dz, wl, kddh, addtime;
};

inline std::int64_t addFullCustomer(TestApp &app, const Customer &c)
{
    const SqlValue yn = c.yn.empty() ? SqlValue(nullptr) : SqlValue(c.yn);
    app.db().execute("INSERT INTO main_vexa (qq, ww, zfb, tel, xm, wx, yn, bs) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {c.qq, c.ww, c.zfb, c.tel, c.xm, c.wx, yn, c.bs});
    return app.db().lastInsertRowId();
}

inline void addFullOrder(TestApp &app, const Order &o)
{
    app.db().execute("INSERT INTO vexa_com (ww, ddh, dm, dz, wl, kddh, addtime) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {o.ww, o.ddh, o.dm, o.dz, o.wl, o.kddh, o.addtime});
}

// The rows of the listed customers, read by their ids as the list reads them, in list order.
inline std::vector<CustomerRow> rowsOf(TestApp &app, const ListFillResult &result)
{
    std::vector<CustomerRow> rows;
    EXPECT_TRUE(readCustomersById(app.db(), *result.ids, rows));
    EXPECT_EQ(rows.size(), result.size()); // nobody deleted since the fill
    return rows;
}

// The accounts of the listed customers, in list order.
inline std::vector<std::string> accounts(TestApp &app, const ListFillResult &result)
{
    std::vector<std::string> list;
    for (const auto &row : rowsOf(app, result))
        list.push_back(row.ww);
    return list;
}

inline std::vector<std::string> accounts(std::initializer_list<const char *> names)
{
    return std::vector<std::string>(names.begin(), names.end());
}

} // namespace kelvane::test
