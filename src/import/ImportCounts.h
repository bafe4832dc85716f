// The counters of an import and the status texts built from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane {

// Records stored, records whose statement failed, and the third count each import names itself.
struct ImportCounts {
    std::int32_t stored = 0;
    std::int32_t failed = 0;
    std::int32_t third = 0;
};

struct ImportSubject {
    const char *name;
    const char *thirdLabel;
};

inline constexpr ImportSubject kCustomerSubject{"客户基本信息", "跳过重复的"};
inline constexpr ImportSubject kOrderSubject{"客户详细订单", "跳过重复的"};
inline constexpr ImportSubject kItemSubject{"宝贝属性", "不存在的订单及重复"};
inline constexpr ImportSubject kQqSubject{"QQ号", "不存在的手机及重复"};

// "【客户基本信息】已成功导入：12个，失败：0个，跳过重复的：3个。" while running; the final text reads
// "共成功导入" and ends in "个。 导入完成！".
std::string FormatImportResult(std::string_view subject, const ImportCounts &counts, std::string_view thirdLabel,
                               bool final);

inline std::string FormatImportResult(const ImportSubject &subject, const ImportCounts &counts, bool final)
{
    return FormatImportResult(subject.name, counts, subject.thirdLabel, final);
}

// A final text of an import the database stopped: " 导入完成！" at its end becomes " 导入已停止！"; a text
// without it is kept.
std::string stoppedImportText(std::string text);

} // namespace kelvane
