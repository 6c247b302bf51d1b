#include "shared/DamagedFileKeeper.h"

#include "shared/DamagedJsonFile.h"

namespace harborlite {

DamagedFileKeeper::DamagedFileKeeper(QString path)
    : path_(std::move(path))
{
}

QString DamagedFileKeeper::keepAside()
{
    const DamagedJsonFile::KeptAside kept = DamagedJsonFile::keepAside(path_);
    waiting_ = kept.name.isEmpty();
    failure_ = kept.failure;
    return kept.name;
}

DamagedFileKeeper::Clearance DamagedFileKeeper::beforeWrite()
{
    if (!waiting_) {
        return {};
    }
    const QString kept = keepAside();
    return {!kept.isEmpty(), kept};
}

} // namespace harborlite
