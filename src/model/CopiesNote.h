#pragma once

#include <QString>
#include <QtGlobal>

// What a shred could not reach, said alike by the cleanup's and the
// Shredder's banners and by the Shredder's confirmation.
namespace harborlite::CopiesNote {

// "Earlier copies of <n> item(s) may remain on this disk: its file system
// keeps data where shredding cannot reach it."
QString sentence(qsizetype items);

} // namespace harborlite::CopiesNote
