// The register's two tables as the template makes them (TemplateDatabase): each name with its columns
// besides id, in the order of its CREATE TABLE, for the units that copy whole rows of them.
#pragma once

namespace kelvane {

struct RegisterTable {
    const char *name;
    const char *columns[10]; // nullptr after the last
};

inline constexpr RegisterTable kCustomerTable = {"main_vexa", {"qq", "ww", "zfb", "tel", "xm", "yn", "bs", "wx"}};
inline constexpr RegisterTable kOrderTable = {"vexa_com",
                                              {"dm", "ddh", "dz", "cz", "qqqq", "addtime", "spsx", "wl", "kddh", "ww"}};

// One of the two tables and the table of an undo record that holds rows of it.
struct RecordedTable {
    const RegisterTable &table;
    const char *record;
};

} // namespace kelvane
