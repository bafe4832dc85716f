// The two ready-made files a seller fills in and imports: a customer table with one example customer and
// a QQ number list with example pairs.
#pragma once

#include <filesystem>
#include <string>

namespace kelvane {

struct AppPaths;
class Host;

enum class ImportTemplate { CustomerTable, QqList };

inline constexpr const char *kCustomerTemplateFile = "导入客户表的模板.csv";
inline constexpr const char *kQqTemplateFile = "导入QQ号的模板.txt";
inline constexpr const char *kTemplateFailedMessage = "模板文件写入失败：";

// The file's name and its fixed content (UTF-8; written as GBK).
const char *templateFileName(ImportTemplate which);
std::string templateText(ImportTemplate which);

// Writes the template into `folder`, replacing an earlier one; the reason of a failure, or nothing.
std::string writeTemplate(ImportTemplate which, const std::filesystem::path &folder);

// The menu command: writes the template into the program folder, opens that folder with the shell and
// says where the file is (templateWrittenText), or shows "模板文件写入失败：" with the reason.
bool runTemplateCommand(const AppPaths &paths, Host &host, ImportTemplate which);

// "客户表模板已保存到：" with the file's path, and the import that reads the filled-in file.
std::string templateWrittenText(ImportTemplate which, const std::filesystem::path &file);

} // namespace kelvane
