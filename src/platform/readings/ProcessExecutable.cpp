/*
 * Reads the "exe" link of a process without following it, takes off the kernel's deletion mark and
 * reports whether the mark was there.
 */
#include "platform/readings/ProcessExecutable.h"

#include "platform/PathText.h"

#include <array>
#include <climits>
#include <unistd.h>

namespace harborlite::platform {

ProcessExecutable processExecutable(const QString& processFolder)
{
    std::array<char, PATH_MAX> target{};
    const ssize_t length =
        ::readlink(pathBytes(processFolder + QStringLiteral("/exe")).constData(), target.data(), target.size());
    // readlink adds no terminating zero and cuts a long target without saying so; a result that
    // fills the whole array may be cut, so it gives no path.
    if (length <= 0 || std::size_t(length) >= target.size()) {
        return {};
    }
    const std::string_view named(target.data(), std::size_t(length));
    const std::string_view path = withoutDeletedMark(named);
    return {pathText(path), path.size() != named.size()};
}

std::string_view withoutDeletedMark(std::string_view path)
{
    constexpr std::string_view mark = " (deleted)";
    // A path that is only the mark is kept as it is.
    return path.size() > mark.size() && path.ends_with(mark) ? path.substr(0, path.size() - mark.size()) : path;
}

} // namespace harborlite::platform
