/*
 * Builds the whole list in memory as UTF-8, a title line and then one line per account, and
 * converts it to GBK for a single write. With no failed buyers the title line is still written, so
 * an older list does not stay behind.
 */
#include "import/FailedCustomers.h"

#include "state/Host.h"
#include "store/disk/FileIo.h"
#include "text/GbkCodec.h"

#include <unordered_set>

namespace kelvane {

namespace {

// One line of the list; tabs and line breaks inside a field would break its layout.
std::string failureLine(const FailedCustomer &customer)
{
    auto field = [](std::string text) {
        for (char &c : text) {
            // Going byte by byte is fine in UTF-8, where every byte of a multi-byte character is
            // 0x80 or above.
            if (c == '\t' || c == '\r' || c == '\n')
                c = ' ';
        }
        return text;
    };
    return field(customer.account) + '\t' + field(customer.alipay) + '\t' + field(customer.phone) + '\t' +
           field(customer.name) + "\r\n";
}

} // namespace

bool writeFailedCustomers(Host &host, const std::filesystem::path &folder, const std::vector<FailedCustomer> &failed)
{
    std::string text = "淘宝账号\t支付宝\t手机\t姓名\r\n";
    std::unordered_set<std::string> listed;
    for (const FailedCustomer &customer : failed) {
        // An account's first entry wins; later ones are dropped even when their phone or name
        // differs.
        if (listed.insert(customer.account).second)
            text += failureLine(customer);
    }
    const auto file = folder / FileIo::pathFromUtf8(kFailedCustomersFile);
    if (FileIo::writeAll(file, utf8ToGbk(text), NewFileAccess::Private))
        return true;
    host.notice("无法写入失败客户清单：" + FileIo::pathToUtf8(file));
    return false;
}

} // namespace kelvane
