// On Windows the arguments come from the wide command line, whatever the system's code page. Output to a
// file or a pipe is written as bytes, without the C library turning LF into CR LF, so it is the same as
// on Linux; output to a console goes through WriteConsoleW, which shows every character.
#include "cli/ProgramEntry.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <streambuf>

namespace kelvane {

namespace {

std::string utf8Of(const wchar_t *text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(length - 1));
    return utf8;
}

// How many bytes at the end of `text` begin a UTF-8 character that is not complete yet.
std::size_t incompleteTail(const std::string &text)
{
    std::size_t back = 0;
    while (back < text.size() && back < 4 && (static_cast<unsigned char>(text[text.size() - 1 - back]) & 0xC0) == 0x80)
        ++back;
    if (back == text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[text.size() - 1 - back]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > back + 1 ? back + 1 : 0;
}

// A stream buffer that writes UTF-8 to a console as the characters it holds.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}
    ~ConsoleBuffer() override { flushComplete(); }

protected:
    int_type overflow(int_type c) override
    {
        if (c != traits_type::eof()) {
            pending_ += static_cast<char>(c);
            if (c == '\n')
                flushComplete();
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char *text, std::streamsize count) override
    {
        pending_.append(text, static_cast<std::size_t>(count));
        flushComplete();
        return count;
    }

    int sync() override
    {
        flushComplete();
        return 0;
    }

private:
    void flushComplete()
    {
        const std::size_t tail = incompleteTail(pending_);
        const std::size_t complete = pending_.size() - tail;
        if (complete == 0)
            return;
        const int count = static_cast<int>(complete);
        std::wstring units(complete, L'\0');
        const int written = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), count, units.data(), count);
        DWORD done = 0;
        if (written > 0)
            WriteConsoleW(console_, units.data(), static_cast<DWORD>(written), &done, nullptr);
        pending_.erase(0, complete);
    }

    HANDLE console_;
    std::string pending_;
};

void prepare(std::ostream &stream, DWORD which, std::FILE *file)
{
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
        // Lives as long as the stream, to the program's end.
        static std::unique_ptr<ConsoleBuffer> buffers[2];
        auto &buffer = buffers[which == STD_OUTPUT_HANDLE ? 0 : 1];
        buffer = std::make_unique<ConsoleBuffer>(handle);
        stream.rdbuf(buffer.get());
        return;
    }
    _setmode(_fileno(file), _O_BINARY);
}

} // namespace

std::vector<std::string> programArguments(int, char **)
{
    int count = 0;
    wchar_t **words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; words && i < count; ++i)
        arguments.push_back(utf8Of(words[i]));
    LocalFree(words);
    return arguments;
}

void prepareStandardStreams()
{
    prepare(std::cout, STD_OUTPUT_HANDLE, stdout);
    prepare(std::cerr, STD_ERROR_HANDLE, stderr);
}

} // namespace kelvane
