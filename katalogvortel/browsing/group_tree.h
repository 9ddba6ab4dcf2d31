#pragma once
// Where the device window's group tree places each group. Groups are read in the order of
// "select * from grupy order by id_pot"; the first group read is the only top-level node, and every
// later group hangs under the first group read before it whose id equals its parent id, or, when no
// group read before it has that id, under the group read just before it. Every group is placed (no
// limit on their number) and a parent is found through a key index, not by scanning the entries.
#include <QHash>
#include <QString>

#include <vector>

class GroupTreePlacement {
public:
    static constexpr int TopLevel = -1;

    // Places the next group read and returns the entry it hangs under (TopLevel for the first).
    int place(const QString& groupId, const QString& parentId);

    int size() const { return static_cast<int>(groups_.size()); }
    const QString& groupOf(int entry) const { return groups_[static_cast<size_t>(entry)]; }
    // The first entry that holds this group id, or -1.
    int entryOf(const QString& groupId) const { return firstEntry_.value(groupId, -1); }
    void clear();

private:
    std::vector<QString> groups_;
    QHash<QString, int> firstEntry_;
};
