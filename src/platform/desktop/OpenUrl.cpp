#include "platform/desktop/OpenUrl.h"

#include "platform/PathText.h"
#include "platform/commands/SpawnSetup.h"
#include "platform/files/FileDescriptor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace harborlite::platform {

namespace {

// How often a handler is looked at where the kernel cannot say when it ends.
constexpr int exitCheckMilliseconds = 1000;

// Waits for one started handler to end without blocking its thread, tells
// `failed` when it ended in failure, and goes. It belongs to the application
// object, so a handler still running when the program ends is left running.
class HandlerWatch : public QObject {
public:
    HandlerWatch(pid_t pid, QString handler, std::function<void(const OpenFailure&)> failed)
        : QObject(QCoreApplication::instance())
        , pid_(pid)
        , handler_(std::move(handler))
        , failed_(std::move(failed))
        , notice_(openExitNotice(pid))
    {
        if (notice_.isOpen()) {
            notifier_ = new QSocketNotifier(notice_.get(), QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, &HandlerWatch::check);
            return;
        }
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &HandlerWatch::check);
        timer_->start(exitCheckMilliseconds);
    }

private:
    void check()
    {
        int status = 0;
        pid_t result = 0;
        do {
            result = ::waitpid(pid_, &status, WNOHANG);
        } while (result < 0 && errno == EINTR);
        if (result == 0) {
            return;
        }
        // Nothing more to hear: the notice stays readable once the child has ended.
        if (notifier_ != nullptr) {
            notifier_->setEnabled(false);
        }
        if (timer_ != nullptr) {
            timer_->stop();
        }
        // A child someone else collected (SIGCHLD ignored) ended in a way nobody can tell.
        if (result == pid_ && failed_) {
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
                failed_({OpenFailure::Kind::failed, WEXITSTATUS(status), handler_});
            } else if (WIFSIGNALED(status)) {
                failed_({OpenFailure::Kind::stopped, WTERMSIG(status), handler_});
            }
        }
        deleteLater();
    }

    pid_t pid_;
    QString handler_;
    std::function<void(const OpenFailure&)> failed_;
    FileDescriptor notice_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_ = nullptr;
};

// Starts the handler on the location in a session of its own, reading
// nothing of ours, with default signal handling, and sets `pid`: 0, or the
// system's error number when it could not be started.
int startHandler(const QString& handler, const QString& location, pid_t& pid)
{
    SpawnSetup setup(POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

    QByteArray program = pathBytes(handler);
    QByteArray argument = location.toUtf8();
    char* argv[] = {program.data(), argument.data(), nullptr};
    return posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, argv, environ);
}

} // namespace

QString OpenFailure::description() const
{
    const QString name = QFileInfo(handler).fileName();
    switch (kind) {
    case Kind::notStarted:
        return QCoreApplication::translate("OpenFailure", "The opener %1 could not be started: %2.")
            .arg(name, qt_error_string(number));
    case Kind::stopped:
        return QCoreApplication::translate("OpenFailure", "The opener %1 was stopped by signal %2.")
            .arg(name, QString::number(number));
    case Kind::failed:
        break;
    }
    switch (number) {
    case 1:
        return QCoreApplication::translate("OpenFailure", "The opener %1 did not accept the location.").arg(name);
    case 2:
        return QCoreApplication::translate("OpenFailure", "The location does not exist.");
    case 3:
        return QCoreApplication::translate("OpenFailure", "No application is available to open it.");
    case 4:
        return QCoreApplication::translate("OpenFailure", "The desktop could not open it.");
    default:
        return QCoreApplication::translate("OpenFailure", "The opener %1 ended with status %2.")
            .arg(name, QString::number(number));
    }
}

bool openUrl(const QUrl& url, const ToolTable& tools, std::function<void(const OpenFailure&)> failed)
{
    // A relative location would reach the handler as a file name or an option.
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    pid_t pid = 0;
    if (const int error = startHandler(tools.xdgOpen, url.toString(QUrl::FullyEncoded), pid); error != 0) {
        if (failed) {
            failed({OpenFailure::Kind::notStarted, error, tools.xdgOpen});
        }
        return false;
    }
    new HandlerWatch(pid, tools.xdgOpen, std::move(failed));
    return true;
}

} // namespace harborlite::platform
