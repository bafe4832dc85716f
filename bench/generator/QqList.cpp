// The phone-to-QQ list: phones of known customers, some strangers, blank lines and stray spaces.
#include "FakeData.h"
#include "GbkFile.h"
#include "GenRandom.h"
#include "ReportFiles.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <vector>

namespace kelvane::gen {

namespace {

std::string phonesFromDatabase(const std::filesystem::path &path, std::vector<std::string> &phones)
{
    CustomerDatabase db;
    if (!db.open(path))
        return "无法打开数据库";
    // knownPhone picks by position in this list, so the order must be fixed for the same database
    // and seed to give the same phones.
    Statement query(db, "SELECT tel FROM main_vexa WHERE tel IS NOT NULL AND tel<>'' ORDER BY id");
    if (!query.ok())
        return "数据库里没有客户表";
    while (query.step() == Statement::Step::Row)
        phones.push_back(query.text(0));
    // knownPhone draws an index below phones.size(), so an empty list must not get past here.
    if (phones.empty())
        return "数据库里没有手机号";
    return {};
}

std::string knownPhone(GenRandom &random, const QqListOptions &options, const std::vector<std::string> &phones)
{
    if (options.fromDatabase)
        return phones[random.below(phones.size())];
    // At least 1, so the draw below has a range. With buyers 0 and 500 lines, it picks among
    // buyers 0 to 499.
    const std::uint64_t buyers = options.buyers ? options.buyers : std::max<std::uint64_t>(1, options.lines);
    return makeBuyer(options.seed, random.below(buyers)).phone;
}

} // namespace

std::string writeQqList(const QqListOptions &options, const std::filesystem::path &out)
{
    std::vector<std::string> phones;
    // Done before GbkFile is made, so a database error returns before the output is opened.
    if (options.fromDatabase) {
        if (std::string error = phonesFromDatabase(*options.fromDatabase, phones); !error.empty())
            return error;
    }
    GbkFile file(out);
    if (!file.ok())
        return "无法写入文件";
    std::string &text = file.text();
    text += "手机号----QQ号\r\n";
    for (std::uint64_t line = 0; line < options.lines; ++line) {
        // A generator for each line, so the number of draws one line makes does not shift the
        // lines after it.
        GenRandom random(options.seed, Stream::QqLines, line);
        // An extra line, not counted in options.lines; checkQqList passes over it because it has
        // no "----".
        if (random.chance(4))
            text += "\r\n";
        // "199" is never given to a generated buyer, so these phones match nobody.
        const std::string phone =
            random.chance(10) ? std::string("199") + random.digits(8) : knownPhone(random, options, phones);
        const std::string qq = random.digits(static_cast<int>(random.between(6, 10)));
        // The spaces stay outside the four dashes, so the line still splits; checkQqList removes
        // them from the phone before looking it up.
        if (random.chance(5))
            text += " " + phone + " ----  " + qq + " ";
        else
            text += phone + "----" + qq;
        text += "\r\n";
        file.flushIfLarge();
    }
    return file.finish() ? std::string() : "写入文件失败";
}

} // namespace kelvane::gen
