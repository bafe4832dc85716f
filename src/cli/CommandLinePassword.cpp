#include "cli/CommandLinePassword.h"

#include "store/server/ServerAddress.h"

#include <cstring>

namespace kelvane {

std::string hidePasswordArgument(char *argument)
{
    const ServerAddress address(argument);
    const std::string password = address.valid() ? address.password() : std::string();
    if (password.empty())
        return {};
    // Every place the text occurs: a short password may also stand in another setting, and one too many
    // stars hides nothing that matters.
    bool hidden = false;
    for (char *found = std::strstr(argument, password.c_str()); found; found = std::strstr(found, password.c_str())) {
        std::memset(found, '*', password.size());
        hidden = true;
    }
    if (!hidden)
        std::memset(argument, '*', std::strlen(argument));
    return "警告：连接字符串中含有密码，而命令行的参数本机的每个用户都能看到（ps）。请把密码写入 libpq 的密码文件 "
           "~/.pgpass（权限 600），或把整个连接写入服务文件 ~/.pg_service.conf 并只写服务的名字，命令行中不要写密码。";
}

} // namespace kelvane
