/*
 * Orders the nodes of a LevelNode tree as a depth-first walk by ordinal would meet them, and turns
 * a finished subtree into TreeWalker::Entry values. A node's place is the ordinals on its path
 * from the root.
 */
#include "shared/LevelNode.h"

#include "shared/SaturatingAdd.h"

#include <algorithm>

namespace harborlite::FS {

namespace {

// Walked upward, then reversed so the root's ordinal comes first.
std::vector<std::uint32_t> placeOf(const LevelNode* node)
{
    std::vector<std::uint32_t> place;
    for (; node != nullptr; node = node->parent) {
        place.push_back(node->ordinal);
    }
    std::reverse(place.begin(), place.end());
    return place;
}

} // namespace

bool earlier(const LevelNode* a, const LevelNode* b)
{
    // Siblings compare by ordinal alone. Otherwise an ancestor's path is a prefix of its
    // descendant's and so sorts before it.
    if (a->parent == b->parent) {
        return a->ordinal < b->ordinal;
    }
    const std::vector<std::uint32_t> first = placeOf(a);
    const std::vector<std::uint32_t> second = placeOf(b);
    return std::lexicographical_compare(first.begin(), first.end(), second.begin(), second.end());
}

TreeWalker::Entry entryOf(LevelNode&& node)
{
    TreeWalker::Entry entry{std::move(node.name), node.isDirectory, node.isListed, node.bytes, {}, node.folded};
    if (node.isListed) {
        // A listed folder's size is recomputed as its folded bytes plus its children's, saturating
        // rather than overflowing; an unlisted entry keeps node.bytes. The node and its children
        // are left moved from.
        qint64 bytes = node.folded;
        std::sort(node.children.begin(), node.children.end(),
                  [](const LevelNode& a, const LevelNode& b) { return a.ordinal < b.ordinal; });
        entry.children.reserve(node.children.size());
        for (LevelNode& child : node.children) {
            entry.children.push_back(entryOf(std::move(child)));
            bytes = saturatingAdd(bytes, entry.children.back().bytes);
        }
        entry.bytes = bytes;
    }
    return entry;
}

} // namespace harborlite::FS
