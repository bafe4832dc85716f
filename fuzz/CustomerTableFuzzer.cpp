// Any bytes as a customer table: no crash, every line gives exactly 18 fields and reads the same however
// often it is read, a text whose header has a stray quote gives no lines. The bytes cut into values and
// written as the export writes them read back as the same values, on a line that is whole, unless a value
// holds a line that is a record in itself (17 commas after a line break): the import then takes its quote
// for a stray and the line is damaged, never read as other values. The last line of a value with line
// breaks counts only up to the value's closing quote: the fields after it are the line's own, so the line is
// read whole.
#include "export/CustomerTableFormat.h"
#include "import/CustomerTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void checkTable(const std::string &text)
{
    const kelvane::CustomerTable table(text);
    if (!table.wellFormed() && table.rowCount() != 0)
        std::abort();
    std::vector<std::string> fields;
    std::vector<std::string> again;
    for (std::size_t i = 0; i <= table.rowCount(); ++i) {
        const bool whole = table.readRow(i, fields);
        if (fields.size() != kelvane::kCustomerTableColumns || table.readRow(i, again) != whole || again != fields)
            std::abort();
    }
}

// A value that the import reads as a stray quote's: a line of its own holds as many commas as a record.
bool holdsARecord(const std::string &value)
{
    for (std::size_t end = value.find_first_of("\r\n"); end != std::string::npos;
         end = value.find_first_of("\r\n", end + 1)) {
        const std::size_t next = value.find_first_of("\r\n", end + 1);
        const std::string line = value.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
        if (std::count(line.begin(), line.end(), ',') >= static_cast<long>(kelvane::kCustomerTableColumns) - 1)
            return true;
    }
    return false;
}

// Values parted by 0xFF bytes (never part of GBK text, rare in UTF-8) make one exported line.
void checkRoundTrip(const std::string &bytes)
{
    std::vector<std::string> values(1);
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) == 0xFF && values.size() < kelvane::kCustomerTableColumns)
            values.emplace_back();
        else if (static_cast<unsigned char>(c) != 0xFF)
            values.back() += c;
    }
    values[0] = "1"; // the running number: lines without any value are left out by design
    values.resize(kelvane::kCustomerTableColumns);
    values[7] = "-";
    std::string line = kelvane::kCustomerTableHeader;
    line += "\r\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        line += kelvane::tableField(values[i]);
    }
    line += "\r\n";
    const kelvane::CustomerTable table(line);
    std::vector<std::string> fields;
    for (const std::string &value : values) {
        if (holdsARecord(value)) {
            if (table.readRow(0, fields))
                std::abort();
            return;
        }
    }
    if (!table.wellFormed() || table.rowCount() != 1)
        std::abort();
    if (!table.readRow(0, fields))
        std::abort();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (kelvane::fieldValue(fields[i]) != values[i])
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    checkTable(bytes);
    checkRoundTrip(bytes);
    return 0;
}
