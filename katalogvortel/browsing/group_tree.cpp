/*
 * Gives each group, in reading order, the entry it hangs under: the first entry of its parent id,
 * else the entry just before, else TopLevel.
 */
#include "browsing/group_tree.h"

int GroupTreePlacement::place(const QString& groupId, const QString& parentId) {
    int parent = TopLevel;
    if (!groups_.empty())
        parent = firstEntry_.value(parentId, size() - 1);
    if (!firstEntry_.contains(groupId)) // the first entry of an id wins
        firstEntry_.insert(groupId, size());
    groups_.push_back(groupId);
    return parent;
}

void GroupTreePlacement::clear() {
    groups_.clear();
    firstEntry_.clear();
}
