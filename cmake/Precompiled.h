// The standard and Qt headers the libraries include most, compiled once per
// library when HARBORLITE_PRECOMPILED_HEADERS is on. A library that does not
// link the GUI modules finds no GUI headers on its include path and so
// precompiles the core ones alone.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#if __has_include(<QWidget>)
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#endif
