/*
 * Builds the shared sentence about earlier copies that shredding cannot reach, with the item count
 * inserted.
 */
#include "model/CopiesNote.h"

#include <QCoreApplication>

namespace harborlite::CopiesNote {

QString sentence(qsizetype items)
{
    // The count becomes %1 through QString::number, so 3 gives "Earlier copies of 3 item(s)…".
    return QCoreApplication::translate(
               "CopiesNote",
               "Earlier copies of %1 item(s) may remain on this disk: its file system keeps data where shredding "
               "cannot reach it.")
        .arg(QString::number(items));
}

} // namespace harborlite::CopiesNote
