#pragma once

#include <QString>

namespace harborlite {

// The rule for a settings file found damaged: it is kept aside
// (DamagedJsonFile::keepAside) before anything is written at its path, and
// while it cannot be (a folder it may not be renamed in, with a link in it
// to the only copy) nothing is written over it: every write tries again
// first. The settings store and the widget host's placements share it.
class DamagedFileKeeper {
public:
    explicit DamagedFileKeeper(QString path);

    // The file at the path was found damaged: keeps it aside now. The name it
    // is kept as; empty when it stays where it is, until a write keeps it.
    QString keepAside();

    struct Clearance {
        // Nothing damaged stays at the path.
        bool mayWrite = true;
        // The name the damaged file was kept as just now; empty otherwise.
        QString keptNow;
    };
    // Before a write at the path: whether it may go ahead, the damaged file
    // kept aside now if it still waited.
    Clearance beforeWrite();

    // Why it was not kept the last time it was tried.
    const QString& failure() const { return failure_; }

private:
    QString path_;
    bool waiting_ = false;
    QString failure_;
};

} // namespace harborlite
