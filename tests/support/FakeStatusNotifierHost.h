#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace harborlite::test {

// The desktop's side of the StatusNotifierItem protocol on a test's private
// bus: the watcher that items register with and, like GNOME's AppIndicator
// extension, the host in the same place, which reads what an item shows and
// counts the signals it sends. Calls never block the thread: they wait for
// their answer while events run, since the item answers on this thread too.
class FakeStatusNotifierHost : public QObject {
    Q_OBJECT

public:
    explicit FakeStatusNotifierHost(QString address, QObject* parent = nullptr);
    ~FakeStatusNotifierHost() override;

    // How a watcher that starts takes the name.
    enum class Claim {
        // At once; refused while another watcher holds it.
        now,
        // Behind the watcher there now, when that one leaves: the name
        // changes hands without a moment when no watcher holds it.
        afterOwner,
    };

    // Claims the watcher's name and object on the bus; false when refused.
    bool start(Claim claim = Claim::now);
    // Leaves the bus, as a desktop shell that ends.
    void stop();
    // What the watcher answers when asked whether a host is registered.
    // Says so on the bus as a watcher does, once started.
    void setHostRegistered(bool registered);
    bool isHostRegistered() const { return hostRegistered_; }

    // The services registered with the watcher since it started, in order.
    const QStringList& items() const { return items_; }
    void addItem(const QString& service);

    // A property of the item's interface; invalid when the item gives none.
    QVariant read(const QString& service, const QString& name);
    // The title and text of the item's tool tip.
    std::pair<QString, QString> readToolTip(const QString& service);
    // Calls a method of the item's interface; false when it answers with an error.
    bool call(const QString& service, const QString& method, const QVariantList& arguments);
    // How many times the registered items sent the signal.
    int signalCount(const QString& name) const { return signals_.value(name); }
    // The label the last XAyatanaNewLabel carried.
    const QString& signalledLabel() const { return signalledLabel_; }

private slots:
    void newIcon() { ++signals_[QStringLiteral("NewIcon")]; }
    void newToolTip() { ++signals_[QStringLiteral("NewToolTip")]; }
    void newTitle() { ++signals_[QStringLiteral("NewTitle")]; }
    void newLabel(const QString& label, const QString& guide);

private:
    QDBusConnection connection() const;
    QDBusMessage callItem(const QString& service, const QString& interface, const QString& method,
                          const QVariantList& arguments);

    QString address_;
    QString connectionName_;
    // The object the watcher's interface stands on while started.
    QObject* watcher_ = nullptr;
    bool hostRegistered_ = true;
    QStringList items_;
    QHash<QString, int> signals_;
    QString signalledLabel_;
};

} // namespace harborlite::test
