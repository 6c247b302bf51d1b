/*
 * Names a process by more than its 15-byte kernel command when that command may have been cut. The
 * name is taken from the file name of the "exe" link, else from the first word of "cmdline".
 * Either is taken only when it begins with the command and is longer.
 */
#include "platform/readings/ProcessName.h"

#include "platform/PathText.h"
#include "platform/files/FileDescriptor.h"
#include "platform/readings/ProcessExecutable.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace harborlite::platform {

namespace {

// TASK_COMM_LEN less its terminating zero.
constexpr std::size_t commandLimit = 15;

std::string_view fileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool continues(std::string_view candidate, std::string_view command)
{
    return candidate.size() > command.size() && candidate.substr(0, command.size()) == command;
}

QString text(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

QString processName(const QString& procRoot, pid_t pid, std::string_view command)
{
    // A shorter command was not cut and is the whole name.
    if (command.size() != commandLimit) {
        return text(command);
    }
    const QByteArray folder = pathBytes(procRoot + QLatin1Char('/') + QString::number(pid));

    char target[4096];
    const ssize_t length = ::readlink((folder + "/exe").constData(), target, sizeof target);
    if (length > 0 && std::size_t(length) < sizeof target) {
        const std::string_view program = fileName(withoutDeletedMark({target, std::size_t(length)}));
        // Example: the command "indexer-service" and a link ending in "/indexer-service-helper"
        // give "indexer-service-helper"; a program named otherwise is not taken.
        if (continues(program, command)) {
            return text(program);
        }
    }

    // Only the first word matters; a longer command line is cut.
    char line[4096];
    // Stays 0 when the file cannot be opened, so the command is kept.
    ssize_t count = 0;
    const FileDescriptor fd(::open((folder + "/cmdline").constData(), O_RDONLY | O_CLOEXEC));
    if (fd.isOpen()) {
        do {
            count = ::read(fd.get(), line, sizeof line);
        } while (count < 0 && errno == EINTR);
    }
    if (count > 0) {
        const std::string_view all(line, std::size_t(count));
        // The words are separated by zero bytes; text without one is all one word.
        const std::string_view first = all.substr(0, all.find('\0'));
        // A program that rewrites its command line may put its words in one
        // string, blanks between them.
        for (const std::string_view word : {first, first.substr(0, first.find(' '))}) {
            // A path given as the first word is cut to its file name before the comparison.
            const std::string_view name = fileName(word);
            if (continues(name, command)) {
                return text(name);
            }
        }
    }
    // When neither source continues the command, the command, possibly cut, is the name.
    return text(command);
}

} // namespace harborlite::platform
