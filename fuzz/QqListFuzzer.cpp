// Any bytes as a phone-to-QQ list: no crash, and no pair holds a line end (CR or LF) or the separator's
// surrounding spaces.
#include "import/QqList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const kelvane::QqList list(std::string(reinterpret_cast<const char *>(data), size));
    for (std::size_t i = 0; i < list.pairCount(); ++i) {
        const kelvane::QqPair pair = list.pair(i);
        for (const std::string *part : {&pair.phone, &pair.qq}) {
            if (part->find_first_of("\r\n") != std::string::npos || part->starts_with(' ') || part->ends_with(' '))
                std::abort();
        }
        if (pair.phone.find("----") != std::string::npos)
            std::abort();
    }
    (void)list.pair(list.pairCount());
    return 0;
}
