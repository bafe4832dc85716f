/*
 * Produces one of two fixed sample files on request. The text is put together as UTF-8 and turned
 * into GBK only when it is written. A failure travels back as a string, empty meaning success, and
 * the menu command turns it into an error message or else opens the folder and shows the path.
 */
#include "export/ImportTemplates.h"

#include "export/CustomerTableFormat.h"
#include "state/AppPaths.h"
#include "state/Host.h"
#include "store/disk/FileIo.h"
#include "store/disk/ReplacingFile.h"
#include "text/GbkCodec.h"

namespace kelvane {

namespace {

// One value for each of the 18 header columns, in the header's order. The text is already in file
// form and does not pass through tableField; the empty field after the address is the city, so its
// comma must stay.
constexpr const char *kCustomerExample =
    "1,12345678,张小明,zhangxiaoming@example.com,13800000000,张小明,zxm2016,-,测试内容,"
    "星光 小店,123456789,浙江省杭州市西湖区,,999,2016/11/2,永久,顺丰快递,789789789789";

constexpr const char *kQqTemplate = "手机号----QQ号\r\n"
                                    "13900000000----123456\r\n"
                                    "13800000000----12345678";

} // namespace

const char *templateFileName(ImportTemplate which)
{
    // A further enumerator would get the QQ list's name here but the customer table's text from
    // templateText, so both need a branch for it.
    return which == ImportTemplate::CustomerTable ? kCustomerTemplateFile : kQqTemplateFile;
}

std::string templateText(ImportTemplate which)
{
    if (which == ImportTemplate::QqList)
        return kQqTemplate;
    return std::string(kCustomerTableHeader) + "\r\n" + kCustomerExample + "\r\n";
}

std::string writeTemplate(ImportTemplate which, const std::filesystem::path &folder)
{
    return writeReplacing(folder / FileIo::pathFromUtf8(templateFileName(which)), utf8ToGbk(templateText(which)),
                          NewFileAccess::Shared);
}

bool runTemplateCommand(const AppPaths &paths, Host &host, ImportTemplate which)
{
    const std::string failure = writeTemplate(which, paths.programFolder);
    if (!failure.empty()) {
        host.message(kTemplateFailedMessage + failure + "。", MessageStyle::Ok | MessageStyle::IconError,
                     kNoticeCaption);
        return false;
    }
    // The folder shows the new file beside the program's other files; the notice names it in case no file
    // manager could be opened.
    host.openWithShell(FileIo::pathToUtf8(paths.programFolder));
    host.notice(templateWrittenText(which, paths.programFolder / FileIo::pathFromUtf8(templateFileName(which))));
    return true;
}

std::string templateWrittenText(ImportTemplate which, const std::filesystem::path &file)
{
    const bool customers = which == ImportTemplate::CustomerTable;
    return std::string(customers ? "客户表模板" : "QQ号模板") + "已保存到：\r\n" + FileIo::pathToUtf8(file) +
           "\r\n\r\n填写后请用“" + (customers ? "导入客户表" : "导入QQ号") + "”导入。";
}

} // namespace kelvane
