// The register's two tables, as both databases hold them (the file from TemplateDatabase, the server from
// ServerSchema): each name with its columns besides id, in the order of its CREATE TABLE, and the lookup
// indexes both add. The short names are the register's own since its first version:
//
//   main_vexa, one row per buyer              vexa_com, one row per order
//   id    the customer's number               id       the order's row number
//   qq    QQ号 (QQ number)                    dm       购买店铺 (the shop)
//   ww    淘宝账号 (the buyer's Taobao         ddh      订单编号 (the marketplace's order number,
//         account: the key orders link by)             the key of an order)
//   zfb   支付宝 (Alipay account)              dz       收货地址 (delivery address)
//   tel   手机 (mobile phone)                  cz       所在城市 (city, from the address)
//   xm    姓名 (name)                          qqqq     金额 (amount in yuan)
//   yn    黑名单 ("true" when blacklisted)     addtime  交易时间 (trade time, "YYYY-MM-DD hh:mm:ss")
//   bs    备注 (remark)                        spsx     商品属性 (item attributes)
//   wx    微信 (WeChat account)                wl       默认物流 (logistics company)
//                                             kddh     快递单号 (tracking number)
//                                             ww       淘宝账号 of the buyer (= main_vexa.ww)
#pragma once

namespace kelvane {

struct RegisterTable {
    const char *name;
    const char *key;         // the column that names a row: one customer per account, one order per number
    const char *columns[10]; // nullptr after the last
};

inline constexpr RegisterTable kCustomerTable = {
    "main_vexa", "ww", {"qq", "ww", "zfb", "tel", "xm", "yn", "bs", "wx", "jsyx"}};
inline constexpr RegisterTable kOrderTable = {
    "vexa_com", "ddh", {"dm", "ddh", "dz", "cz", "qqqq", "addtime", "spsx", "wl", "kddh", "ww"}};

// One of the two tables and the table of an undo record that holds rows of it.
struct RecordedTable {
    const RegisterTable &table;
    const char *record;
};

// A lookup index added when the database opens. They change no result: they only make the look-ups by
// account, phone and order number, a customer's newest order and the de-duplication fast on large tables.
struct LookupIndex {
    const char *name;
    const char *table;
    const char *create;
};

inline constexpr LookupIndex kLookupIndexes[] = {
    {"idx_main_vexa_ww", "main_vexa", "CREATE INDEX IF NOT EXISTS idx_main_vexa_ww ON main_vexa (ww)"},
    {"idx_main_vexa_tel", "main_vexa", "CREATE INDEX IF NOT EXISTS idx_main_vexa_tel ON main_vexa (tel)"},
    {"idx_vexa_com_ddh", "vexa_com", "CREATE INDEX IF NOT EXISTS idx_vexa_com_ddh ON vexa_com (ddh)"},
    // The trade time beside the account: a customer's orders come newest first straight from the index,
    // and the newest one of each customer is one look-up.
    {"idx_vexa_com_ww_addtime", "vexa_com",
     "CREATE INDEX IF NOT EXISTS idx_vexa_com_ww_addtime ON vexa_com (ww, addtime)"},
};

// Made by earlier versions; an index above does their work.
inline constexpr const char *kReplacedIndexes[] = {"idx_vexa_com_ww"};

} // namespace kelvane
