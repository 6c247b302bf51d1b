#pragma once

#include "engine/formats/PropertyList.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace harborlite {

// One value of a parsed list, as the readers build it.
struct PropertyList::Node {
    Kind kind = Kind::String;
    std::variant<std::monostate, QString, qint64, double, bool, QDateTime, QByteArray> scalar;
    // Array elements, or dictionary values in the order of `keys`.
    std::vector<Node> items;
    QStringList keys;
};

} // namespace harborlite
