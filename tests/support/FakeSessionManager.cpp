/*
 * Implements the fake session manager behind a hidden Manager, to which the public methods only
 * forward. Manager's constructor mutes the ICE and SM error handlers, initializes the SM library,
 * listens on local transports only and starts a thread. That thread polls a wake pipe, the
 * listeners and each open connection, and the library calls Manager's static callbacks on it,
 * handing back the Manager through their data pointer. The test's thread talks to the manager's
 * thread only through mutex-guarded flags: it sets a flag, writes a byte to the pipe, and waits on
 * changed_ until a callback sets registered_ or saved_.
 */
#include "support/FakeSessionManager.h"

#include "platform/files/FileDescriptor.h"
#include "support/EventWait.h"

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Part of the library's transport layer that session managers call to keep to
// local sockets; not in its headers.
extern "C" int _IceTransNoListen(const char* protocol);

namespace harborlite::test {

class FakeSessionManager::Manager {
public:
    Manager()
    {
        // Handlers that do nothing stand in while this lives, so a client that drops its
        // connection or sends a bad message is ignored; the destructor restores the ones saved
        // here.
        previousIoHandler_ = IceSetIOErrorHandler([](IceConn) {});
        previousIceHandler_ = IceSetErrorHandler([](IceConn, Bool, int, unsigned long, int, int, IcePointer) {});
        previousSmsHandler_ = SmsSetErrorHandler([](SmsConn, Bool, int, unsigned long, int, int, SmPointer) {});
        char error[256] = {};
        const auto trusting = [](char*) -> Bool { return True; };
        // Each early return leaves no thread and an empty address_, which address() reports as not
        // listening; the destructor copes, since thread_ is then not joinable. The capture-less
        // lambda converts to the function pointer the library takes, and it accepts every
        // host-based authentication.
        if (SmsInitialize("harborlite-test", "1", &Manager::newClient, this, trusting, sizeof error, error) == 0) {
            return;
        }
        // Turns off TCP, so the listeners opened next are on local transports only.
        _IceTransNoListen("tcp");
        if (IceListenForConnections(&listenerCount_, &listeners_, sizeof error, error) == 0) {
            return;
        }
        for (int i = 0; i < listenerCount_; ++i) {
            IceSetHostBasedAuthProc(listeners_[i], trusting);
        }
        // The watch keeps connections_ in step with each connection the library opens or closes,
        // those accepted in run() included.
        IceAddConnectionWatch(&Manager::watch, this);
        // Non-blocking, so wake() never blocks and the thread's draining read loop ends once the
        // pipe is empty.
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            return;
        }
        wakeRead_.reset(ends[0]);
        wakeWrite_.reset(ends[1]);
        // The listeners' network ids, joined into the form a client reads from SESSION_MANAGER.
        char* ids = IceComposeNetworkIdList(listenerCount_, listeners_);
        address_ = QString::fromLocal8Bit(ids);
        std::free(ids);
        // Started last, once every member the thread reads has been set.
        thread_ = std::thread([this] { run(); });
    }

    ~Manager()
    {
        // stopping_ is set under the lock before the wake, so the thread sees it when it drains
        // the pipe; joining before dropping connections keeps connections_ to one thread at a
        // time.
        if (thread_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            wake();
            thread_.join();
        }
        // drop() erases the entry itself, so the loop always takes whichever connection is first.
        while (!connections_.empty()) {
            drop(connections_.begin()->first);
        }
        IceRemoveConnectionWatch(&Manager::watch, this);
        if (listeners_ != nullptr) {
            IceFreeListenObjs(listenerCount_, listeners_);
        }
        SmsSetErrorHandler(previousSmsHandler_);
        IceSetErrorHandler(previousIceHandler_);
        IceSetIOErrorHandler(previousIoHandler_);
    }

    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    const QString& address() const { return address_; }

    bool waitForClient()
    {
        std::unique_lock lock(mutex_);
        // The predicate is checked first, so a client that registered earlier returns true at
        // once.
        return changed_.wait_for(lock, kWaitLimit, [this] { return registered_; });
    }

    // False at once before any registration. saved_ is never reset, so a second call returns true
    // without waiting.
    bool endSession()
    {
        {
            const std::lock_guard lock(mutex_);
            if (!registered_) {
                return false;
            }
            saveAsked_ = true;
        }
        wake();
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kWaitLimit, [this] { return saved_; });
    }

private:
    void wake()
    {
        const char byte = 1;
        // A failed write, as when the pipe is full, is ignored: the bytes already there wake the
        // thread.
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite_.get(), &byte, 1);
    }

    // The manager's thread: takes connections and handles their messages
    // until it is told to stop.
    void run()
    {
        while (true) {
            // The poll set is rebuilt each round because connections come and go. Layout: index 0
            // is the pipe, 1..listenerCount_ the listeners, then the connections in the order of
            // `open`; with 2 listeners and 3 connections, the third connection is ready[5].
            std::vector<pollfd> ready{{wakeRead_.get(), POLLIN, 0}};
            for (int i = 0; i < listenerCount_; ++i) {
                ready.push_back({IceGetListenConnectionNumber(listeners_[i]), POLLIN, 0});
            }
            std::vector<IceConn> open;
            for (const auto& [connection, fd] : connections_) {
                ready.push_back({fd, POLLIN, 0});
                open.push_back(connection);
            }
            // No timeout; on an interrupted or failed poll the round starts again.
            if (::poll(ready.data(), ready.size(), -1) < 0) {
                continue;
            }
            if ((ready[0].revents & POLLIN) != 0) {
                char bytes[16];
                while (::read(wakeRead_.get(), bytes, sizeof bytes) > 0) { }
                bool save = false;
                {
                    const std::lock_guard lock(mutex_);
                    if (stopping_) {
                        return;
                    }
                    // The request is taken and cleared under the lock, and sent outside it; a
                    // request made with no client left is dropped.
                    save = std::exchange(saveAsked_, false);
                }
                if (save && client_ != nullptr) {
                    // A global save with shutdown and no interaction, as a logout asks.
                    SmsSaveYourself(client_, SmSaveGlobal, True, SmInteractStyleNone, False);
                }
            }
            for (int i = 0; i < listenerCount_; ++i) {
                if ((ready[1 + i].revents & POLLIN) != 0) {
                    IceAcceptStatus status;
                    IceAcceptConnection(listeners_[i], &status);
                }
            }
            for (std::size_t i = 0; i < open.size(); ++i) {
                // Handling an earlier connection may already have closed this one through
                // closeConnection and the watch, so a connection no longer in connections_ is
                // skipped. Any revents counts, hang-ups included, so a closed peer shows as an I/O
                // error and is dropped.
                if (ready[1 + listenerCount_ + i].revents != 0 && connections_.count(open[i]) != 0
                    && IceProcessMessages(open[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                    drop(open[i]);
                }
            }
        }
    }

    // Cleans up the SM side first when this is the client's connection; with shutdown negotiation
    // off, IceCloseConnection closes without asking the peer.
    void drop(IceConn connection)
    {
        if (client_ != nullptr && SmsGetIceConnection(client_) == connection) {
            SmsCleanUp(client_);
            client_ = nullptr;
        }
        IceSetShutdownNegotiation(connection, False);
        IceCloseConnection(connection);
        connections_.erase(connection);
    }

    static void watch(IceConn connection, IcePointer data, Bool opening, IcePointer*)
    {
        auto* self = static_cast<Manager*>(data);
        if (opening) {
            self->connections_[connection] = IceConnectionNumber(connection);
        } else {
            self->connections_.erase(connection);
        }
    }

    // Accepts every client and sets every callback the mask names: interaction is granted, phase-2
    // requests are answered at once, a client's own save requests are ignored, property messages
    // are freed, and a property query gets an empty list.
    static Status newClient(SmsConn, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks, char**)
    {
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
            | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
            | SmsGetPropertiesProcMask;
        callbacks->register_client = {&Manager::registerClient, data};
        callbacks->interact_request = {[](SmsConn asking, SmPointer, int) { SmsInteract(asking); }, data};
        callbacks->interact_done = {[](SmsConn, SmPointer, Bool) {}, data};
        callbacks->save_yourself_request = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}, data};
        callbacks->save_yourself_phase2_request = {[](SmsConn asking, SmPointer) { SmsSaveYourselfPhase2(asking); },
                                                   data};
        callbacks->save_yourself_done = {&Manager::savedYourself, data};
        callbacks->close_connection = {&Manager::closeConnection, data};
        // The callback owns the array and each property in it, so it frees both.
        callbacks->set_properties = {[](SmsConn, SmPointer, int count, SmProp** properties) {
                                         for (int i = 0; i < count; ++i) {
                                             SmFreeProperty(properties[i]);
                                         }
                                         std::free(properties);
                                     },
                                     data};
        callbacks->delete_properties = {[](SmsConn, SmPointer, int count, char** names) {
                                            for (int i = 0; i < count; ++i) {
                                                std::free(names[i]);
                                            }
                                            std::free(names);
                                        },
                                        data};
        callbacks->get_properties = {[](SmsConn asking, SmPointer) { SmsReturnProperties(asking, 0, nullptr); }, data};
        return 1;
    }

    // Replies with a generated id, or the fixed fallback when generation fails. client_ is read on
    // this thread only, so it is set outside the lock; a later registration replaces it.
    static Status registerClient(SmsConn connection, SmPointer data, char* previousId)
    {
        std::free(previousId);
        auto* self = static_cast<Manager*>(data);
        char* id = SmsGenerateClientID(connection);
        char fallback[] = "1harborlite-test-client";
        SmsRegisterClientReply(connection, id != nullptr ? id : fallback);
        std::free(id);
        self->client_ = connection;
        const std::lock_guard lock(self->mutex_);
        self->registered_ = true;
        self->changed_.notify_all();
        return 1;
    }

    // Any SaveYourselfDone counts, whether or not the client says it succeeded.
    static void savedYourself(SmsConn, SmPointer data, Bool)
    {
        auto* self = static_cast<Manager*>(data);
        const std::lock_guard lock(self->mutex_);
        self->saved_ = true;
        self->changed_.notify_all();
    }

    static void closeConnection(SmsConn connection, SmPointer data, int count, char** reasons)
    {
        SmFreeReasons(count, reasons);
        auto* self = static_cast<Manager*>(data);
        // The ICE connection is taken before SmsCleanUp frees the SM connection; closing it lets
        // the watch erase its entry.
        const IceConn ice = SmsGetIceConnection(connection);
        SmsCleanUp(connection);
        if (self->client_ == connection) {
            self->client_ = nullptr;
        }
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
    }

    IceIOErrorHandler previousIoHandler_ = nullptr;
    IceErrorHandler previousIceHandler_ = nullptr;
    SmsErrorHandler previousSmsHandler_ = nullptr;
    int listenerCount_ = 0;
    IceListenObj* listeners_ = nullptr;
    QString address_;
    platform::FileDescriptor wakeRead_;
    platform::FileDescriptor wakeWrite_;
    // Touched by the manager's thread only, once it runs.
    std::map<IceConn, int> connections_;
    // The registered client; null before registration and after its connection closes.
    SmsConn client_ = nullptr;
    // Shared with the test's thread.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool registered_ = false;
    bool saveAsked_ = false;
    bool saved_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

FakeSessionManager::FakeSessionManager()
    : manager_(std::make_unique<Manager>())
{
}

FakeSessionManager::~FakeSessionManager() = default;

QString FakeSessionManager::address() const
{
    return manager_->address();
}

bool FakeSessionManager::waitForClient()
{
    return manager_->waitForClient();
}

bool FakeSessionManager::endSession()
{
    return manager_->endSession();
}

} // namespace harborlite::test
