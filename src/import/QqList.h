// The phone-to-QQ list: one "phone----QQ" pair per line, lines ending in CR LF, LF or a CR alone (as the
// other readers end them).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

struct QqPair {
    std::string phone;
    std::string qq;
};

class QqList {
public:
    // Keeps the text (UTF-8) and notes the lines that hold "----"; blank lines and lines without it are
    // no pairs. A header line such as "手机号----QQ号" is a pair like any other.
    explicit QqList(std::string text);

    std::size_t pairCount() const { return lines_.size(); }
    // The text before the first "----" and the text after it (up to a further "----"), without the
    // spaces and tabs around them.
    QqPair pair(std::size_t index) const;

private:
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> lines_; // start and end of each pair's line
};

} // namespace kelvane
